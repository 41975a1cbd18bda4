# SPDX-License-Identifier: GPL-2.0-or-later
# The whole-program benchmarks start the built terminal.
foreach(whole receive_flood idle_and_latency day_at_line_rate)
  if(TARGET bench_${whole})
    add_dependencies(bench_${whole} vektnc)
  endif()
endforeach()
# The callbook benchmarks run the samapi program; the lookup one also queries its callbook
# directly, and the import one writes its final rows with SQLite alone, as the references; the
# zip one reads the files through samapi's own reader, the update one its callbook's dates.
foreach(callbook samapi_import samapi_lookup samapi_zip samapi_update)
  if(TARGET bench_${callbook})
    add_dependencies(bench_${callbook} samapi)
    target_compile_definitions(bench_${callbook} PRIVATE SAMAPI_PROGRAM="$<TARGET_FILE:samapi>")
    target_link_libraries(bench_${callbook} PRIVATE samapi_parts)
  endif()
endforeach()
# The line-rate benchmark runs a TNC behind ser2net too, started as the tests start it.
if(TARGET bench_line_rate)
  target_sources(bench_line_rate PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/ser2net_server.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/program_start.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/test_time.cpp)
  target_include_directories(bench_line_rate PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()
# The software TNC's benchmark runs the built terminal against a fake modem of its own.
if(TARGET bench_software_tnc)
  add_dependencies(bench_software_tnc vektnc)
endif()
