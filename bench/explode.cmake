zeb_add_benchmark(explode_bench LIBS jobbags::zeblib)
