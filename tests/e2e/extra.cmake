# SPDX-License-Identifier: GPL-2.0-or-later
# The end-to-end tests run the real programs in tmux; they read panes with the platform tests'
# tmux helper.
if(TARGET e2e_tests)
  target_sources(e2e_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/tmux_pane.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/e2e/station.cpp)
  target_include_directories(e2e_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform)
  target_compile_definitions(e2e_tests PRIVATE VEKTNC_PROGRAM="$<TARGET_FILE:vektnc>"
                                               TNCSIM_PROGRAM="$<TARGET_FILE:tncsim>"
                                               SAMAPI_PROGRAM="$<TARGET_FILE:samapi>")
  add_dependencies(e2e_tests vektnc tncsim samapi)
endif()
