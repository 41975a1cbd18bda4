// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Ctrl-T: a callsign looked up in the callbook of the `Callbook` setting.

namespace vektnc {

class Context;

// "SAM": SamLookup; "BUCKMASTER": BuckmasterLookup; anything else: "No Callbook Specified".
void CallbookLookup(Context& ctx);
// Through the samapi server of the SAMAPI variable's multiplex number.
void SamLookup(Context& ctx);
// Through ICALL.EXE in the current directory, its answer in CALL.TMP.
void BuckmasterLookup(Context& ctx);

} // namespace vektnc
