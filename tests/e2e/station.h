// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A station for the end-to-end tests: a station folder, the simulated TNC on a pseudo-terminal
// with a symbolic link in that folder, and the real vektnc running in a tmux pane against it.

#include "child_process.h"
#include "temp_folder.h"
#include "test_time.h"
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vektnc {

class Station {
public:
    // `eventBoundMs`: the bound of every wait for the station's screen (before the scale).
    explicit Station(const std::string& name, int eventBoundMs = EventBoundMs);
    ~Station();

    const std::string& dir() const { return folder_.path(); }
    void writeFile(const std::string& name, const std::string& bytes) const;
    std::string readFile(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The usual settings (COM 1, 9600, the callsign and auto-logging as given) and command lists.
    void writeStandardFiles(char autoLogging = 'N', const std::string& callsign = "N0CALL") const;

    // Starts the simulated TNC (with a script of events, if given, and further options such as
    // "--kpc2" or "--channel") and then vektnc in a pane of 80 x 25; the pane shows "EXIT=<code>"
    // after the program has ended. `environment` holds further NAME=value words for vektnc
    // (or a program that runs it, such as setpriv).
    void startTnc(const std::string& script = "", const std::vector<std::string>& options = {});
    void startTerminal(const std::string& option = "", const std::string& device = "",
                       const std::string& environment = "");
    // Starts vektnc (with the standard TNC) as a job of a shell with job control, as from the
    // user's shell: stopped, the shell takes the terminal and notes the stop (stops() counts
    // them); continueAsJob() continues it in the foreground, as `fg` does.
    void startTerminalAsJob(const std::string& option = "", const std::string& environment = "");
    void continueAsJob() const;
    int stops() const;
    // Sends an event to the simulated TNC (see tncsim --help).
    void tncEvent(const std::string& line) const;

    // A row of the pane (1-based) as code page 437 text, and the PC attribute of a cell.
    std::string row(int number) const;
    int attr(int column, int row) const;
    std::string screen() const;
    bool waitForText(const std::string& text) const;
    void keys(const std::vector<std::string>& keys) const { pane_->sendKeys(keys); }
    // Sends a signal to the running vektnc (the child of the pane's shell).
    void signalTerminal(int signal) const;
    // The running vektnc is stopped.
    bool terminalStopped() const;
    // The modes of the pane's terminal (as `stty -g` gives them), and set from such a text, as
    // a shell does; bytes written to the pane's terminal, as a program there writes them.
    std::string paneModes() const;
    void setPaneModes(const std::string& modes) const;
    void writeToPane(const std::string& bytes) const;
    // The modes the pane's terminal had before vektnc started.
    std::string modesBefore() const;
    // After vektnc has ended: the pane's terminal has the modes it had before the start.
    ::testing::AssertionResult terminalModesRestored() const;
    std::string paneFormat(const std::string& format) const { return pane_->display(format); }
    // Every byte the terminal sent to the TNC, in order.
    std::string received() const;

private:
    void start(const std::string& option, const std::string& device, const std::string& environment,
               bool asJob);
    std::string name_;
    int eventBoundMs_;
    TempFolder folder_{"vektnc-station"};
    ChildProgram tnc_;
    std::unique_ptr<TmuxPane> pane_;
};

// The standard begin commands: "ECHO OFF", then "BEGIN 2" ... "BEGIN 10" (the end commands are
// "END 1" ... "END 10").
std::vector<std::string> BeginCommands();
// What the terminal sends when it starts with the standard files.
std::string StandardPriming();

// The log file the terminal opens today (DEC22.LOG).
std::string TodaysLogName();

} // namespace vektnc
