# The whole-program benchmarks start the built terminal.
foreach(whole receive_flood idle_and_latency)
  if(TARGET bench_${whole})
    add_dependencies(bench_${whole} vektnc)
  endif()
endforeach()
