// SPDX-License-Identifier: GPL-2.0-or-later
// The file commands and the shell-outs of the real vektnc in tmux against the simulated TNC.

#include "end_to_end.h"
#include "temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vektnc {

namespace {
// Drives the program by keys sent through tmux and judges it by the screen, the bytes the
// simulated TNC received and the files left in the station's folder. The program runs on its own,
// so each step waits for a sign that the one before was taken; a key sent too early could reach
// the wrong prompt. Every test has its own station, started by startReady once its files are
// written.
bool statusShows(const Station& station, const std::string& text) {
    return WaitUntil([&] { return station.row(3).find(text) != std::string::npos; });
}
} // namespace

TEST_F(EndToEnd, AltSPicksAFileAndSendsIt) {
    Station station("send");
    station.writeStandardFiles();
    station.writeFile("hello.txt", "first line\r\nsecond line\r\n");
    ASSERT_TRUE(startReady(station));
    station.keys({"M-s"});
    ASSERT_TRUE(station.waitForText("Please select a textfile to send.")) << station.screen();
    // With -l tmux sends the text literally instead of looking for key names in it.
    station.keys({"-l", "hel"});
    // The picker shows the typed letters in upper case. Enter has to wait for them, or it could
    // take whatever entry was marked before.
    ASSERT_TRUE(WaitUntil([&] { return station.row(14).find(" HEL ") != std::string::npos; }))
        << station.screen();
    station.keys({"Enter"});
    ASSERT_TRUE(station.waitForText("Display to Screen? [Y/N]")) << station.screen();
    station.keys({"y"});
    ASSERT_TRUE(WaitUntil([&] {
        // The file arrives with its own line ends, followed by one more CR.
        return station.received().ends_with("first line\r\nsecond line\r\n\r");
    })) << station.received();
    // The y to the last question is what makes the sent lines appear on the screen too.
    EXPECT_TRUE(station.waitForText("second line")) << station.screen();
    EXPECT_EQ(station.screen().find("Please select"), std::string::npos);
}

TEST_F(EndToEnd, AltRCapturesReceivedAndTypedLines) {
    Station station("capture");
    station.writeStandardFiles();
    ASSERT_TRUE(startReady(station));
    station.keys({"M-r"});
    ASSERT_TRUE(station.waitForText("Receive Filename :")) << station.screen();
    station.keys({"-l", "cap.txt"});
    station.keys({"Enter"});
    // The name typed as cap.txt is shown, and later found on disk, in upper case.
    ASSERT_TRUE(statusShows(station, "CAP.TXT (n)")) << station.row(3);
    station.keys({"-l", "mycall"});
    station.keys({"Enter"});
    // The doubled backslashes pass \r and \n as text for the TNC script to turn into bytes. The
    // leading pair puts the words on a line of their own.
    station.tncEvent("send \"\\r\\nhello capture\\r\\n\"");
    ASSERT_TRUE(station.waitForText("hello capture"));
    station.keys({"M-r"});
    // The second Alt-R ends the capture. The file is read only after its name has left the status
    // line, when the capture is over.
    ASSERT_TRUE(WaitUntil([&] { return station.row(3).find("CAP.TXT") == std::string::npos; }));
    const std::string captured = station.readFile("CAP.TXT");
    EXPECT_NE(captured.find("mycall\r"), std::string::npos) << captured;
    EXPECT_NE(captured.find("\nhello capture\r"), std::string::npos) << captured;
}

TEST_F(EndToEnd, AltVPagesAFile) {
    Station station("view");
    station.writeStandardFiles();
    std::string text;
    // Thirty lines are more than one page of 23, so the pager has to stop once in between.
    for (int i = 1; i <= 30; ++i) text += "viewed line " + std::to_string(i) + "\r\n";
    station.writeFile("view.txt", text);
    ASSERT_TRUE(startReady(station));
    station.keys({"M-v"});
    ASSERT_TRUE(station.waitForText("Press <ESC> to Exit")) << station.screen();
    station.keys({"-l", "vi"});
    station.keys({"Enter"});
    ASSERT_TRUE(station.waitForText("<S>top, <ENTER> to continue. . .")) << station.screen();
    // The blank after the number is part of the comparison, which makes sure that the number ends
    // there.
    EXPECT_EQ(station.row(23).substr(0, 15), "viewed line 23 ");
    EXPECT_EQ(station.attr(1, 23), 11);
    station.keys({"Enter"});
    ASSERT_TRUE(WaitUntil([&] { return station.row(24).starts_with("<S>top"); }))
        << station.screen();
    EXPECT_EQ(station.row(23).substr(0, 15), "viewed line 30 ");
    station.keys({"Enter"});
    ASSERT_TRUE(WaitUntil([&] { return station.row(1).starts_with("ALT-X = Exit"); }))
        << station.screen();
    EXPECT_EQ(station.screen().find("viewed line"), std::string::npos);
}

