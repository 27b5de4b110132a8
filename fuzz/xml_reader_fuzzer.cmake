zeb_add_fuzzer(xml_reader_fuzzer LIBS jobbags::zeblib)
