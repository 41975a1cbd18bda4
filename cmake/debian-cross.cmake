# SPDX-License-Identifier: GPL-2.0-or-later
# What the cross builds share: Debian's cross compiler for VEKTNC_CROSS_TRIPLET, the target's
# libraries from the multiarch packages (`dpkg --add-architecture`, then the -dev packages of
# that architecture: scripts/deps --cross), and the programs run under qemu-user so that CTest
# runs the tests. Included by the toolchain file of each architecture, which sets the triplet,
# CMAKE_SYSTEM_PROCESSOR, VEKTNC_CROSS_QEMU and VEKTNC_DEB_ARCHITECTURE first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VEKTNC_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VEKTNC_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VEKTNC_CROSS_TRIPLET})

# The target's libraries and their .pc files live in the multiarch folders; the build machine's
# own are never looked at.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VEKTNC_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_IGNORE_PREFIX_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# The programs run on the target's own loader and libraries from the multiarch packages
# (libc6, libstdc++6 and the rest of that architecture), as on the target itself. Not with
# `-L /usr/<triplet>`: the cross compiler's loader there is of another build than the multiarch
# libc it would then load, and the pair crashes in the first pthread_create.
find_program(VEKTNC_QEMU ${VEKTNC_CROSS_QEMU})
if(VEKTNC_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEKTNC_QEMU})
endif()
