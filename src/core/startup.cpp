/*
 * Carries a session from the command line to the closing screen. RunVektnc() handles the options
 * that end early, resets the state, loads the configuration, opens the port and hands control to
 * the main loop; when that returns, ShutdownTerminal() takes leave of the TNC and ends the
 * process. The order matters: the port number comes from the loaded configuration, and the TNC can
 * be primed only through an open port. Paths that end early leave through EndKeepingScreen() or
 * EndProgram(), so they skip the farewell to the TNC and the closing of files.
 */
#include "core/startup.h"

#include "config/config_file.h"
#include "core/context.h"
#include "core/ending.h"
#include "core/main_loop.h"
#include "core/tnc_output.h"
#include "files/print_log.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/program_end.h"
#include "present/help_title.h"
#include "present/tones.h"
#include "screen/display_mode.h"
#include "screen/line_input.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "stations/station_list.h"
#include "tnc/auto_commands.h"

namespace {
constexpr std::string_view ByLine = "by the VEKTNC developers";

// Shows the advice and ends with code 0. It does not return, so the caller never configures or
// writes to a port that is not open.
[[noreturn]] void ComPortFailure(Context& ctx) {
    Screen& screen = ctx.screen;
    // Takes the configured number rather than Port(), so a rejected value is shown as configured
    // and not narrowed to eight bits.
    const std::string port = std::to_string(ctx.config.ComPort);
    screen.textColor(10);
    screen.write("Cannot open COM port : ");
    screen.textColor(15);
    screen.writeLn(port);
    screen.textColor(10);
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
    EndKeepingScreen(ctx, 0);
}

// CSTAMP OFF goes out after the user's begin commands, so it has the last word if one of them
// turns CSTAMP on. The 13 is the carriage return that ends the command.
void PrimeTnc(Context& ctx) {
    SendAutoCommands(ctx, ctx.autoCommands.BeginCommands, Pacing::Paced);
    ctx.com.ComWriteString(ctx.Port(), "CSTAMP OFF");
    ctx.com.ComWriteChar(ctx.Port(), 13);
}
} // namespace

void BuildAgeNotice(Context& ctx) {
    // The clock's year decides, not the build date text: 1997 returns at once, 1998 shows the
    // notice.
    if (ctx.Today().year <= 1997) return;
    Screen& screen = ctx.screen;
    HideCursor(ctx);
    screen.clrScr();
    WriteCentredLine(ctx,
                     "KORVAN TNC Packet Terminal " + ctx.state.versionText.str() + " " +
                         std::string(ByLine),
                     15, 1);
    WriteCentredLine(ctx, "Compiled on " + ctx.state.buildDateText.str(), 15, 1);
    screen.writeLn();
    screen.writeLn(
        "   VEKTNC has detected that this version is VERY old! (At least a year outdated");
    screen.writeLn("   Even though VEKTNC will function properly,   there may be several new");
    screen.writeLn("   releases of this program since the day it was distributed.");
    screen.writeLn();
    screen.writeLn("   Please read the documentation on how to get a new release of VEKTNC.");
    screen.writeLn();
    screen.writeLn(" Press ENTER to continue or ESC to quit. . .");
    const std::uint8_t key = ReadChoiceKey(ctx, "\r\x1b");
    // Comes before the Esc test so that neither way out leaves the cursor hidden.
    ShowCursor(ctx);
    if (key == Key::Esc) EndProgram(0);
}

void ShowUsage(Context& ctx) {
    Screen& screen = ctx.screen;
    WriteCentred(ctx, "KORVAN TNC Terminal ", 15, 1);
    SetColours(ctx, 15, 1);
    screen.write(ctx.state.versionText);
    SetColours(ctx, 15, 0);
    screen.writeLn();
    WriteCentredLine(ctx, ByLine, 15, 0);
    screen.textColor(7);
    for (std::string_view line : {" /? options", "", " Syntax:", "   VEKTNC [options]", "",
                                  " /NOCQ   Turn off CQ and all other sounds.               ",
                                  " /CHECK  Turn on system checks when booting VEKTNC.",
                                  " /VIEWID View the STATION.DAT file.", ""}) {
        screen.writeLn(line);
    }
}

