// SPDX-License-Identifier: GPL-2.0-or-later
#include "callbook/callbook.h"

#include "screen/popup.h"
#include "state/context.h"

namespace vektnc {

namespace {
constexpr unsigned NoCallbookMs = 3000;
}

void CallbookLookup(Context& ctx) {
    if (ctx.config.Callbook == "SAM") {
        SamLookup(ctx);
    } else if (ctx.config.Callbook == "BUCKMASTER") {
        BuckmasterLookup(ctx);
    } else {
        OpenPopup(ctx.screen, 5, 6, 29, 8, PopupFrameAttr, 2);
        ctx.screen.textColor(PcColour::LightRed);
        // The frame leaves one row of 23 columns, which these 22 characters fit. A line end here
        // would scroll them out of view, hence write and not writeLn.
        ctx.screen.write(" No Callbook Specified");
        ctx.delay(NoCallbookMs);
        ClosePopup(ctx.screen);
    }
}

} // namespace vektnc
