# SPDX-License-Identifier: GPL-2.0-or-later
# The server's parts are tested in-process; the program itself is started by the tests of the
# socket.
if(TARGET samapi_tests)
  target_link_libraries(samapi_tests PRIVATE samapi_parts)
  vektnc_runnable(samapi samapi_program)
  target_compile_definitions(samapi_tests PRIVATE SAMAPI_PROGRAM="${samapi_program}")
  add_dependencies(samapi_tests samapi)
  # The fetch tests' HTTP server on the loopback.
  target_sources(samapi_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/samapi/http_server.cpp)
endif()
