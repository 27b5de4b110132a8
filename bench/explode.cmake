zeb_add_benchmark(explode_bench LIBS zeblib)
