// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/startup.h"

#include "app/command_line.h"
#include "app/key_bindings.h"
#include "app/main_loop.h"
#include "app/transmit_hold.h"
#include "blanker/blanker.h"
#include "config/config_file.h"
#include "files/print_log.h"
#include "files/recorders.h"
#include "help/help_title.h"
#include "history/scrollback_limit.h"
#include "platform/events/program_end.h"
#include "platform/events/signal_events.h"
#include "platform/filesystem/files.h"
#include "platform/line/device_name.h"
#include "platform/terminal/keys.h"
#include "screen/display_mode.h"
#include "screen/line_input.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "state/context.h"
#include "stations/station_list.h"
#include "text/text_case.h"
#include "tnc/auto_commands.h"
#include "tnc/macros.h"
#include "tnc/tnc_output.h"
#include "tones/tones.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace vektnc {

namespace {
constexpr std::string_view ByLine = "by the VEKTNC developers";

// The device, what went wrong and what to do about it, in two lines.
std::vector<std::string> portFailureReason(Context& ctx) {
    const int port = ctx.config.ComPort;
    // Has to come before the question to the serial side: RunVektnc does not try to open a port
    // outside 1 to 8, so there is no failure to ask about.
    if (port < 1 || port > 8)
        return {"COM " + std::to_string(port) + " is not a port: VEKTNC.CFG must name 1 to 8.",
                "Delete VEKTNC.CFG to run the setup again."};
    const auto failure = ctx.platform.serial.openFailure(port);
    // The result is either empty or exactly two lines; comPortFailure tests for empty and then
    // reads both without a further check.
    if (!failure) return {};
    // The device comes from VEKTNC_COMn, else the ports file; --ports lists what each port uses.
    const std::string naming = "The ports file or VEKTNC_COM" + std::to_string(port);
    const ParsedDeviceName kind = ParseDeviceName(failure->device);
    // The cases run from the most specific to the most general. A site with an AGW name is tested
    // before any other site, then a reason given in words, and only when both are missing does the
    // error number decide.
    if (!failure->site.empty() && kind.name && kind.name->kind == DeviceKind::Agw)
        return {"No software TNC at " + failure->site + ": " + failure->reason + ".",
                "Is the modem running there? " + naming + " names its AGW port."};
    if (!failure->site.empty())
        return {"TNC at " + failure->site + ": " + failure->reason + ".",
                "Is ser2net running there? " + naming + " names the TNC's address."};
    if (!failure->reason.empty())
        return {"Device " + failure->device + ": " + failure->reason + ".",
                naming + " names the TNC's device."};
    const std::string device = "Device " + failure->device + ": ";
    switch (failure->error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return {device + "no such device.",
                "Is the adapter plugged in? vektnc --ports lists the ports' devices."};
    case EACCES:
    case EPERM:
        return {device + "no permission to use it.",
                "Join the group dialout (sudo adduser $USER dialout), then log in again."};
    case EWOULDBLOCK:
    case EBUSY:
        // Three outcomes share these errors: a lock file without a process, a known holder, for
        // instance "in use by process 812 (cat).", and a holder that cannot be told, where neither
        // a process nor a lock file is known.
        if (failure->holderPid == 0 && !failure->lockFile.empty())
            return {device + "locked by a lock file that names no process.",
                    "Remove " + failure->lockFile + " if no program uses the device."};
        return {device + (failure->holderPid != 0
                              ? "in use by process " + std::to_string(failure->holderPid) + " (" +
                                    failure->holderName + ")."
                              : std::string("in use by another program.")),
                "End the program that uses it, or name another device (vektnc --ports)."};
    case ENOTTY: return {device + "not a serial line.", naming + " must name the TNC's device."};
    default:
        return {device + std::strerror(failure->error) + ".", naming + " names the TNC's device."};
    }
}

// Reached before anything has been sent to the TNC, so there is no exit sequence to run here. The
// general advice is printed first and the specific reason, if there is one, last, where it stays
// nearest to the prompt.
[[noreturn]] void comPortFailure(Context& ctx) {
    Screen& screen = ctx.screen;
    const std::string port = std::to_string(ctx.config.ComPort);
    screen.textColor(PcColour::LightGreen);
    screen.write("Cannot open COM port : ");
    screen.textColor(PcColour::White);
    screen.writeLn(port);
    screen.textColor(PcColour::LightGreen);
    screen.writeLn("Please make sure that you are not running any other applications");
    screen.writeLn("That utilize COM " + port + " and make sure that the TNC is connected.");
    screen.writeLn();
    screen.writeLn("If all else fails,  try turning your computer off then back on");
    screen.writeLn("again.   If that doesn't work,  do a hard reset on your TNC.  Your");
    screen.writeLn("TNC Owner's Manual should tell you how to do it.");
    screen.writeLn();
    screen.writeLn("Sometimes VEKTNC has a problem running under Windows.  This could");
    screen.writeLn("be the case.   Make sure your COMM parameters are set correctly,");
    screen.writeLn("or even turn the port of the TNC to OFF.  (Or None),  if possible.");
    const std::vector<std::string> reason = portFailureReason(ctx);
    if (!reason.empty()) {
        screen.writeLn();
        screen.textColor(PcColour::Yellow);
        screen.writeLn(reason[0]);
        screen.textColor(PcColour::White);
        screen.writeLn(reason[1]);
    }
    // Not a success: a script that starts the terminal must be able to tell.
    ctx.endKeepingScreen(ComPortExitCode);
}

// The TNC back to stream A: CR, the stream-switch character, "A", CR, each line with CR LF.
void returnToStreamA(Context& ctx) {
    const std::uint8_t port = ctx.port();
    ctx.com.comWriteLine(port, "\r");
    // Written without a line end, because the letter of the stream must follow the switch
    // character directly.
    ctx.com.comWriteString(port, std::string(1, ctx.config.StreamSwChar));
    ctx.com.comWriteLine(port, "A");
    ctx.com.comWriteLine(port, "\r");
}

// A termination signal (a hang-up of the session, a service stop), or Alt-X where the quit
// prompt cannot be shown (signal 0): the TNC gets the bytes of the exit sequence, paced as usual
// (the end commands read again, quietly), the port is released and the files are closed;
// nothing is shown or played, since nobody may see it.
[[noreturn]] void endBySignal(Context& ctx, int signal) {
    ctx.ending = Ending::Signal;
    ctx.typedAhead.clear();
    // The handler is installed long before the port is opened, so a signal during start-up can
    // arrive with no active port; then only the files are closed.
    if (ctx.com.portState(ctx.port()).active) {
        returnToStreamA(ctx);
        // The end commands are sent only when the read gives 0. The return to stream A has already
        // gone out by then and does not depend on it.
        if (ReadAutoCommands(ctx, false) == 0)
            SendAutoCommands(ctx, ctx.autoCommands.EndCommands, Pacing::Paced);
        ctx.com.comClose(ctx.port());
    }
    CloseRecorderFiles(ctx);
    // A SIGTERM (15) therefore ends with 143, while Alt-X in a hidden terminal, signal 0, ends
    // with 0 as a normal quit does.
    EndProgram(signal == 0 ? 0 : 128 + signal);
}

// Needs the port open with its parameters set and the automatic commands loaded; RunVektnc does
// all of that first.
void primeTnc(Context& ctx) {
    SendAutoCommands(ctx, ctx.autoCommands.BeginCommands, Pacing::Paced);
    // The command goes out without a line end; the carriage return (13) written next makes the TNC
    // carry it out.
    ctx.com.comWriteString(ctx.port(), "CSTAMP OFF");
    ctx.com.comWriteChar(ctx.port(), 13);
}
} // namespace

