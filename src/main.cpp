// SPDX-License-Identifier: GPL-2.0-or-later
// vektnc: the terminal on the user's terminal, the serial ports, the clock and the speaker of
// this machine.

#include "app/command_line.h"
#include "app/ports_listing.h"
#include "app/startup.h"
#include "history/scrollback_limit.h"
#include "platform/com_ports/linux_serial.h"
#include "platform/events/program_end.h"
#include "platform/events/signal_events.h"
#include "platform/probes/linux_system_probes.h"
#include "platform/process/poll_activity.h"
#include "platform/process/terminal_programs.h"
#include "platform/sound/alsa_speaker.h"
#include "platform/system/system_clock.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_session.h"
#include "qso_log/adif_export.h"
#include "state/context.h"
#include "text/terminal_escape.h"

#include <clocale>
#include <cstdio>
#include <unistd.h>

using namespace vektnc;

int main(int argc, char** argv) {
    const CommandLine options =
        ParseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
    switch (options.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(options.text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::Refuse:
        std::fputs(options.text.c_str(), stderr);
        return UsageExitCode;
    case CommandLine::Action::Adif: {
        // A file-size limit then fails the write (EFBIG), as a full disk does, rather than
        // ending the export in the middle of a record.
        const SignalWatch fileSizeLimit({SIGXFSZ}, SignalWatch::Disposition::Ignore);
        return WriteQsoLogAsAdif(options.text, STDOUT_FILENO, stderr);
    }
    case CommandLine::Action::Ports:
    case CommandLine::Action::Run: break;
    }
    // The ports file and VEKTNC_COMn count at every start: a fault in them is reported before
    // anything else.
    const std::string portsPath = PortsFilePath();
    const PortsFile ports = ReadPortsFile(portsPath);
    if (const auto fault = ports.error ? ports.error : EnvironmentDeviceFault()) {
        std::fprintf(stderr, "vektnc: %s\n", EscapedForTerminal(fault->text()).c_str());
        return ComPortExitCode;
    }
    LinuxSerialBackend serial(LinuxSerialOptions::fromEnvironment(ports.devices));
    if (options.action == CommandLine::Action::Ports) {
        std::fputs(ListPorts(serial, portsPath, ports.found).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Settings that cannot be used are refused before the terminal is taken.
    if (const std::optional<std::string> refusal = ScrollbackRefusal()) {
        std::fprintf(stderr, "vektnc: %s\n", refusal->c_str());
        return UsageExitCode;
    }
    std::setlocale(LC_CTYPE, "");
    const TerminalCaps caps = ReadTerminalCaps();
    TerminalSession session(caps, STDIN_FILENO, STDOUT_FILENO);
    if (!session.isTerminal()) {
        std::fprintf(stderr, "vektnc is a full-screen program: run it in a terminal.\n");
        return 1;
    }
    TerminalConsole console(session);
    SystemClock clock;
    TerminalKeyboard keyboard(STDIN_FILENO, clock, caps.escapeMs);
    keyboard.setCharset(caps.charset);
    const std::unique_ptr<Speaker> speaker = OpenSpeaker(clock);
    PollActivity activity(keyboard);
    activity.addWakeFd(serial.wakeFd());
    LinuxSystemProbes probes(*speaker);
    TerminalPrograms programs(console, session.outputFd());
    Context ctx(Platform{console, keyboard, clock, *speaker, activity, serial, probes, programs});
    RunVektnc(ctx, argc > 1 ? argv[1] : "");
}
