// SPDX-License-Identifier: GPL-2.0-or-later
#include "station.h"

#include "child_process.h"
#include "dos_lines.h"

#include "platform/terminal/cp437.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vektnc {

// Runs one terminal session for a test: the simulated TNC as a child process and the real program
// in a tmux pane, meeting in the station's directory. A test writes the files first, then starts
// the TNC and then the terminal, whose default device is the simulator's link. The shell line
// built in start() leaves terminal modes and stops in files beside the directory, and other
// methods read them back. What the TNC received comes from its record file, and what the user sees
// from captures of the pane. One list of begin commands feeds both the command file and the
// expected priming, so the two can't drift apart.
std::vector<std::string> BeginCommands() {
    // The TNC's own echo off, as a station's command list has it: the terminal echoes itself.
    std::vector<std::string> commands{"ECHO OFF"};
    for (int i = 2; i <= 10; ++i) commands.push_back("BEGIN " + std::to_string(i));
    return commands;
}

std::string TodaysLogName() {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // Fixed English names, whatever the locale. March 5 gives "MAR05.LOG", nine characters and the
    // NUL, well within the 16.
    constexpr const char* Months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d.LOG", Months[today.tm_mon], today.tm_mday);
    return name;
}

// The bytes expected from the terminal at its start: Ctrl-C and CR, the ten begin commands with a
// CR after each, then CSTAMP OFF, which is not in the command file.
std::string StandardPriming() {
    std::string bytes = "\x03\r";
    for (const std::string& command : BeginCommands()) bytes += command + "\r";
    return bytes + "CSTAMP OFF\r";
}

Station::Station(const std::string& name, int eventBoundMs)
    : name_(name), eventBoundMs_(eventBoundMs) {}

Station::~Station() {
    // The terminal first (the pane waits for it), while the simulator still takes its end.
    pane_.reset();
    tnc_.end(SIGTERM);
    // With an error code, remove() doesn't throw out of the destructor, and a file that was never
    // made, such as .fg without a job, is no matter.
    std::error_code ignored;
    for (const char* name : {".stty-before", ".stty-after", ".fg", ".stops"})
        std::filesystem::remove(dir() + name, ignored);
}

void Station::writeFile(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before a program is started on it.
    std::ofstream(dir() + "/" + name, std::ios::binary) << bytes;
}

std::string Station::readFile(const std::string& name) const {
    return ReadFile(dir() + "/" + name);
}

bool Station::exists(const std::string& name) const {
    return std::filesystem::exists(dir() + "/" + name);
}

void Station::writeStandardFiles(char autoLogging, const std::string& callsign) const {
    // The lines are told apart by position: the second is the speed, the third the callsign, the
    // tenth the automatic logging.
    writeFile("VEKTNC.CFG", DosLines({"1", "9600", callsign, "|", "LIGHTMAGENTA", "LIGHTCYAN",
                                      "KPC3", "nano", "10", std::string(1, autoLogging), "NONE"}));
    // The marker lines part the commands sent at the start from those sent at the exit.
    std::vector<std::string> lines{"marker"};
    for (const std::string& command : BeginCommands()) lines.push_back(command);
    lines.push_back("marker");
    for (int i = 1; i <= 10; ++i) lines.push_back("END " + std::to_string(i));
    writeFile("Autocmd.Tnc", DosLines(lines));
}

void Station::startTnc(const std::string& script, const std::vector<std::string>& options) {
    std::vector<std::string> args{TNCSIM_PROGRAM, "--link",    dir() + "/tnc", "--record",
                                  dir() + "/rec", "--control", dir() + "/ctl", "--no-stations"};
    args.insert(args.end(), options.begin(), options.end());
    if (!script.empty()) {
        writeFile("events", script);
        args.insert(args.end(), {"--script", dir() + "/events"});
    }
    tnc_ = ChildProgram(ProgramStart(std::move(args)).toNull(STDOUT_FILENO));
    // Both must exist before going on: the terminal opens the link, and tncEvent() would make a
    // plain file of a missing ctl. A failure is recorded but does not end the test here.
    if (!tnc_.awaitReady([&] { return exists("tnc") && exists("ctl"); }))
        ADD_FAILURE() << "the simulated TNC did not start";
}

void Station::startTerminal(const std::string& option, const std::string& device,
                            const std::string& environment) {
    start(option, device, environment, false);
}

void Station::startTerminalAsJob(const std::string& option, const std::string& environment) {
    // Made before the shell starts, since its read from .fg would fail on a missing file.
    mkfifo((dir() + ".fg").c_str(), 0600);
    start(option, "", environment, true);
}

// The environment text stands right before the program's name, so it can hold assignments or a
// wrapping command such as prlimit with its options. The exit status is saved at once, as the next
// command would overwrite it; for a job, the status of fg replaces the one from the stop.
void Station::start(const std::string& option, const std::string& device,
                    const std::string& environment, bool asJob) {
    // The user's own ports file (in XDG_CONFIG_HOME) is none of the test's business.
    const std::string run = "XDG_CONFIG_HOME='" + dir() + "/.no-config' VEKTNC_COM1='" +
                            (device.empty() ? dir() + "/tnc" : device) + "' " + environment +
                            " " VEKTNC_PROGRAM " " + option + "; code=$?; ";
    // As a job, the terminal is a job of a shell with job control: stopped, it is noted in
    // .stops, and continued in the foreground (fg) for each line written to .fg.
    const std::string continueJob = "while [ -n \"$(jobs -s)\" ]; do echo stopped >> '" + dir() +
                                    ".stops'; read -r line < '" + dir() +
                                    ".fg'; fg > /dev/null; code=$?; done; ";
    // The modes are saved before the program can change them and again after its end. The closing
    // sleep keeps the pane open, so that its last screen can still be read.
    const std::string command = std::string(asJob ? "set -m; " : "") + "stty -g > '" + dir() +
                                ".stty-before'; cd '" + dir() + "' || exit; " + run +
                                (asJob ? continueJob : "") + "echo EXIT=$code; stty -g > '" +
                                dir() + ".stty-after'; sleep 600";
    pane_ = std::make_unique<TmuxPane>(name_, 80, 25, command);
}