// Up to the year 1997 this returns without touching the screen; from 1998 on it waits for ENTER or
// ESC at each start, the runs with "/VIEWID" and "/?" included.
void BuildAgeNotice(Context& ctx) {
    if (ctx.today().year <= 1997) return;
    Screen& screen = ctx.screen;
    HideCursor(ctx.screen);
    screen.clrScr();
    WriteCentredLine(ctx.screen,
                     "KORVAN TNC Packet Terminal " + ctx.state.versionText.str() + " " +
                         std::string(ByLine),
                     PcColour::White, PcColour::Blue);
    WriteCentredLine(ctx.screen, "Compiled on " + ctx.state.buildDateText.str(), PcColour::White,
                     PcColour::Blue);
    screen.writeLn();
    screen.writeLn(
        "   VEKTNC has detected that this version is VERY old! (At least a year outdated");
    screen.writeLn("   Even though VEKTNC will function properly,   there may be several new");
    screen.writeLn("   releases of this program since the day it was distributed.");
    screen.writeLn();
    screen.writeLn("   Please read the documentation on how to get a new release of VEKTNC.");
    screen.writeLn();
    screen.writeLn(" Press ENTER to continue or ESC to quit. . .");
    const std::uint8_t key = ReadChoiceKey(ctx.keys, "\r\x1b");
    ShowCursor(ctx.screen);
    // Nothing has been opened on the serial side yet, so the program can end directly, without the
    // exit sequence to the TNC.
    if (key == Key::Esc) EndProgram(0);
}

