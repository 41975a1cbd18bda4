# SPDX-License-Identifier: GPL-2.0-or-later
# The scripted far station the link tests share.
target_sources(ax25_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ax25/station.cpp)
