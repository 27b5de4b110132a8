# The script methods need the plug-in and the host stand-in.
if(TARGET jobbags::zeb)
  zeb_add_benchmark(script_bench LIBS jobbags::zeb jobbags::zeb_resources jobbags::zeblib jobbags::host)
endif()
