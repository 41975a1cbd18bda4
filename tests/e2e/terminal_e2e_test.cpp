// SPDX-License-Identifier: GPL-2.0-or-later
// The real vektnc in a real terminal (tmux) against the simulated TNC.

#include "end_to_end.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vektnc {

// Runs whole sessions of the terminal and judges them by the pane's screen, the bytes that reached
// the TNC, the files left in the station folder and the exit code. A test builds its own Station,
// writes the standard files unless it wants the setup questions, starts the programs, then
// alternates between an action (keys, a TNC event or a signal) and a wait for its visible effect.
// The waits matter: the two programs and tmux run on their own time, so a key or a check that
// comes too early would meet the previous screen.
TEST_F(EndToEnd, StartsPrimesPassesTypedLinesAndQuits) {
    Station station("normal");
    station.writeStandardFiles();
    ASSERT_TRUE(startPrimed(station, "/nocq")); // quiet: the title box shows for 3 s without Morse
    // The whole record is compared, so a stray byte before, between or after the begin commands
    // fails here.
    EXPECT_EQ(station.received(), StandardPriming());
    ASSERT_TRUE(station.waitForText("KORVAN Packet Terminal v7.2a")) << station.screen();
    // The box goes away without a key. The rows and cells below are read after that, when the main
    // screen stands alone.
    ASSERT_TRUE(
        WaitUntil([&] { return station.screen().find("Packet Terminal") == std::string::npos; }));
    EXPECT_EQ(station.row(1).substr(0, 12), "ALT-X = Exit");
    // A PC attribute holds the background in the high four bits and the foreground in the low
    // ones: 11 is 0x0b, light cyan on black, and 0x1b below is the same on blue.
    EXPECT_EQ(station.attr(1, 1), 11);
    // substr counts from 0 while attr counts from 1: the title fills columns 28 to 48, so column
    // 30 in the next check lies inside it.
    EXPECT_EQ(station.row(4).substr(27, 21), " KORVAN TNC Terminal ");
    EXPECT_EQ(station.attr(30, 4), 0x1b);

    // With -l tmux types the words as plain characters. Enter needs a call of its own without -l,
    // or its name would be typed out as text.
    station.keys({"-l", "mh"});
    station.keys({"Enter"});
    ASSERT_TRUE(WaitUntil([&] { return station.received().ends_with("mh\r"); }));
    EXPECT_TRUE(station.waitForText("cmd:mh")) << "typed text is echoed\n" << station.screen();

    station.keys({"M-x"});
    ASSERT_TRUE(station.waitForText("Quit to Dos? [Y/N]")) << station.screen();
    station.keys({"n"});
    // The prompt must be gone before Alt-X is pressed again, or the next wait could be met by the
    // old prompt and the "y" sent too early.
    ASSERT_TRUE(
        WaitUntil([&] { return station.screen().find("Quit to Dos?") == std::string::npos; }));
    station.keys({"M-x"});
    ASSERT_TRUE(station.waitForText("Quit to Dos? [Y/N]"));
    station.keys({"y"});
    ASSERT_TRUE(station.waitForText("EXIT=0")) << station.screen();
    EXPECT_TRUE(station.waitForText("Thank you for using the KORVAN TNC Terminal!"));
    // Looked for after EXIT=0, when the program can print nothing more, so the absence is final.
    EXPECT_EQ(station.screen().find("Note : You can use the /NOCQ"), std::string::npos);

    // The exit sequence: "|A" selects stream A with the stream switch character, 0x03 is Ctrl-C,
    // and the ten end commands follow, each closed by a carriage return.
    std::string exitBytes = "\r\r\n|A\r\n\r\r\n\x03\r";
    for (int i = 1; i <= 10; ++i) exitBytes += "END " + std::to_string(i) + "\r";
    // Equality over the whole session also shows that the declined quit sent nothing to the TNC.
    EXPECT_EQ(station.received(), StandardPriming() + "mh\r" + exitBytes);
}

