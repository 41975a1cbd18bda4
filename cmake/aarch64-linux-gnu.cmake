# SPDX-License-Identifier: GPL-2.0-or-later
# 64-bit ARM: Raspberry Pi OS 64-bit and Debian arm64.
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(VEKTNC_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VEKTNC_CROSS_QEMU qemu-aarch64-static)
set(VEKTNC_DEB_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
