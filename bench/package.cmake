zeb_add_benchmark(package_bench LIBS jobbags::zeblib)