TEST_F(EndToEnd, AltDRunsAShellAndShowsWhatWasReceivedMeanwhile) {
    Station station("shell");
    station.writeStandardFiles();
    // COMSPEC names the program that Alt-D runs, so the test gets a plain shell whatever the
    // user's own is.
    ASSERT_TRUE(startReady(station, "COMSPEC=/bin/sh"));
    station.keys({"M-d"});
    ASSERT_TRUE(station.waitForText("Type EXIT to return to VEK TNC Terminal")) << station.screen();
    // tmux reports 0 when the pane is on its main screen, so the terminal has left the alternate
    // one to the shell.
    EXPECT_EQ(station.paneFormat("#{alternate_on}"), "0") << "the shell has the main screen";
    station.keys({"-l", "echo ran > ran.txt"});
    station.keys({"Enter"});
    // The file proves that the shell is taking commands before the TNC starts to send.
    ASSERT_TRUE(WaitUntil([&] { return station.exists("ran.txt"); }));
    station.tncEvent("send \"\\r\\n" + std::string(500, 'Q') + "\\r\\n\"");
    // Nothing comes to say that the program has taken the bytes and drawn nothing: a while for
    // them to arrive, then the look.
    std::this_thread::sleep_for(Scaled(std::chrono::milliseconds(500)));
    EXPECT_EQ(station.screen().find("QQQ"), std::string::npos) << "nothing drawn over the shell";
    station.keys({"-l", "exit"});
    station.keys({"Enter"});
    ASSERT_TRUE(WaitUntil([&] { return station.row(1).starts_with("ALT-X = Exit"); }))
        << station.screen();
    ASSERT_TRUE(WaitUntil([&] {
        const std::string screen = station.screen();
        // 500 characters wrap over several rows of 80, so they are counted over the whole screen.
        // Exactly 500 means that none was lost or drawn twice while the shell ran.
        return std::count(screen.begin(), screen.end(), 'Q') == 500;
    })) << station.screen();
    EXPECT_EQ(station.paneFormat("#{alternate_on}"), "1");
}

TEST_F(EndToEnd, AltERunsTheEditorOnTheFileName) {
    Station station("editor");
    station.writeStandardFiles();
    std::string config = station.readFile("VEKTNC.CFG");
    // The editor is configured in upper case while the script below is named fakeedit, so the
    // start also has to find it by its lower-case name.
    config.replace(config.find("nano"), 4, "FAKEEDIT");
    station.writeFile("VEKTNC.CFG", config);
    const std::string bin = station.dir() + "/bin";
    std::filesystem::create_directory(bin);
    // The script writes the number of its arguments and then each one on its own line, into a file
    // beside itself. The stream is a temporary, closed at the end of this statement, so the script
    // is complete before it is run.
    std::ofstream(bin + "/fakeedit") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args\"\n";
    std::filesystem::permissions(bin + "/fakeedit", std::filesystem::perms::owner_all);
    station.writeFile("notes.txt", "x");
    // The script's folder comes first in PATH; the system folders stay for the shell and its
    // tools.
    ASSERT_TRUE(startReady(station, "PATH='" + bin + ":/usr/bin:/bin'"));
    station.keys({"M-e"});
    ASSERT_TRUE(station.waitForText("Edit Filename :")) << station.screen();
    // The blank tests the quoting: the name must reach the editor as one argument. No such file
    // exists, so it is passed in upper case as NEW NOTES.TXT.
    station.keys({"-l", "new notes.txt"});
    station.keys({"Enter"});
    // The editor's redirection makes the file before its printf fills it: wait for the words.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(bin + "/fakeedit.args") == "1\nNEW NOTES.TXT\n"; }))
        << ReadFile(bin + "/fakeedit.args");
    // The second Alt-E must wait until the editor has ended and the terminal has its screen back.
    ASSERT_TRUE(WaitUntil([&] { return station.row(1).starts_with("ALT-X = Exit"); }));

    station.keys({"M-e"});
    ASSERT_TRUE(station.waitForText("Edit Filename :"));
    // This time a file matches apart from case, and the editor gets the name as it is on disk,
    // notes.txt.
    station.keys({"-l", "NOTES.TXT"});
    station.keys({"Enter"});
    // The first run's words are still in this file, so the wait is for the new content and not
    // just for the file.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(bin + "/fakeedit.args") == "1\nnotes.txt\n"; }))
        << ReadFile(bin + "/fakeedit.args");
}

} // namespace vektnc
