// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace vektnc {

// The tone cues. Each returns when its sound has ended; the callers test the quiet flag.

class Context;

void Dit(Context& ctx);
void Dah(Context& ctx);
void LetterGap(Context& ctx);
void CQTones(Context& ctx);
void ClosingTones(Context& ctx);
void RisingTones(Context& ctx);
// Keys "KORVAN" in Morse, writing each letter at the cursor just before it is keyed.
void CallSignTones(Context& ctx);

} // namespace vektnc
