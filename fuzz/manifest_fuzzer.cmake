zeb_add_fuzzer(manifest_fuzzer LIBS jobbags::zeblib)