void ShowUsage(Context& ctx) {
    Screen& screen = ctx.screen;
    WriteCentred(ctx.screen, "KORVAN TNC Terminal ", PcColour::White, PcColour::Blue);
    SetColours(ctx.screen, PcColour::White, PcColour::Blue);
    screen.write(ctx.state.versionText);
    SetColours(ctx.screen, PcColour::White, PcColour::Black);
    screen.writeLn();
    WriteCentredLine(ctx.screen, ByLine, PcColour::White, PcColour::Black);
    screen.textColor(PcColour::LightGrey);
    for (std::string_view line : {" /? options", "", " Syntax:", "   VEKTNC [options]", "",
                                  " /NOCQ   Turn off CQ and all other sounds.               ",
                                  " /CHECK  Turn on system checks when booting VEKTNC.",
                                  " /VIEWID View the STATION.DAT file.", ""}) {
        screen.writeLn(line);
    }
}

void RunVektnc(Context& ctx, std::string_view firstParameter) {
    TerminalState& state = ctx.state;
    // Both hooks are set before the first place that can wait for a key, the notice of
    // BuildAgeNotice.
    ctx.recorderFlush = FlushRecorders;
    ctx.keyWhileHidden = RunKeyWhileHidden;
    ctx.screen.history.setLimit(ScrollbackLimitFromEnvironment());
    // In force before the port is opened, so that a termination at any later point of the start
    // also goes through endBySignal.
    const OnTermination orderlyEnd([&ctx](int signal) { endBySignal(ctx, signal); });
    OpenPrinter(ctx);
    // Upper case lets "/nocq" work like "/NOCQ". Only this one parameter is compared, so quiet and
    // bootChecks are never both set by it.
    state.commandLineOption = UpperCase(firstParameter);
    state.quiet = state.commandLineOption == "/NOCQ";
    state.bootChecks = state.commandLineOption == "/CHECK";

    BuildAgeNotice(ctx);
    if (state.commandLineOption == "/VIEWID") {
        ListStations(ctx);
        // Ends the program here, as "/?" does below: neither option reads the settings or opens
        // the port.
        ctx.endKeepingScreen(1);
    }
    if (state.commandLineOption == "/?") {
        ShowUsage(ctx);
        ctx.endKeepingScreen(1);
    }

    FadeOutPalette(ctx);
    ResetTextMode(ctx);
    LoadMacros(ctx);
    state.startDirectory = CurrentDirectory();
    ctx.screen.textBackground(PcColour::Black);

    ReadTimeOfDay(ctx);
    ctx.startIdleCount();
    ctx.screen.clrScr();

    DrawStatusArea(ctx.screen);
    RestoreTerminalWindow(ctx.screen);
    ctx.screen.textBackground(PcColour::Black);
    ctx.screen.clrScr();

    // Both loads must precede the port: the settings name the port and its speed, and primeTnc
    // sends the begin commands read here.
    LoadTerminalConfig(ctx);
    LoadAutoCommands(ctx);

    // The range test stands first so that comOpen is never called with a number outside 1 to 8.
    // comPortFailure does not return, so the code below can count on an open port.
    if (ctx.config.ComPort < 1 || ctx.config.ComPort > 8 ||
        !ctx.com.comOpen(ctx.port(), ComKindInternal)) {
        comPortFailure(ctx);
    }
    // A named local on purpose: it lives to the end of this function and so spans the priming of
    // the TNC and the whole main loop.
    const TransmitHold hold(ctx);
    ctx.screen.textColor(PcColour::Yellow);
    // Eight data bits, one stop bit, no parity. This has to precede primeTnc, or the first
    // commands would go out with other line settings than the TNC expects.
    ctx.com.comSetParams(ctx.port(), ctx.config.BaudRate, 8, 1, 'N');
    primeTnc(ctx);

    ShowDate(ctx.screen, ctx.today());
    ShowClock(ctx.screen, ctx.now());
    ctx.screen.clrScr();
    ShowTitle(ctx);

    // Comes back only after the quit prompt was answered "Y"; endings by signal do not pass
    // through here.
    RunTerminal(ctx);
    ShutdownTerminal(ctx);
}

