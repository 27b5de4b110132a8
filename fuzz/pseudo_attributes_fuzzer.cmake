zeb_add_fuzzer(pseudo_attributes_fuzzer LIBS jobbags::zeblib)