TEST_F(EndToEnd, FirstRunWritesTheSettingsAndDefinesTheCommands) {
    Station station("first");
    // No standard files are written here, so vektnc finds no settings and asks for them. The two
    // programs are started one by one because this run never gets as far as priming the TNC.
    station.startTnc();
    station.startTerminal();
    ASSERT_TRUE(station.waitForText("Press ENTER to continue"));
    station.keys({"Enter"});
    ASSERT_TRUE(station.waitForText("Enter Your Com Port :")) << station.screen();
    station.keys({"F1"});
    ASSERT_TRUE(station.waitForText("Enter Your Baud Rate :"));
    station.keys({"F4"});
    ASSERT_TRUE(station.waitForText("Automatic logging [Y/N]"));
    station.keys({"y"});
    ASSERT_TRUE(station.waitForText("Enter your callsign :"));
    station.keys({"-l", "kn6pe"});
    station.keys({"Enter"});
    ASSERT_TRUE(station.waitForText("StreamSw Char"));
    // Questions answered by a single key (function keys, Y/N, this character) move on at once,
    // while typed texts such as the callsign need Enter.
    station.keys({"-l", "|"});
    ASSERT_TRUE(station.waitForText("What kind of TNC"));
    station.keys({"F2"});
    ASSERT_TRUE(station.waitForText("your editor to use :"));
    station.keys({"-l", "nano"});
    station.keys({"Enter"});
    ASSERT_TRUE(station.waitForText("Screen Blanker Delay"));
    station.keys({"-l", "5"});
    station.keys({"Enter"});
    ASSERT_TRUE(station.waitForText("What callbook do you have"));
    station.keys({"F3"});
    ASSERT_TRUE(station.waitForText("Define Begin Auto Commands.")) << station.screen();
    // The answers in file order: F1 gave 1, F4 gave 9600, F2 gave KPC3 and F3 gave NONE, and the
    // typed callsign and editor are stored in capitals. No key above chose the two colours.
    EXPECT_EQ(station.readFile("VEKTNC.CFG"),
              "1\r\n9600\r\nKN6PE\r\n|"
              "\r\nLIGHTMAGENTA\r\nLIGHTCYAN\r\nKPC3\r\nNANO\r\n5\r\nY\r\nNONE\r\n");
    station.keys({"-l", "MONITOR ON"});
    // Ten commands are asked for: the first Enter closes MONITOR ON and the other nine leave their
    // entries empty. The end commands below are all left empty in the same way.
    for (int i = 0; i < 10; ++i) station.keys({"Enter"});
    ASSERT_TRUE(station.waitForText("Define End Auto Commands."));
    for (int i = 0; i < 10; ++i) station.keys({"Enter"});
    ASSERT_TRUE(station.waitForText("EXIT=0")) << station.screen();
    EXPECT_TRUE(station.waitForText("AUTOCMD.TNC has been saved."));
    EXPECT_TRUE(station.waitForText("Please rerun VEKTNC."));
    // The line ends on both sides make this a match of a whole line, not of a part of a longer
    // command.
    EXPECT_NE(station.readFile("Autocmd.Tnc").find("\r\nMONITOR ON\r\n"), std::string::npos);
    EXPECT_EQ(station.received(), "") << "nothing is sent before the port is opened";
}

