# SPDX-License-Identifier: GPL-2.0-or-later
# The simulator's parts are tested in-process (in virtual time); the program itself is started by
# the tests that need a real line or channel.
if(TARGET tncsim_tests)
  file(GLOB tncsim_parts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/tncsim/*.cpp)
  list(FILTER tncsim_parts EXCLUDE REGEX "/main\\.cpp$")
  target_sources(tncsim_tests PRIVATE ${tncsim_parts})
  target_include_directories(tncsim_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/tncsim)
  target_link_libraries(tncsim_tests PRIVATE tools_common)
  vektnc_runnable(tncsim tncsim_program)
  target_compile_definitions(tncsim_tests PRIVATE TNCSIM_PROGRAM="${tncsim_program}")
  add_dependencies(tncsim_tests tncsim)
endif()