void RunVektnc(Context& ctx, std::string_view firstParameter) {
    TerminalState& state = ctx.state;
    OpenPrinter(ctx);
    // Upper case makes the comparisons ignore case: /nocq sets quiet. An unknown option matches
    // nothing and the terminal starts normally.
    state.commandLineOption = UpperCase(firstParameter);
    state.quiet = state.commandLineOption == "/NOCQ";
    state.bootChecks = state.commandLineOption == "/CHECK";
    state.connected = false;
    state.quitRequested = false;
    state.displayMode = DisplayMode::CGA;

    BuildAgeNotice(ctx);
    if (state.commandLineOption == "/VIEWID") {
        ListStations(ctx);
        EndKeepingScreen(ctx, 1);
    }
    if (state.commandLineOption == "/?") {
        ShowUsage(ctx);
        EndKeepingScreen(ctx, 1);
    }

    SetTextMode(ctx, 25);
    state.startDirectory = CurrentDirectory();
    state.transmissionCount = 0;
    state.counterOn = false;
    state.printOn = false;
    ctx.screen.textBackground(0);
    state.captureOn = false;
    state.logOpen = false;
    state.vekMonitoring = false;

    ReadTimeOfDay(ctx);
    state.lastKeyMinute = static_cast<std::int16_t>(state.minute);
    state.typedLine.clear();
    ctx.screen.clrScr();

    DrawStatusArea(ctx);
    // With the terminal window in force, the clear below leaves the status area just drawn alone.
    RestoreTerminalWindow(ctx);
    ctx.screen.textBackground(0);
    ctx.screen.clrScr();

    LoadTerminalConfig(ctx);
    LoadAutoCommands(ctx);

    // The range test comes first, so port 0 or 9 fails without an attempt to open it and before
    // Port() narrows the number.
    if (ctx.config.ComPort < 1 || ctx.config.ComPort > 8 ||
        !ctx.com.ComOpen(ctx.Port(), ComKindInternal)) {
        ComPortFailure(ctx);
    }
    ctx.screen.textColor(14);
    // Only the speed is configurable; the frame is fixed at 8 data bits, 1 stop bit and no parity.
    ctx.com.ComSetParams(ctx.Port(), ctx.config.BaudRate, 8, 1, 'N');
    PrimeTnc(ctx);

    ShowDate(ctx);
    ShowClock(ctx);
    ctx.screen.clrScr();
    state.logOpen = false;
    ShowTitle(ctx);

    RunTerminal(ctx);
    ShutdownTerminal(ctx);
}

void ShutdownTerminal(Context& ctx) {
    Screen& screen = ctx.screen;
    const std::uint8_t port = ctx.Port();
    if (!ctx.state.quiet) ClosingTones(ctx);
    ctx.com.ComWriteLine(port, "\r");
    // The configured switch character and the A go out as one line, which returns the TNC to
    // stream A before the end commands.
    ctx.com.ComWriteString(port, std::string(1, ctx.config.StreamSwChar));
    ctx.com.ComWriteLine(port, "A");
    ctx.com.ComWriteLine(port, "\r");

    // Loads the commands afresh, so the end commands sent are those stored now, not those read at
    // startup.
    LoadAutoCommands(ctx);
    SendAutoCommands(ctx, ctx.autoCommands.EndCommands, Pacing::Paced);
    // Gives the TNC's replies up to 1000 reads to reach the screen; this must come before
    // ComClose() below.
    ShowTncOutput(ctx, 1000);
    screen.gotoXY(1, 1);
    ctx.com.ComClose(port);

    if (ctx.state.logOpen) {
        ctx.state.logFile.Close();
        ctx.state.logOpen = false;
    }
    if (ctx.state.captureOn) {
        ctx.state.captureFile.Close();
        ctx.state.captureOn = false;
    }
    SelectStatusWindow(ctx);
    RestoreTerminalWindow(ctx);
    screen.clrScr();

    SetTextMode(ctx, 25);
    screen.textColor(13);
    screen.write("Thank you for using the ");
    SetColours(ctx, 15, 1);
    screen.write("KORVAN TNC Terminal");
    SetColours(ctx, 13, 0);
    screen.writeLn("!");
    screen.textColor(15);
    screen.writeLn();
    screen.writeLn("  VEKTNC " + ctx.state.versionText.str() + " for Linux");
    screen.textColor(11);
    screen.writeLn("  A packet terminal for the Kantronics KPC-2 and KPC-3 TNCs");
    screen.textColor(14);
    screen.writeLn("  73, and see you on the air!");
    screen.writeLn();
    if (!ctx.state.quiet) {
        screen.textColor(15);
        screen.writeLn(" Note : You can use the /NOCQ option to turn off BEEPING in the program.");
        screen.writeLn("        Including the title screen morse code,  and connect beeps.");
        screen.writeLn("        ie:   VEKTNC /NOCQ");
        screen.writeLn();
    }
    screen.textColor(14);
    screen.writeLn("All suggestions are welcome and encouraged!");
    screen.writeLn();
    EndKeepingScreen(ctx, 0);
}
