# SPDX-License-Identifier: GPL-2.0-or-later
# The tests run the built mkautocmd in temporary folders.
if(TARGET mkautocmd_tests)
  target_sources(mkautocmd_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/mkautocmd/program_run.cpp)
  vektnc_runnable(mkautocmd mkautocmd_program)
  target_compile_definitions(mkautocmd_tests PRIVATE MKAUTOCMD_PROGRAM="${mkautocmd_program}")
  target_link_libraries(mkautocmd_tests PRIVATE util)
  add_dependencies(mkautocmd_tests mkautocmd)
endif()
