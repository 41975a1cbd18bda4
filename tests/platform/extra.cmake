# SPDX-License-Identifier: GPL-2.0-or-later
# Programs the platform tests run inside tmux: the renderer's demo picture and the terminal
# session's ways out, and the scroll script.
foreach(helper render_demo session_demo scroll_demo)
  add_executable(${helper} ${CMAKE_CURRENT_SOURCE_DIR}/platform/${helper}.cpp)
  target_link_libraries(${helper} PRIVATE vektnc_lib)
endforeach()
if(TARGET platform_tests)
  target_sources(platform_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/tmux_pane.cpp)
  vektnc_runnable(render_demo render_demo_program)
  vektnc_runnable(session_demo session_demo_program)
  vektnc_runnable(scroll_demo scroll_demo_program)
  target_compile_definitions(platform_tests PRIVATE RENDER_DEMO="${render_demo_program}"
    SESSION_DEMO="${session_demo_program}" SCROLL_DEMO="${scroll_demo_program}")
  add_dependencies(platform_tests render_demo session_demo scroll_demo)
endif()
