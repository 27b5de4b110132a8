zeb_add_fuzzer(uri_fuzzer LIBS jobbags::zeblib)
