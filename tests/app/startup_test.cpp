// SPDX-License-Identifier: GPL-2.0-or-later
// From the command line to the farewell screen: options, the build-age notice, priming the TNC,
// the COM-port failure and the exit sequence.

#include "app/startup.h"
#include "dos_lines.h"
#include "platform/events/signal_events.h"
#include "platform/terminal/keys.h"
#include "stations/station_record.h"
#include "terminal_fixture.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

namespace vektnc {

namespace {

// Runs the whole program through RunVektnc in two ways. A run that only needs its key script to
// end stays in this process, and its serial line, screen and context can be read directly. A run
// that ends the program goes through EXPECT_EXIT, whose child process takes its memory with it, so
// wireAtExit, screenAtExit and modemLinesAtExit bring back what it sent and showed. Files need no
// such help, since both processes see the same folder. Keys and actions must be scripted before
// the run starts, because nothing can be added once it is under way.
class Startup : public TerminalFixture {
protected:
    void SetUp() override {
        writeFile("VEKTNC.CFG", DosLines({"1", "9600", "N0CALL", "|", "LIGHTMAGENTA", "LIGHTCYAN",
                                          "KPC3", "nano", "10", "N", "NONE"}));
        std::vector<std::string> lines{"marker"};
        for (int i = 1; i <= 10; ++i) lines.push_back("BEGIN " + std::to_string(i));
        lines.push_back("marker");
        for (int i = 1; i <= 10; ++i) lines.push_back("END " + std::to_string(i));
        writeFile("Autocmd.Tnc", DosLines(lines));
    }
    // Runs the program in this process until its key script has ended.
    void runUntilScriptEnds(std::string_view option = "") {
        // The exception is the way out of a program that otherwise goes on waiting for keys. A run
        // that really exits must not come through here, as it would end the test process itself.
        try {
            RunVektnc(ctx, option);
        } catch (const KeyScriptExhausted&) {}
    }
    static std::string text(const std::vector<SentByte>& sent, std::size_t from, std::size_t n) {
        return bytesOf({sent.begin() + static_cast<std::ptrdiff_t>(from),
                        sent.begin() + static_cast<std::ptrdiff_t>(from + n)});
    }
};

// Ctrl-C and a CR, the ten begin commands, then CSTAMP OFF: 2 + 9 * 8 + 9 + 11 = 94 bytes. Tests
// of the exit use this length as the offset at which the exit's own bytes begin.
const std::string Priming = [] {
    std::string bytes = "\x03\r";
    for (int i = 1; i <= 10; ++i) bytes += "BEGIN " + std::to_string(i) + "\r";
    return bytes + "CSTAMP OFF\r";
}();
} // namespace

TEST_F(Startup, PrimesTheTncAndDrawsTheStatusArea) {
    runUntilScriptEnds();
    EXPECT_EQ(serial.sentBytes(), Priming);
    const auto& sent = serial.sent();
    // Ten commands 200 ms apart: the first CR of "BEGIN 2" comes 200 ms after "BEGIN 1".
    const std::int64_t first = sent[2].ms;
    EXPECT_EQ(sent[2 + 7].ms, first) << "a command and its CR at once";
    EXPECT_EQ(sent[2 + 8].ms, first + 200);
    EXPECT_EQ(sent[2 + 8 + 8].ms, first + 400);
    // Ten pauses of 200 ms, the one after "BEGIN 10" included.
    EXPECT_EQ(sent.back().ms, first + 2000) << "CSTAMP OFF follows the last pause";
    EXPECT_EQ(serial.settings()->baud, 9600);
    EXPECT_TRUE(serial.dtr() && serial.rts());
    EXPECT_EQ(rowText(1, 1, 12), "ALT-X = Exit");
    EXPECT_EQ(rowText(2, 56, 65), "03/07/1997");
    EXPECT_EQ(rowText(2, 70, 74), "09:05");
    // Row 5 is the first row of the terminal window; the priming commands leave no echo there.
    EXPECT_EQ(rowText(5), std::string(80, ' '));
    EXPECT_EQ(ctx.screen.window().top, 5);
    EXPECT_EQ(ctx.screen.window().bottom, 25);
}

TEST_F(Startup, LoadsTheMacros) {
    writeFile("VEKTNC.MAC", DosLines({"MH L", "", "BT on the air"}));
    runUntilScriptEnds();
    EXPECT_EQ(ctx.macros.Macros[0], "MH L");
    // The blank second line keeps its place, so the third line is still macro 2 counted from 0.
    EXPECT_EQ(ctx.macros.Macros[2], "BT on the air");
}

TEST_F(Startup, QuitRunsTheExitSequence) {
    // Ten seconds in, the priming with its two seconds of pauses is over, so the exit's bytes
    // follow it cleanly on the wire.
    keys.at(10'000).extended(Scan::AltX).type("Y");
    EXPECT_EXIT(RunVektnc(ctx, ""), testing::ExitedWithCode(0), "");
    const auto sent = wireAtExit();
    ASSERT_GE(sent.size(), Priming.size());
    // What remains after the priming is the exit sequence alone.
    const std::string exitBytes = bytesOf(sent).substr(Priming.size());
    std::string expected = "\r\r\n|A\r\n\r\r\n\x03\r";
    for (int i = 1; i <= 10; ++i) expected += "END " + std::to_string(i) + "\r";
    EXPECT_EQ(exitBytes, expected);
    const std::size_t end1 = Priming.size() + 12; // after the stream-A bytes, Ctrl-C and CR
    // "END 1" and its CR are 6 bytes, so these two indexes are the first bytes of "END 2" and "END
    // 3".
    EXPECT_EQ(sent[end1 + 6].ms + 200, sent[end1 + 6 + 6].ms) << "end commands 200 ms apart";

    const auto screen = screenAtExit();
    ASSERT_GE(screen.size(), 12u);
    EXPECT_EQ(screen[0].substr(0, 44), "Thank you for using the KORVAN TNC Terminal!");
    bool note = false;
    // The note may stand on any row, so one match among them all is enough.
    for (const std::string& row : screen) note |= row.starts_with(" Note : You can use the /NOCQ");
    EXPECT_TRUE(note);
}

TEST_F(Startup, TheScreenFadesToBlackBeforeTheTextModeIsSet) {
    runUntilScriptEnds();
    ASSERT_GE(console.fades.size(), 65u);
    // Entry 0 holds step 1 and entry 62 holds step 63: no step is left out or repeated.
    for (int step = 1; step <= 63; ++step) ASSERT_EQ(console.fades[step - 1], step);
    EXPECT_EQ(console.fades.back(), 0) << "the text mode set brings the colours back";
}

TEST_F(Startup, AtExitTheScreenFadesBetweenStreamAAndTheEndCommands) {
    keys.extended(Scan::AltX).type("Y");
    EXPECT_EXIT(RunVektnc(ctx, ""), testing::ExitedWithCode(0), "");
    const auto sent = wireAtExit();
    // The stream-A bytes are 3 + 2 + 2 + 3 = 10, so this index is the Ctrl-C that opens the end
    // commands, as the check for byte 3 confirms.
    const std::size_t streamA = Priming.size() + 10; // "\r\r\n|A\r\n\r\r\n"
    ASSERT_GT(sent.size(), streamA);
    EXPECT_EQ(sent[streamA].byte, 3);
    // The time is measured from the last stream-A byte to the Ctrl-C, which places the fade
    // between the two and not before or after both.
    EXPECT_GE(sent[streamA].ms - sent[streamA - 1].ms, 914) << "the fade comes between";
}

TEST_F(Startup, QuietOptionInAnyCaseDropsTheNote) {
    // A small "y" confirms the exit as well as a capital one.
    keys.extended(Scan::AltX).type("y");
    EXPECT_EXIT(RunVektnc(ctx, "/nocq"), testing::ExitedWithCode(0), "");
    for (const std::string& row : screenAtExit()) EXPECT_FALSE(row.starts_with(" Note :"));
}

TEST_F(Startup, UnknownOptionsAreIgnored) {
    // The option starts with a valid one, so this shows that the whole word must match. The
    // program then starts as if no option had been given.
    runUntilScriptEnds("/NOCQX");
    EXPECT_FALSE(ctx.state.quiet);
    EXPECT_EQ(serial.sentBytes(), Priming);
}

// The failure screen keeps its lines, adds the device with the reason and the fix, and ends
// with an exit code that tells a script the terminal did not run.
struct PortFailureCase {
    // Filled by position: the device, the error number, the process holding it, that process's
    // name and the lock file; network devices add an address and a message. A process number of 0
    // stands for none known.
    OpenFailure failure;
    // The reason and the fix are compared as the beginnings of their rows, so the blanks that fill
    // a row do not matter.
    const char* reason;
    const char* fix;
};

TEST_F(Startup, ComPortFailureScreenNamesTheDeviceTheReasonAndTheFix) {
    // EBUSY shows the order of preference. A known process is named even when a lock file is given
    // too; without a process the lock file is named; with neither, the text falls back to "another
    // program".
    const PortFailureCase cases[] = {
        {{"/dev/ttyUSB0", ENOENT, 0, {}, {}},
         "Device /dev/ttyUSB0: no such device.",
         "Is the adapter plugged in? vektnc --ports lists the ports' devices."},
        {{"/dev/ttyS0", EACCES, 0, {}, {}},
         "Device /dev/ttyS0: no permission to use it.",
         "Join the group dialout (sudo adduser $USER dialout), then log in again."},
        {{"/dev/ttyUSB1", EWOULDBLOCK, 4242, "picocom", {}},
         "Device /dev/ttyUSB1: in use by process 4242 (picocom).",
         "End the program that uses it, or name another device (vektnc --ports)."},
        // A lock file of a live process names it as a lock does; one that names no process is
        // named itself, for the operator to remove.
        {{"/dev/ttyUSB1", EBUSY, 77, "ser2net", "/run/lock/LCK..ttyUSB1"},
         "Device /dev/ttyUSB1: in use by process 77 (ser2net).",
         "End the program that uses it, or name another device (vektnc --ports)."},
        {{"/dev/ttyUSB1", EBUSY, 0, {}, "/run/lock/LCK..ttyUSB1"},
         "Device /dev/ttyUSB1: locked by a lock file that names no process.",
         "Remove /run/lock/LCK..ttyUSB1 if no program uses the device."},
        {{"/dev/ttyUSB1", EBUSY, 0, {}, {}},
         "Device /dev/ttyUSB1: in use by another program.",
         "End the program that uses it, or name another device (vektnc --ports)."},
        {{"/tmp/file", ENOTTY, 0, {}, {}},
         "Device /tmp/file: not a serial line.",
         "The ports file or VEKTNC_COM1 must name the TNC's device."},
        {{"rfc2217://pi:2000", ECONNREFUSED, 0, {}, {}, "pi:2000", "connection refused"},
         "TNC at pi:2000: connection refused.",
         "Is ser2net running there? The ports file or VEKTNC_COM1 names the TNC's address."},
        {{"agw://localhost", ECONNREFUSED, 0, {}, {}, "localhost:8000", "connection refused"},
         "No software TNC at localhost:8000: connection refused.",
         "Is the modem running there? The ports file or VEKTNC_COM1 names its AGW port."},
        {{"kiss://pi:8001/2", EPROTONOSUPPORT, 0, {}, {}, {}, "this build opens no software TNC"},
         "Device kiss://pi:8001/2: this build opens no software TNC.",
         "The ports file or VEKTNC_COM1 names the TNC's device."},
    };
    for (const PortFailureCase& c : cases) {
        SCOPED_TRACE(c.reason);
        serial.setPresent(false);
        // Set before the run, because the child starts with the serial line as it stands at that
        // moment.
        serial.absentBecause = c.failure;
        EXPECT_EXIT(RunVektnc(ctx, ""), testing::ExitedWithCode(3), "");
        // The priming waits for an open port, so a failed open leaves the wire empty.
        EXPECT_TRUE(wireAtExit().empty());
        const auto screen = screenAtExit();
        // Guards the row indexes below, which count from 0: screen[16] is the seventeenth row.
        ASSERT_GE(screen.size(), 19u);
        EXPECT_EQ(screen[4].substr(0, 24), "Cannot open COM port : 1");
        EXPECT_EQ(screen[6].substr(0, 61),
                  "That utilize COM 1 and make sure that the TNC is connected.  ");
        EXPECT_EQ(screen[14].substr(0, 66),
                  "or even turn the port of the TNC to OFF.  (Or None),  if possible.");
        EXPECT_EQ(screen[16].substr(0, std::strlen(c.reason)), c.reason);
        EXPECT_EQ(screen[17].substr(0, std::strlen(c.fix)), c.fix);
    }
}

TEST_F(Startup, ComPortOutsideOneToEightGivesTheFailureScreen) {
    writeFile("VEKTNC.CFG",
              DosLines({"9", "9600", "N0CALL", "|", "", "", "KPC3", "", "10", "N", ""}));
    EXPECT_EXIT(RunVektnc(ctx, ""), testing::ExitedWithCode(3), "");
    const auto screen = screenAtExit();
    // The number is repeated as the configuration gives it, even though no such port can be
    // opened.
    EXPECT_EQ(screen[4].substr(0, 24), "Cannot open COM port : 9");
    EXPECT_TRUE(screen[16].starts_with("COM 9 is not a port: VEKTNC.CFG must name 1 to 8."))
        << screen[16];
    EXPECT_FALSE(serial.isOpen());
}

TEST_F(Startup, ViewIdListsTheStationsAndEnds) {
    std::string records;
    for (auto [name, call] :
         {std::pair{"Ron", "W1AW"}, std::pair{"Ann", "KN6PE-15"}, std::pair{"Bob", "VE3ABCD-1"}}) {
        // The records are written as raw bytes back to back, with no line ends between them.
        const StationRecord record = StationRecord::make(name, call);
        records.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
    }
    writeFile("STATION.DAT", records);
    EXPECT_EXIT(RunVektnc(ctx, "/viewid"), testing::ExitedWithCode(1), "");
    const auto screen = screenAtExit();
    // The callsign has nine columns, filled with blanks, and the name follows. "VE3ABCD-1" uses
    // all nine, so "Bob" stands against it without a gap.
    EXPECT_EQ(screen[0].substr(0, 12), "W1AW     Ron");
    EXPECT_EQ(screen[1].substr(0, 12), "KN6PE-15 Ann");
    EXPECT_EQ(screen[2].substr(0, 12), "VE3ABCD-1Bob");
    EXPECT_EQ(screen[3], std::string(80, ' '));
    // The listing ends the program before anything is sent to the TNC.
    EXPECT_TRUE(wireAtExit().empty());
}

TEST_F(Startup, UsageScreen) {
    EXPECT_EXIT(RunVektnc(ctx, "/?"), testing::ExitedWithCode(1), "");
    const auto screen = screenAtExit();
    EXPECT_NE(screen[0].find("KORVAN TNC Terminal v7.2a"), std::string::npos);
    // The text is 11 characters and the padding 69, which makes the full row of 80 and proves the
    // rest of it blank.
    EXPECT_EQ(screen[2], " /? options" + std::string(69, ' '));
    EXPECT_EQ(screen[5].substr(0, 19), "   VEKTNC [options]");
    EXPECT_EQ(screen[9].substr(0, 35), " /VIEWID View the STATION.DAT file.");
}

TEST_F(Startup, BuildAgeNoticeEscapeEndsBeforeAnything) {
    // A date this long after the build brings up the notice; the other tests keep the fixture's
    // 1997 clock and never meet it.
    clock.set(2026, 12, 22, 10, 0, 0);
    keys.type("x").press(Key::Esc);
    // Code 0 shows that the notice comes before the option is acted on, since the usage screen
    // would have ended with 1. The "x" before Esc is passed over.
    EXPECT_EXIT(RunVektnc(ctx, "/?"), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(wireAtExit().empty());
}

TEST_F(Startup, BuildAgeNoticeEnterContinues) {
    clock.set(2026, 12, 22, 10, 0, 0);
    keys.at(1000).type("x").press(Key::Enter);
    runUntilScriptEnds();
    // Guards the reading of picture 0, the notice as it was first painted.
    ASSERT_FALSE(console.history.empty());
    EXPECT_NE(console.rowOf(0, 1).find("KORVAN TNC Packet Terminal v7.2a"), std::string::npos);
    EXPECT_EQ(console.rowOf(0, 2).substr(28, 20), "Compiled on 01/08/97");
    EXPECT_EQ(console.rowOf(0, 10).substr(0, 44), " Press ENTER to continue or ESC to quit. . .");
    EXPECT_EQ(serial.sentBytes(), Priming) << "Enter continues";
}

TEST_F(Startup, MissingAutocommandFileRunsTheDefineDialogue) {
    // Takes away the file that SetUp wrote.
    std::remove("Autocmd.Tnc");
    // As many Enters as the file has commands, ten to begin with and ten to end with.
    for (int i = 0; i < 20; ++i) keys.press(Key::Enter);
    EXPECT_EXIT(RunVektnc(ctx, ""), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fileExists("Autocmd.Tnc"));
    // The dialogue ends the program, so the commands just defined are not sent in the same run.
    EXPECT_TRUE(wireAtExit().empty());
}

TEST_F(Startup, EndCommandsAreReadAgainAtExit) {
    // The file is replaced while the program runs, long after the begin commands were read from
    // it.
    keys.at(10'000).then([] {
        std::ofstream("Autocmd.Tnc", std::ios::binary)
            << "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
               "\r\nEDITED END\r\n";
    });
    keys.extended(Scan::AltX).type("Y");
    EXPECT_EXIT(RunVektnc(ctx, "/NOCQ"), testing::ExitedWithCode(0), "");
    const std::string bytes = bytesOf(wireAtExit());
    // One CR belongs to "EDITED END" and nine to the end commands the file no longer has: a
    // missing command is sent as a bare CR.
    EXPECT_TRUE(bytes.ends_with("\x03\rEDITED END\r\r\r\r\r\r\r\r\r\r")) << bytes;
}

TEST_F(Startup, AutocommandFileMissingAtExitReleasesThePortBeforeTheEnd) {
    keys.at(10'000).then([] { std::remove("Autocmd.Tnc"); });
    keys.extended(Scan::AltX).type("Y");
    // These answer the define dialogue that the exit opens when it finds no file.
    for (int i = 0; i < 20; ++i) keys.press(Key::Enter);
    EXPECT_EXIT(RunVektnc(ctx, "/NOCQ"), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fileExists("Autocmd.Tnc")) << "the define dialogue wrote a new file";
    EXPECT_EQ(modemLinesAtExit(), "1 0") << "the port was closed: DTR on, RTS off";
    EXPECT_EQ(screenAtExit()[5].substr(0, 20), "Please rerun VEKTNC.");
}

namespace {
// A termination signal arrives as the program's waits see it: recorded by the handler, acted
// on where the program next looks.
void raiseTermination(int signal) {
    // The handler has run by the time raise returns. A SignalWatch for this signal must already be
    // in place, or the signal's default action would end the process here.
    std::raise(signal);
    SignalEvents::CheckTermination();
}
} // namespace

// A hang-up (an ssh session dropped) ends the program in order: the TNC gets the exit
// sequence's bytes, the end commands read again and paced as usual; no tones, and the picture
// is left as it stood.
TEST_F(Startup, HangUpSendsTheExitSequenceToTheTnc) {
    // Created before the run, so that the handler is there when the scripted signal arrives.
    const SignalWatch watch({SIGHUP});
    keys.at(10'000).then([] { raiseTermination(SIGHUP); });
    EXPECT_EXIT(RunVektnc(ctx, ""), testing::ExitedWithCode(128 + SIGHUP), "");
    const auto sent = wireAtExit();
    // The same bytes as after Alt-X and "Y", but with no key pressed and no question answered.
    std::string expected = "\r\r\n|A\r\n\r\r\n\x03\r";
    for (int i = 1; i <= 10; ++i) expected += "END " + std::to_string(i) + "\r";
    EXPECT_EQ(bytesOf(sent).substr(Priming.size()), expected);
    // Ten stream-A bytes, then Ctrl-C and CR, lead up to "END 1".
    const std::size_t end1 = Priming.size() + 12;
    EXPECT_EQ(sent[end1 + 6].ms + 200, sent[end1 + 6 + 6].ms) << "end commands 200 ms apart";
    EXPECT_EQ(modemLinesAtExit(), "1 0") << "the port was released";
    EXPECT_TRUE(speaker.played().empty());
}

// SIGTERM while a write waits for a TNC that holds transmission for ever: the program ends
// within a second, giving up what cannot go, and releases the port.
TEST_F(Startup, TerminationDuringAHoldEndsWithinASecond) {
    const SignalWatch watch({SIGTERM});
    keys.at(30'000).then([this] {
        serial.holdTransmitUntil(-1);
        // Fills the whole ring while nothing can leave it, so the next write has to wait for room.
        ctx.com.comWriteString(1, std::string(ComRingSize, 'x'));
    });
    // This key's byte is the write that waits; the signal a second later must break that wait.
    keys.type("k");
    keys.at(31'000).then([] { raiseTermination(SIGTERM); });
    // The child's clock is lost with the child, so the time of its end goes through a file.
    ProgramEndHook stamp{[this] { std::ofstream(".ended-at") << clock.now(); }};
    EXPECT_EXIT(RunVektnc(ctx, ""), testing::ExitedWithCode(128 + SIGTERM), "");
    // The signal comes at 31'000 ms, so the limit of 32'000 allows the program one second.
    EXPECT_LE(std::stoll(readFile(".ended-at")), 32'000);
    EXPECT_EQ(modemLinesAtExit(), "1 0") << "the port was released";
    // Neither the x's, the "k" nor the exit sequence got out after the hold began.
    EXPECT_EQ(bytesOf(wireAtExit()), Priming) << "nothing more could go";
}

} // namespace vektnc
