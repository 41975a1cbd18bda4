#include "options.h"

#include <cstdlib>
#include <string_view>

namespace tncsim {

const char* const HelpText = R"HELP(Usage: tncsim [options]

A simulated Kantronics KPC-3 TNC on a pseudo-terminal, for trying out and testing a packet
terminal without a radio. It prints the path of its line (e.g. /dev/pts/7) on the first line
of its output; open that path as the serial device (for VEKTNC: VEKTNC_COM1=/dev/pts/7). When
a terminal first opens the line the simulator signs on with "TNC SIMULATOR (KPC-3 COMMANDS)"
and the "cmd:" prompt.

It answers as a KPC-3 does in command mode (MONITOR, ECHO, CMSG, CTEXT, BEACON, BTEXT, USERS,
RING, MRESP, MCOM, CSTAMP, XFLOW, STREAMSW, MYCALL, UNPROTO, MAXUSERS, CONVERSE or K, CONNECT,
DISCONNECT, MHEARD [L|S|C], NDHEARD, DISPLAY, PBLIST, PBREAD n, PBKILL n, abbreviated as the
KPC-3 takes them) and in converse mode, with streams switched by "|" and a letter. The
personal mailbox is MYCALL-1.

Options:
  --link PATH      also make a symbolic link PATH to the line (removed at the end)
  --record FILE    write every byte the terminal sends to FILE, one line each:
                   milliseconds since the start (3 decimals), a space, the byte in decimal
  --script FILE    run the events in FILE (see below)
  --control FIFO   take events, one per line, from the FIFO while running (made if missing)
  --channel PATH   share a radio channel with every other simulator given the same UNIX
                   socket PATH: connects, converse text (any byte, 240 and 253 included),
                   beacons and unproto text reach the others
  --call CALL      the callsign of this TNC (MYCALL), default N0CALL
  --no-stations    no simulated stations (they beacon now and then, appear in MH and ND,
                   and N0KN and KB0NYK-2 take connects and echo what they are sent)
  --seed N         seed for the timing of the simulated stations (default 1)
  --retry-ms N     a connect nobody answers fails after N ms (default 4000)
  --help           this text

Events (script file or FIFO), one per line; empty lines and lines starting with # are skipped:
  [after MS] ACTION              MS milliseconds after the line was read (a script is read
                                 at the start)
  when TEXT [after MS] ACTION    each time the terminal has sent TEXT (MS later)
Actions:
  send TEXT                      bytes to the terminal, as if the TNC printed them
  connect CALL [via DIGI,DIGI]   CALL connects to this TNC (RING, "*** CONNECTED to CALL")
  disconnect CALL                CALL ends its connection ("*** DISCONNECTED")
  data CALL TEXT                 CALL sends TEXT over its connection
  heard CALL[>TO][,DIGI,...] TEXT   a packet from CALL is heard (monitor, MH; ND for TO NODES)
  quit                           end the simulator
TEXT is a "quoted string" or, at the end of a line, the rest of the line; both take the
escapes \r \n \t \\ \" and \xHH.

Examples:
  tncsim --link /tmp/tnc --record /tmp/tnc.rec
  echo 'when "HELLO" send "*** Hello yourself\r\n"' > events; tncsim --script events
  tncsim --call N0AAA --channel /tmp/air &  tncsim --call N0BBB --channel /tmp/air
  tncsim --control /tmp/tnc.ctl &  echo 'connect W1AW' > /tmp/tnc.ctl
)HELP";

std::optional<SimOptions> ParseOptions(int argc, char** argv, std::string& error) {
    SimOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const auto value = [&]() -> const char* {
            if (i + 1 < argc) return argv[++i];
            error = std::string(option) + " needs a value";
            return nullptr;
        };
        const auto number = [&](auto& target) {
            const char* text = value();
            if (text == nullptr) return false;
            char* end = nullptr;
            const long parsed = std::strtol(text, &end, 10);
            if (*text == '\0' || *end != '\0' || parsed < 0) {
                error = std::string(option) + " needs a number";
                return false;
            }
            target = static_cast<std::remove_reference_t<decltype(target)>>(parsed);
            return true;
        };
        const auto text = [&](std::string& target) {
            const char* given = value();
            if (given != nullptr) target = given;
            return given != nullptr;
        };
        bool ok = true;
        if (option == "--help" || option == "-h")
            options.help = true;
        else if (option == "--no-stations")
            options.stations = false;
        else if (option == "--link")
            ok = text(options.link);
        else if (option == "--record")
            ok = text(options.record);
        else if (option == "--script")
            ok = text(options.script);
        else if (option == "--control")
            ok = text(options.control);
        else if (option == "--channel")
            ok = text(options.channel);
        else if (option == "--call")
            ok = text(options.call);
        else if (option == "--seed")
            ok = number(options.seed);
        else if (option == "--retry-ms")
            ok = number(options.retryMs);
        else {
            error = "unknown option " + std::string(option) + " (see --help)";
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    return options;
}

} // namespace tncsim
