zeb_add_fuzzer(zip_package_fuzzer LIBS jobbags::zeblib)
