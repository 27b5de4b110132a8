zeb_add_fuzzer(cache_file_fuzzer LIBS jobbags::zeblib)
