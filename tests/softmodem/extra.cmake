# SPDX-License-Identifier: GPL-2.0-or-later
# The station at the far end of the air, an AGW client of the other modem (also the demo's).
add_executable(far_station ${CMAKE_CURRENT_SOURCE_DIR}/softmodem/far_station.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/support/agw_client.cpp)
target_include_directories(far_station PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(far_station PRIVATE vektnc_lib)
if(TARGET softmodem_tests)
  target_compile_definitions(softmodem_tests PRIVATE
                             FAR_STATION_PROGRAM="$<TARGET_FILE:far_station>")
  add_dependencies(softmodem_tests far_station)
endif()
# The air tests run the real vektnc in tmux, as the end-to-end tests do.
if(TARGET softmodem_tests)
  target_sources(softmodem_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/tmux_pane.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/e2e/station.cpp)
  target_include_directories(softmodem_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform
                                                     ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
  target_compile_definitions(softmodem_tests PRIVATE VEKTNC_PROGRAM="$<TARGET_FILE:vektnc>"
                                                     TNCSIM_PROGRAM="$<TARGET_FILE:tncsim>")
  add_dependencies(softmodem_tests vektnc tncsim)
endif()
