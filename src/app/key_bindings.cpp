// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/key_bindings.h"

#include "alerts/string_alert.h"
#include "app/main_loop.h"
#include "app/received_data.h"
#include "blanker/blanker.h"
#include "callbook/callbook.h"
#include "files/recorders.h"
#include "files/shell_outs.h"
#include "files/text_files.h"
#include "help/help_title.h"
#include "mini_menu/mini_menu.h"
#include "platform/events/signal_events.h"
#include "platform/terminal/keys.h"
#include "remote_mode/remote_mode.h"
#include "screen/display_mode.h"
#include "screen/popup.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "state/context.h"
#include "stations/station_database.h"
#include "tnc/connects_directory.h"
#include "tnc/macros.h"
#include "tnc/shortcuts.h"

namespace vektnc {

namespace {
// Alt-C. The window is cleared, not the history: what it showed goes there first.
void clearTerminalWindow(Context& ctx) {
    ctx.screen.keepTerminalRows();
    ctx.screen.clrScr();
}

// Ctrl-R: the status area drawn again, and the real terminal painted whole; the window's rows
// go into the history first.
void redrawScreen(Context& ctx) {
    ctx.screen.keepTerminalRows();
    DrawStatusArea(ctx.screen);
    RestoreTerminalWindow(ctx.screen);
    ShowDate(ctx.screen, ctx.today());
    ShowClock(ctx.screen, ctx.now());
    ctx.screen.clrScr();
    ctx.repaintAll(); // and whatever else wrote to the terminal is gone
}

// F10: remote mode's loop does the main loop's periodic work and sleeps as it does.
void runRemoteMode(Context& ctx) {
    RemoteMode(ctx, {[&] { RunPeriodicWork(ctx); }, [&] { WaitForWork(ctx); }});
}
} // namespace

// RunTerminalPass calls this only after the history view has declined the scan code, so a key the
// view takes for itself never reaches this table.
void RunExtendedKey(Context& ctx, std::uint8_t scan) {
    // Relies on the scan codes of Alt-F1 to Alt-F10 being consecutive: the offset from AltF1 plus
    // one is the macro number, so Alt-F3 gives 2 + 1 = 3 and the range covers macros 1 to 10.
    if (scan >= Scan::AltF1 && scan <= Scan::AltF10) {
        SendMacro(ctx, scan - Scan::AltF1 + 1);
        return;
    }
    switch (scan) {
    case Scan::F1:
    case Scan::AltH: ShowHelp(ctx); break;
    case Scan::AltF: ChangeStream(ctx); break;
    case Scan::AltM: ListHeardStations(ctx); break;
    case Scan::AltP: MailboxOptions(ctx); break;
    case Scan::AltN: GreetStation(ctx); break;
    case Scan::AltA: ConnectsDirectory(ctx); break;
    case Scan::AltMinus: ShowMacroKeys(ctx); break;
    case Scan::F2: StationIdOptions(ctx); break;
    case Scan::F10: runRemoteMode(ctx); break;
    case Scan::AltI: MiniMenu(ctx); break;
    case Scan::AltW: ToggleStringAlert(ctx); break;
    case Scan::AltL: ToggleLog(ctx); break;
    case Scan::AltS: SendTextFile(ctx); break;
    case Scan::AltR: ToggleCapture(ctx); break;
    case Scan::AltV: ViewTextFile(ctx); break;
    case Scan::AltD: DosShell(ctx); break;
    case Scan::AltE: RunEditor(ctx); break;
    case Scan::AltZ: ToggleDisplayMode(ctx.screen, ctx.state.displayMode); break;
    case Scan::AltC: clearTerminalWindow(ctx); break;
    // Only a request. The same pass still takes the received bytes that wait, then RunTerminalPass
    // shows QuitPrompt, which clears the flag again unless the answer is "Y".
    case Scan::AltX: ctx.state.quitRequested = true; break;
    default: break;
    }
}

bool RunKeyWhileHidden(Context& ctx, std::uint8_t scan) {
    // The mode is part of the test, so Alt-Z can leave the 50-line mode here but never enter it;
    // in 25 lines the key falls through and is dropped.
    if (scan == Scan::AltZ && ctx.state.displayMode == DisplayMode::VGA) {
        ToggleDisplayMode(ctx.screen, ctx.state.displayMode);
        return true;
    }
    // Setting quitRequested would lead to a prompt that nobody can see, so the program ends by way
    // of the termination handling instead, without a question.
    if (scan == Scan::AltX) {
        SignalEvents::EndAsAsked();
        return true;
    }
    return false;
}

// Gets the plain key of each pass, 0 included when none was typed. The same code then goes on to
// sendTypedChar, and the bound keys stay away from the TNC only because main_loop.cpp lists their
// codes (11, 12, 16, 18, 19 and 20) among the swallowed ones. A key bound here needs its code
// there too, or it is also sent and echoed.
void RunControlKey(Context& ctx, std::uint8_t code) {
    switch (code) {
    case Key::Ctrl('K'): ListHeardNodes(ctx); break;
    case Key::Ctrl('P'): TogglePrintLog(ctx); break;
    case Key::Ctrl('T'): CallbookLookup(ctx); break;
    case Key::Ctrl('S'): BlankScreen(ctx); break;
    case Key::Ctrl('R'): redrawScreen(ctx); break;
    case Key::Ctrl('L'): ctx.repaintAll(); break;
    default: break;
    }
}

} // namespace vektnc
