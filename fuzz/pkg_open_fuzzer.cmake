zeb_add_fuzzer(pkg_open_fuzzer LIBS jobbags::pkg EXPAT::EXPAT)
