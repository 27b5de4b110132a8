zeb_add_fuzzer(ucf_package_reader_fuzzer LIBS jobbags::zeblib)
