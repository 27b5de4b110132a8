zeb_add_benchmark(jobbag_bench LIBS jobbags::zeblib)
