// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace vektnc {

class Context;

// Polls the serial link `count` times in a row and shows every byte that is not 0.
void ShowTncOutput(Context& ctx, int count);

} // namespace vektnc
