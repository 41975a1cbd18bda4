# Programs the platform tests run inside tmux: the renderer's demo picture and the terminal
# session's ways out, and the scroll script.
foreach(helper render_demo session_demo scroll_demo)
  add_executable(${helper} ${CMAKE_CURRENT_SOURCE_DIR}/platform/${helper}.cpp)
  target_link_libraries(${helper} PRIVATE vektnc_lib)
endforeach()
if(TARGET platform_tests)
  target_sources(platform_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/tmux_pane.cpp)
  target_compile_definitions(platform_tests PRIVATE
    RENDER_DEMO="$<TARGET_FILE:render_demo>" SESSION_DEMO="$<TARGET_FILE:session_demo>"
    SCROLL_DEMO="$<TARGET_FILE:scroll_demo>")
  add_dependencies(platform_tests render_demo session_demo scroll_demo)
endif()
