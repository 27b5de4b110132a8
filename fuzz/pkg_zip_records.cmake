zeb_add_fuzzer(pkg_zip_records LIBS jobbags::pkg)
