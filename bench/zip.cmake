zeb_add_benchmark(zip_bench LIBS jobbags::zeblib)