void Station::continueAsJob() const {
    // Opening a FIFO for writing waits for a reader, and the shell reads it only while it has a
    // stopped job. Call this after the stop has been noted.
    std::ofstream(dir() + ".fg") << "fg\n";
}

int Station::stops() const {
    const std::string noted = ReadFile(dir() + ".stops");
    // One line is one stop seen by the shell. A job that is continued in the background and stops
    // again adds none, because the shell is still waiting on .fg.
    return static_cast<int>(std::count(noted.begin(), noted.end(), '\n'));
}

void Station::tncEvent(const std::string& line) const {
    std::ofstream(dir() + "/ctl") << line << "\n";
}

std::string Station::screen() const {
    std::string text;
    for (int r = 1; r <= 25; ++r) text += row(r) + "\n";
    return text;
}

// Rows count from 1, and a number outside the screen gives an empty string. The pane is captured
// afresh at each call, so polling sees changes. Glyphs become CP437 bytes, é for instance \x82,
// and one without a CP437 code becomes '?'.
std::string Station::row(int number) const {
    const PaneRows rows = ParseCapture(pane_->capture());
    std::string text;
    if (number < 1 || number > static_cast<int>(rows.size())) return text;
    for (const PaneCell& cell : rows[static_cast<std::size_t>(number - 1)]) {
        text.push_back(static_cast<char>(Cp437::FromUnicode(cell.glyph).value_or('?')));
    }
    return text;
}

int Station::attr(int column, int row) const {
    const PaneRows rows = ParseCapture(pane_->capture());
    // Unlike row(), a position outside the capture throws, through at().
    return rows.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1)).attr;
}

bool Station::waitForText(const std::string& text) const {
    return WaitUntil([&] { return screen().find(text) != std::string::npos; }, eventBoundMs_);
}

std::string Station::received() const {
    // Lines of "ms byte"; the simulator's hold changes ("ms XOFF", ...) carry no byte.
    std::istringstream lines(readFile("rec"));
    std::string bytes;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        double ms = 0;
        int byte = 0;
        // "12.5 65" adds an 'A', while "12.5 XOFF" fails to read as a number and is passed over.
        // The record is read from its start each time, so an earlier size() serves as an offset
        // for what came later.
        if (fields >> ms >> byte) bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

void Station::signalTerminal(int signal) const {
    // The signal goes to the children of the pane's shell and not to the shell, which must live on
    // to print EXIT= and save the modes.
    for (const ForeignProcess& process : ChildrenOf(pane_->panePid())) kill(process.pid, signal);
}

bool Station::terminalStopped() const {
    const std::vector<ForeignProcess> children = ChildrenOf(pane_->panePid());
    return !children.empty() && children.front().stopped();
}

namespace {
// What `stty` says of, or does to, a terminal.
std::string stty(const std::string& terminal, const std::string& argument) {
    OutputPipe out;
    ChildProgram program(ProgramStart({"stty", "-F", terminal, argument})
                             .toNull(STDIN_FILENO)
                             .toPipe(STDOUT_FILENO, out));
    // Read to the end before asking for the exit code: a program writing to a full pipe waits for
    // its reader.
    std::string text = out.readToEnd();
    EXPECT_EQ(program.exitCode(), 0) << "stty -F " << terminal << " " << argument;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}
} // namespace

std::string Station::paneModes() const {
    // The -g form is one that stty takes back as an argument, so the result can be handed to
    // setPaneModes().
    return stty(pane_->display("#{pane_tty}"), "-g");
}

void Station::setPaneModes(const std::string& modes) const {
    stty(pane_->display("#{pane_tty}"), modes);
}

void Station::writeToPane(const std::string& bytes) const {
    const std::string terminal = pane_->display("#{pane_tty}");
    // Written to the terminal device itself, the bytes reach tmux like output of a program in the
    // pane, escape sequences included. O_NOCTTY keeps it from becoming the test's controlling
    // terminal.
    const int fd = open(terminal.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0) << terminal;
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

std::string Station::modesBefore() const {
    std::string modes = ReadFile(dir() + ".stty-before");
    while (!modes.empty() && modes.back() == '\n') modes.pop_back();
    // Trimmed like the output of stty(), so that it can be compared with paneModes().
    return modes;
}

::testing::AssertionResult Station::terminalModesRestored() const {
    const std::string after = dir() + ".stty-after";
    // Waits for content and not for the file alone, because the shell's redirection creates it
    // empty before stty writes.
    if (!WaitUntil([&] { return !ReadFile(after).empty(); }))
        return ::testing::AssertionFailure() << "the shell did not go on after vektnc";
    const std::string before = ReadFile(dir() + ".stty-before");
    if (ReadFile(after) != before)
        return ::testing::AssertionFailure()
               << "terminal modes before: " << before << "after: " << ReadFile(after);
    return ::testing::AssertionSuccess();
}

} // namespace vektnc