TEST_F(EndToEnd, ConnectedStationIsNamedAndLoggedAutomatically) {
    Station station("connect");
    station.writeStandardFiles('Y');
    // One record of 21 bytes with two counted strings: length 3, "Ron" and zeros up to 10
    // characters, then length 4, "N0KN" and zeros up to 9. The zeros are added as std::string
    // because a plain literal would be cut at its first zero byte.
    const std::string ron =
        std::string("\x03Ron") + std::string(7, '\0') + "\x04N0KN" + std::string(5, '\0');
    station.writeFile("STATION.DAT", ron);
    ASSERT_TRUE(startPrimed(station, "/nocq"));
    ASSERT_TRUE(
        WaitUntil([&] { return station.screen().find("Packet Terminal") == std::string::npos; }));

    station.tncEvent("connect N0KN");
    ASSERT_TRUE(station.waitForText("*** CONNECTED to N0KN")) << station.screen();
    // Offset 55 is column 56: the name starts there and the callsign five cells on, in column 61.
    // The two attribute checks below read those cells, white (15) and yellow (14).
    ASSERT_TRUE(WaitUntil([&] { return station.row(3).substr(55, 10) == "Ron  N0KN "; }))
        << station.row(3);
    EXPECT_EQ(station.attr(56, 3), 15);
    EXPECT_EQ(station.attr(61, 3), 14);

    const std::string logName = TodaysLogName();
    // No key was pressed to open a log: the 'Y' in the settings did it on the connect report. The
    // 13 characters are four blanks and a name of nine, such as DEC22.LOG.
    EXPECT_EQ(station.row(3).substr(0, 13), "    " + logName);

    station.tncEvent("data N0KN \"Hello from Ron\\r\\n\"");
    ASSERT_TRUE(station.waitForText("Hello from Ron"));
    station.tncEvent("disconnect N0KN");
    ASSERT_TRUE(station.waitForText("*** DISCONNECTED"));
    // A row of 80 blanks means that the name, the callsign and the log's name have all gone. The
    // log is read after that.
    ASSERT_TRUE(WaitUntil([&] { return station.row(3) == std::string(80, ' '); }))
        << station.row(3);

    const std::string log = station.readFile(logName);
    const std::size_t opening = log.find("Opening VEKTNC Receive/Transmit Log for ");
    const std::size_t report = log.find("*** CONNECTED to N0KN\r");
    const std::size_t hello = log.find("Hello from Ron\r");
    const std::size_t closing = log.find("Closing VEKTNC Receive/Transmit Log for ");
    ASSERT_NE(opening, std::string::npos) << log;
    ASSERT_NE(report, std::string::npos) << log;
    ASSERT_NE(hello, std::string::npos) << log;
    ASSERT_NE(closing, std::string::npos) << log;
    EXPECT_LT(opening, report);
    EXPECT_LT(report, hello);
    EXPECT_LT(hello, closing);
    EXPECT_EQ(log.find("DISCONNECTED"), std::string::npos)
        << "the disconnect report closes the log first";
    // The first line end after the opening text closes that line. If three line ends in a row
    // start at the same offset, two empty lines follow directly; with just one, the triple would
    // be found further on or not at all.
    EXPECT_EQ(log.substr(opening).find("\r\n\r\n\r\n"), log.substr(opening).find("\r\n"))
        << "the opening line is followed by two empty lines";
}

TEST_F(EndToEnd, TerminationEndsInOrderAndRestoresTheTerminal) {
    Station station("term");
    station.writeStandardFiles();
    ASSERT_TRUE(startPrimed(station, "/nocq"));
    ASSERT_TRUE(
        WaitUntil([&] { return station.screen().find("Packet Terminal") == std::string::npos; }));
    station.keys({"M-l"});
    // Alt-L opens the log by hand. Its name on row 3 is awaited so that the signal meets a session
    // with an open log.
    ASSERT_TRUE(WaitUntil([&] { return station.row(3).find(".LOG") != std::string::npos; }));
    // Checked before the signal as well, so that the 0 afterwards proves a change back.
    EXPECT_EQ(station.paneFormat("#{alternate_on}"), "1");
    station.signalTerminal(SIGTERM);
    // A shell reports death by a signal as 128 plus its number: 128 + 15 for SIGTERM.
    ASSERT_TRUE(station.waitForText("EXIT=143")) << station.screen();
    EXPECT_EQ(station.paneFormat("#{alternate_on}"), "0") << "back on the shell's screen";
    EXPECT_EQ(station.paneFormat("#{cursor_flag}"), "1") << "the cursor is shown again";
    const std::string log = station.readFile(TodaysLogName());
    EXPECT_TRUE(log.starts_with("Opening VEKTNC Receive/Transmit Log for ")) << log;
    EXPECT_EQ(log.find("Closing"), std::string::npos) << "an end without a closing line";
}

