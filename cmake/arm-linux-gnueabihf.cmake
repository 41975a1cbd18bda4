# SPDX-License-Identifier: GPL-2.0-or-later
# 32-bit ARM with hardware floating point: Raspberry Pi OS (32-bit) and Debian armhf, ARMv7 and
# later (Debian's compiler and C++ runtime are built for ARMv7, so not the ARMv6 Pi 1 and Zero).
#   cmake -S . -B build-armhf --toolchain cmake/arm-linux-gnueabihf.cmake
set(VEKTNC_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VEKTNC_CROSS_QEMU qemu-arm-static)
set(VEKTNC_DEB_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
