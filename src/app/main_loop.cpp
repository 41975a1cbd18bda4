// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/main_loop.h"

#include "app/key_bindings.h"
#include "app/received_data.h"
#include "blanker/blanker.h"
#include "com/com_driver.h"
#include "files/recorders.h"
#include "history/history_view.h"
#include "platform/terminal/keys.h"
#include "screen/line_input.h"
#include "screen/notice_line.h"
#include "screen/popup.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "state/context.h"

#include <bitset>
#include <optional>
#include <string>

namespace vektnc {

namespace {
constexpr std::bitset<256> makeSwallowedChars() {
    std::bitset<256> set;
    for (int code :
         {0, 1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 14, 16, 17, 18, 19, 20, 21, 24, 27, 31, 240, 253}) {
        set.set(static_cast<std::size_t>(code));
    }
    return set;
}
const std::bitset<256> SwallowedChars = makeSwallowedChars();

// Codes that are never sent to the TNC, echoed or put into the typed line.
bool isSwallowedChar(std::uint8_t code) {
    return SwallowedChars.test(code);
}

void echoTypedChar(Context& ctx, std::uint8_t ch) {
    Screen& screen = ctx.screen;
    switch (ch) {
    case Key::Enter: screen.writeLn(); break;
    case Key::Backspace:
        if (screen.whereX() > 1) {
            screen.gotoXY(screen.whereX() - 1, screen.whereY());
            screen.writeNoMove(' ');
        } else {
            screen.writeNoMove(' ');
        }
        break;
    case 3:
        screen.textColor(PcColour::White);
        screen.writeLn("<CTRL-C>");
        screen.textColor(PcColour::LightMagenta);
        break;
    default: screen.write(ch); break;
    }
}

void sendTypedChar(Context& ctx, std::uint8_t ch) {
    ctx.screen.textColor(ctx.config.TypedColour);
    if (isSwallowedChar(ch)) return;
    ctx.com.comWriteChar(ctx.port(), ch);
    echoTypedChar(ctx, ch);
    RecordTypedChar(ctx, ch);
}
} // namespace

namespace {
// While received bytes flow, a pass takes at most this many, so that the clock and the keyboard
// are still looked at many times a millisecond.
constexpr std::size_t PassBytes = ComReadBatch;

// Shows the clock when the minute it shows is not the minute of the time of day read.
void showClockIfStale(Context& ctx) {
    TerminalState& state = ctx.state;
    const int minuteOfDay = state.hour * 60 + state.minute;
    if (state.clockShownMinute == minuteOfDay) return;
    ShowClock(ctx.screen, TimeOfDay{state.hour, state.minute, state.second, state.hundredths});
    state.clockShownMinute = minuteOfDay;
}
} // namespace

void ReadTimeOfDay(Context& ctx) {
    const TimeOfDay now = ctx.now();
    ctx.state.hour = now.hour;
    ctx.state.minute = now.minute;
    ctx.state.second = now.second;
    ctx.state.hundredths = now.hundredths;
}

void RunPeriodicWork(Context& ctx) {
    // The blanker's idle check, then the time of day; the clock is shown whenever the minute it
    // shows is not the minute read, so a pop-up or a tune over the turn of a minute leaves it
    // stale only until the next pass.
    IdleCheck(ctx);
    ReadTimeOfDay(ctx);
    showClockIfStale(ctx);
}

bool RunTerminalPass(Context& ctx, HistoryView& history, bool& idle) {
    idle = true;
    RunPeriodicWork(ctx);

    // The key of this pass (0 for none): a character, or the scan code of an extended key.
    std::uint8_t lastKey = 0;
    // An extended key, or a key the history's view took, needs nothing more of the pass.
    bool keyDone = false;
    if (ctx.loopKeyPressed()) {
        idle = false;
        const std::uint8_t key = ctx.readKey();
        if (key == Key::Extended) {
            keyDone = true;
            lastKey = ctx.readKey();
            if (!history.takeExtendedKey(lastKey)) RunExtendedKey(ctx, lastKey);
        } else if (history.takeKey(key)) {
            keyDone = true;
            lastKey = key;
        } else {
            lastKey = key;
            if (ctx.screen.whereX() >= 75 && key == ' ') lastKey = Key::Enter;
        }
    }
    if (!keyDone) {
        RunControlKey(ctx, lastKey);
        if (lastKey != 0) sendTypedChar(ctx, lastKey);
    }

    // The received colour is set on every pass, bytes or none: a feature that clears the window
    // later clears it in this colour.
    ctx.screen.textColor(ctx.config.ReceivedColour);
    if (TakeReceivedBytes(ctx, PassBytes) > 0) idle = false;

    if (ctx.state.quitRequested && QuitPrompt(ctx)) return false;
    return true;
}

namespace {
// A notice of the serial link (its device went away or came back) on a line of its own.
void showLinkNotices(Context& ctx) {
    while (std::optional<std::string> notice = ctx.com.takeLinkNotice(ctx.port())) {
        WriteNoticeLine(ctx.screen, *notice, PcColour::Yellow);
    }
}

// Milliseconds from `now` to the turn of the next minute, when the clock field changes.
int msToNextMinute(const TimeOfDay& now) {
    return 60000 - (now.second * 1000 + now.hundredths * 10);
}
} // namespace

void WaitForWork(Context& ctx) {
    showLinkNotices(ctx);
    const TimeOfDay now{ctx.state.hour, ctx.state.minute, ctx.state.second, ctx.state.hundredths};
    ctx.waitForActivity(msToNextMinute(now));
}

void RunTerminal(Context& ctx) {
    HistoryView history(ctx.screen);
    for (;;) {
        bool idle = false;
        if (!RunTerminalPass(ctx, history, idle)) return;
        if (idle) {
            // Nothing to do: sleep until a key, a received byte or the next minute.
            WaitForWork(ctx);
            continue;
        }
        ctx.presentIfDue();
    }
}

bool QuitPrompt(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(ctx.screen, 31, 9, 51, 11, PopupFrameAttr, 2);
    SetColours(ctx.screen, PcColour::LightCyan, PcColour::Blue);
    screen.clrScr();
    screen.write("Quit to Dos? ");
    WriteYesNoChoice(ctx.screen, "]");
    screen.textColor(PcColour::LightBlue);
    const std::uint8_t key = ReadChoiceKey(ctx.keys, "\x1bNY");
    screen.write(key);
    if (key == 'Y') {
        screen.textBackground(PcColour::Black);
        ClosePopup(ctx.screen);
        return true;
    }
    ClosePopup(ctx.screen);
    ctx.state.quitRequested = false;
    return false;
}

} // namespace vektnc
