// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/probes/x87_probe.h"

#include <cstdint>

namespace vektnc {

#if defined(__i386__) || defined(__x86_64__)

int X87Coprocessor() {
    std::uint16_t control = 0;
    asm volatile("fninit\n\tfnstcw %0" : "=m"(control));
    if ((control >> 8) != 3) return 0;

    // The 8087 alone takes FDISI (DB E1), which sets the interrupt mask; later ones ignore it.
    control = static_cast<std::uint16_t>(control & ~0x80u);
    asm volatile("fldcw %0\n\t.byte 0xdb, 0xe1\n\tfnstcw %0" : "+m"(control));
    if ((control & 0x80u) != 0) {
        asm volatile("fninit");
        return 1;
    }

    // Projective infinity (the 80287's default) makes +inf and -inf compare equal.
    const float zero = 0.0f;
    std::uint16_t status = 0;
    asm volatile("fninit\n\t"
                 "fld1\n\t"
                 "fdivs %1\n\t"
                 "fld %%st(0)\n\t"
                 "fchs\n\t"
                 "fcompp\n\t"
                 "fnstsw %0\n\t"
                 "fninit"
                 : "=m"(status)
                 : "m"(zero)
                 : "st", "st(1)", "cc");
    const bool equal = (status & 0x4500u) == 0x4000u; // C3 set, C2 and C0 clear
    return equal ? 2 : 3;
}

#else

int X87Coprocessor() {
    return 0;
}

#endif

} // namespace vektnc