// While the port is held its lock file names the program; every end removes it: the quit, and
// a termination signal.
TEST_F(EndToEnd, LockFileLivesWhileThePortIsHeld) {
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "Alt-X");
        // A fresh folder for each pass makes the count of one file exact. Declared before the
        // station, it is also removed after it.
        const TempFolder locks;
        Station station(bySignal ? "lockterm" : "lockquit");
        station.writeStandardFiles();
        ASSERT_TRUE(startReady(station, "VEKTNC_LOCK_DIR=" + locks.path()));
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(locks.path()))
            files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u);
        // The device is pts/N. The slash becomes an underscore, since it could not stand in a file
        // name.
        EXPECT_TRUE(files[0].filename().string().starts_with("LCK..pts_")) << files[0];
        const std::string text = ReadFile(files[0].string());
        ASSERT_EQ(text.size(), 11u) << "the PID in ten characters and a newline: " << text;
        // stoi skips the blanks that pad the number. The kernel's name for that process shows that
        // the file holds the PID of vektnc itself, not of the shell that started it.
        const std::string comm = ReadFile("/proc/" + std::to_string(std::stoi(text)) + "/comm");
        EXPECT_EQ(comm, "vektnc\n");
        if (bySignal) {
            station.signalTerminal(SIGTERM);
            ASSERT_TRUE(station.waitForText("EXIT=143")) << station.screen();
        } else {
            station.keys({"M-x"});
            ASSERT_TRUE(station.waitForText("Quit to Dos? [Y/N]"));
            station.keys({"y"});
            ASSERT_TRUE(station.waitForText("EXIT=0")) << station.screen();
        }
        EXPECT_TRUE(std::filesystem::is_empty(locks.path()));
    }
}

// A hang-up ends the program in order: the TNC gets the exit sequence (stream A, then the end
// commands) before the port is released.
TEST_F(EndToEnd, HangUpSendsTheExitSequence) {
    Station station("hup");
    station.writeStandardFiles();
    ASSERT_TRUE(startPrimed(station, "/nocq"));
    ASSERT_TRUE(
        WaitUntil([&] { return station.screen().find("Packet Terminal") == std::string::npos; }));
    station.signalTerminal(SIGHUP);
    // 128 + 1, the number of SIGHUP.
    ASSERT_TRUE(station.waitForText("EXIT=129")) << station.screen();
    std::string expected = "\r\r\n|A\r\n\r\r\n\x03\r";
    for (int i = 1; i <= 10; ++i) expected += "END " + std::to_string(i) + "\r";
    // Polled, since the simulated TNC may still be recording the last bytes when the pane already
    // shows the exit code.
    ASSERT_TRUE(WaitUntil([&] { return station.received().ends_with(expected); }))
        << station.received();
}

// The TNC holds transmission (XOFF, honoured with VEKTNC_FLOW=xonxoff) while the operator types
// more than the line holds: the program says so, goes on showing what the TNC prints, and ends
// within a second at SIGTERM, releasing the port.
TEST_F(EndToEnd, HeldTransmissionFreezesNothing) {
    Station station("hold");
    station.writeStandardFiles();
    ASSERT_TRUE(startPrimed(station, "/nocq", "VEKTNC_FLOW=xonxoff"));
    ASSERT_TRUE(
        WaitUntil([&] { return station.screen().find("Packet Terminal") == std::string::npos; }));
    station.tncEvent("xoff");
    // The simulator's record confirms the hold before typing starts; otherwise the first keys
    // could still go out on a free line.
    ASSERT_TRUE(WaitUntil([&] {
        return station.readFile("rec").find(" XOFF\n") != std::string::npos;
    })) << "the TNC did not hold";
    // 40,000 characters and no Enter among them.
    for (int i = 0; i < 40; ++i) station.keys({"-l", std::string(1000, 'k')});
    ASSERT_TRUE(station.waitForText("*** The TNC is holding transmission")) << station.screen();
    // No release was sent in between, so this text arrives while transmission is still held.
    station.tncEvent("send \"printed while held\\r\\n\"");
    ASSERT_TRUE(station.waitForText("printed while held")) << station.screen();

    const auto start = std::chrono::steady_clock::now();
    station.signalTerminal(SIGTERM);
    ASSERT_TRUE(station.waitForText("EXIT=143")) << station.screen();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    // The time runs until the exit code is seen in the pane, so it includes the polling. The bound
    // is scaled like the other waits.
    EXPECT_LT(ms, ScaledMs(1200)) << "the end took " << ms << " ms";
    const int line = ::open((station.dir() + "/tnc").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(line, 0);
    // The lock is tried through the link on a descriptor of the test's own. It is granted just
    // when no other open file holds one, and LOCK_NB makes a held lock fail at once instead of
    // hanging the test.
    EXPECT_EQ(::flock(line, LOCK_EX | LOCK_NB), 0) << "the port is released";
    ::close(line);
}

} // namespace vektnc
