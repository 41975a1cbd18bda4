# SPDX-License-Identifier: GPL-2.0-or-later
# The serial tests run minicom on a line in tmux, with the platform tests' tmux helper.
if(TARGET serial_tests)
  target_sources(serial_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/tmux_pane.cpp)
  target_include_directories(serial_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform)
endif()
