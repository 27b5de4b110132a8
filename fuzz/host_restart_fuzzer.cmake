zeb_add_fuzzer(host_restart_fuzzer LIBS jobbags::host)
