zeb_add_fuzzer(zip_reader_fuzzer LIBS jobbags::zeblib)