// The orderly counterpart of endBySignal: the same sequence to the TNC, but with tones, the TNC's
// answers shown and a farewell. Everything that talks to the TNC has to stay above comClose.
void ShutdownTerminal(Context& ctx) {
    Screen& screen = ctx.screen;
    const std::uint8_t port = ctx.port();
    ctx.ending = Ending::Quit;
    if (!ctx.state.quiet) ClosingTones(ctx);
    returnToStreamA(ctx);
    FadeOutPalette(ctx);

    // Loaded a second time, so that end commands changed during the session, for instance with the
    // editor on Alt-E, are the ones sent.
    LoadAutoCommands(ctx);
    SendAutoCommands(ctx, ctx.autoCommands.EndCommands, Pacing::Paced);
    // The answers to the end commands can only be shown while the port is still open.
    ShowTncOutput(ctx, 1000);
    screen.gotoXY(1, 1);
    ctx.com.comClose(port);
    CloseRecorderFiles(ctx);
    SelectStatusWindow(ctx.screen);
    RestoreTerminalWindow(ctx.screen);
    screen.clrScr();

    // Alt-Z may have left the screen in 50 lines; the farewell is written in 25.
    SetTextMode(ctx.screen, 25);
    screen.textColor(PcColour::LightMagenta);
    screen.write("Thank you for using the ");
    SetColours(ctx.screen, PcColour::White, PcColour::Blue);
    screen.write("KORVAN TNC Terminal");
    SetColours(ctx.screen, PcColour::LightMagenta, PcColour::Black);
    screen.writeLn("!");
    screen.textColor(PcColour::White);
    screen.writeLn();
    screen.writeLn("  VEKTNC " + ctx.state.versionText.str() + " for Linux");
    screen.textColor(PcColour::LightCyan);
    screen.writeLn("  A packet terminal for the Kantronics KPC-2 and KPC-3 TNCs");
    screen.textColor(PcColour::Yellow);
    screen.writeLn("  73, and see you on the air!");
    screen.writeLn();
    // Whoever started with "/NOCQ" knows the option already, so the hint is left out for them.
    if (!ctx.state.quiet) {
        screen.textColor(PcColour::White);
        screen.writeLn(" Note : You can use the /NOCQ option to turn off BEEPING in the program.");
        screen.writeLn("        Including the title screen morse code,  and connect beeps.");
        screen.writeLn("        ie:   VEKTNC /NOCQ");
        screen.writeLn();
    }
    screen.textColor(PcColour::Yellow);
    screen.writeLn("All suggestions are welcome and encouraged!");
    screen.writeLn();
    // Ends the program with the farewell still on the screen; 0 tells a script that this was a
    // normal quit.
    ctx.endKeepingScreen(0);
}

} // namespace vektnc
