// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The coprocessor test on an x86 processor: the no-wait forms first, so that a machine without
// one does not hang, then the 8087's interrupt mask, then the infinity mode.

namespace vektnc {

// 0 none, 1 8087, 2 80287, 3 80387 (every later coprocessor answers as an 80387); 0 on a
// processor outside the x86 family.
int X87Coprocessor();

} // namespace vektnc
