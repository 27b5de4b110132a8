zeb_add_fuzzer(pkg_open_fuzzer LIBS pkg EXPAT::EXPAT)
