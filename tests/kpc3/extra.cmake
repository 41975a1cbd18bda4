# SPDX-License-Identifier: GPL-2.0-or-later
# The interpreter is checked against the terminal's own default autocommand file.
if(TARGET kpc3_tests)
  target_sources(kpc3_tests PRIVATE ${CMAKE_SOURCE_DIR}/src/mkautocmd/default_file.cpp)
endif()
