zeb_add_benchmark(pkg_bench LIBS pkg ZLIB::ZLIB)
