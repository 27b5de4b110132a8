zeb_add_benchmark(pkg_bench LIBS jobbags::pkg ZLIB::ZLIB)
