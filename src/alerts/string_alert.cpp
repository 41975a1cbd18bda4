// SPDX-License-Identifier: GPL-2.0-or-later
#include "alerts/string_alert.h"

#include "files/recorder_marks.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "text/text_case.h"
#include "tones/tones.h"

#include <string>

namespace vektnc {

namespace {
// Asks for the text and whether its case counts; an empty text leaves the alert off.
void armStringAlert(Context& ctx) {
    StringAlert& alert = ctx.state.alert;
    Screen& screen = ctx.screen;
    OpenPopup(ctx.screen, 5, 5, 60, 7, PopupFrameAttr, 2);
    alert.stringAlertText = PromptLine(screen, ctx.keys, " Look For : ", Text255::Capacity);
    if (!alert.stringAlertText.empty()) {
        alert.stringAlertOn = true;
        screen.clrScr();
        alert.stringAlertCase =
            static_cast<char>(PromptChoice(screen, ctx.keys, " Case Sensitive ", "NY", true));
    }
    ClosePopup(ctx.screen);
}
} // namespace

void ToggleStringAlert(Context& ctx) {
    if (ctx.state.alert.stringAlertOn) {
        ctx.state.alert.stringAlertOn = false;
    } else {
        armStringAlert(ctx);
    }
    // The mark shares its columns with the print mark: what is written last shows, and turning
    // the alert off (or leaving it off) blanks them, whichever mark stood there.
    if (ctx.state.alert.stringAlertOn) {
        ShowMark(ctx, 'S');
    } else {
        EraseMark(ctx);
    }
}

void RunStringAlert(Context& ctx, std::string_view line) {
    const StringAlert& alert = ctx.state.alert;
    if (!alert.stringAlertOn || alert.stringAlertText.empty()) return;
    const bool ignoreCase = alert.stringAlertCase == 'N';
    const std::string text =
        ignoreCase ? UpperCase(alert.stringAlertText) : alert.stringAlertText.str();
    const std::string haystack = ignoreCase ? UpperCase(line) : std::string(line);
    for (std::size_t p = 0; p + text.size() <= haystack.size(); ++p) {
        if (haystack.compare(p, text.size(), text) == 0) CQTones(ctx);
    }
}

} // namespace vektnc
