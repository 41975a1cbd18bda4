// SPDX-License-Identifier: GPL-2.0-or-later
#include "options.h"

#include "common/tool_options.h"

#include <cerrno>
#include <cstdlib>

namespace vektnc::tncsim {

// Turns the command line into a SimOptions or one error message. ParseOptions() runs getopt_long
// over LongOptions, whose codes pick the case that fills a field, and hands numbers to
// readNumber() for the range check; the first mistake ends the parse. The help text repeats
// defaults that SimOptions sets, such as 4000 for --retry-ms, so a default changed there has to be
// changed here too. The raw string needs its HELP delimiter because the sign-on text contains a
// closing parenthesis followed by a quote, which would end a plain one.
const char* const HelpText = R"HELP(Usage: tncsim [options]

A simulated Kantronics KPC-3 (or KPC-2) TNC on a pseudo-terminal, for trying out and testing a
packet terminal without a radio. It prints the path of its line (e.g. /dev/pts/7) on the first
line of its output; open that path as the serial device (for VEKTNC: VEKTNC_COM1=/dev/pts/7).
When a terminal first opens the line the simulator signs on with
"TNC SIMULATOR (KPC-3 COMMANDS)" (with --kpc2: "TNC SIMULATOR (KPC-2 COMMANDS)") and "cmd:".

It answers as a KPC-3 does in command mode (MONITOR, ECHO, CMSG, CTEXT, BEACON, BTEXT, USERS,
RING, MRESP, MCOM, CSTAMP, XFLOW, STREAMSW, MYCALL, UNPROTO, MAXUSERS, CONVERSE or K, CONNECT,
DISCONNECT, MHEARD [L|S|C], NDHEARD [L], DISPLAY, abbreviated as the KPC-3 takes them) and in
converse mode, with streams switched by "|" and a letter A to J ("INVALID STREAM" for others).
In converse mode each CR sends the line; text without CR goes after a pause (PACTIME).
KPC-3: the personal mailbox is MYCALL-1 ("C MYCALL-1", then L, R n, K n, B); PBLIST, PBREAD
and PBKILL answer EH?. KPC-2 (--kpc2): the mailbox is at the prompt (PBLIST, PBREAD n,
PBKILL n), NDHEARD is abbreviated NDH ("NDH L"), and MYCALL-1 is an ordinary callsign.

Options:
  --link PATH      also make a symbolic link PATH to the line (removed at the end)
  --record FILE    write every byte the terminal sends to FILE, one line each:
                   milliseconds since the start (3 decimals), a space, the byte in decimal;
                   holds of the line come between as the time and XOFF, XON, CTS-LOW or
                   CTS-HIGH
  --script FILE    run the events in FILE (see below)
  --control FIFO   take events, one per line, from the FIFO while running (made if missing)
  --channel PATH   share a radio channel with every other simulator given the same UNIX
                   socket PATH: connects, converse text (any byte, 240 and 253 included),
                   beacons and unproto text reach the others
  --call CALL      the callsign of this TNC (MYCALL), default N0CALL
  --kpc2           answer as a KPC-2 (see above); default a KPC-3
  --baud N         pace the line at N baud both ways (10 bits a byte: 9600 gives 960 bytes
                   a second to the terminal, and takes no faster from it); default no pace
  --no-stations    no simulated stations (they beacon now and then, appear in MH and ND,
                   and N0KN, N0KN-1 and KB0NYK-2 take connects and echo what they are sent)
  --seed N         seed for the timing of the simulated stations (default 1)
  --retry-ms N     a connect nobody answers fails after N ms (default 4000)
  --pactime-ms N   converse text without CR is sent after N ms without typing (default 1000)
  -h, --help       this text
  -V, --version    the version
An option's value may also follow it after '=' (--baud=9600).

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
  beacon                         the TNC sends its BTEXT to BEACON now (on the channel)
  xoff                           the TNC sends XOFF (19) and stops reading the line: what the
                                 terminal sends backs up (16 to 20 KB fit in the line)
  xon                            the TNC sends XON (17) and reads the line again
  cts low                        the TNC drops CTS: it stops reading the line, sends nothing
  cts high                       the TNC raises CTS and reads the line again
  quit                           end the simulator
XOFF/XON and CTS are separate holds: the line is read while neither holds it. XOFF and XON
go out ahead of output that waits, each time they are given.
TEXT is a "quoted string" or, at the end of a line, the rest of the line; both take the
escapes \r \n \t \\ \" and \xHH.

Examples:
  tncsim --link /tmp/tnc --record /tmp/tnc.rec --baud 9600
  echo 'when "HELLO" send "*** Hello yourself\r\n"' > events; tncsim --script events
  tncsim --call N0AAA --channel /tmp/air &  tncsim --call N0BBB --channel /tmp/air
  tncsim --control /tmp/tnc.ctl &  echo 'connect W1AW' > /tmp/tnc.ctl
  echo 'when "BTEXT" xoff' > events; echo 'when "BTEXT" after 2000 xon' >> events
)HELP";

namespace {

// The long options without a short form.
enum Option : int {
    // The codes start above 255, the largest unsigned char value, so they cannot clash with the
    // characters getopt_long returns for short options and faults ('h', 'V', ':', '?'). The names
    // after it count up: Record is 257, NoStations 267.
    Link = 256,
    Record,
    Script,
    Control,
    Channel,
    Call,
    Baud,
    Seed,
    RetryMs,
    PactimeMs,
    Kpc2,
    NoStations,
};

// With a null flag pointer getopt_long returns the last column, so each code here needs its own
// case in ParseOptions(). required_argument guarantees that optarg is set when that case runs;
// no_argument refuses a value, as in --kpc2=1.
constexpr auto LongOptions = vektnc::tools::WithHelpAndVersion({
    {"link", required_argument, nullptr, Link},
    {"record", required_argument, nullptr, Record},
    {"script", required_argument, nullptr, Script},
    {"control", required_argument, nullptr, Control},
    {"channel", required_argument, nullptr, Channel},
    {"call", required_argument, nullptr, Call},
    {"baud", required_argument, nullptr, Baud},
    {"seed", required_argument, nullptr, Seed},
    {"retry-ms", required_argument, nullptr, RetryMs},
    {"pactime-ms", required_argument, nullptr, PactimeMs},
    {"kpc2", no_argument, nullptr, Kpc2},
    {"no-stations", no_argument, nullptr, NoStations},
});

// Reads a whole decimal number from 0 to max into target, or sets error and leaves target as it
// was. The cast at the end checks nothing, so max must fit the type of target: 4294967295 is the
// most that the 32-bit unsigned seed can hold.
template <typename Number>
bool readNumber(const char* name, const char* text, long long max, Number& target,
                std::string& error) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would make
    // a good number fail.
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    // An empty text needs its own test, since strtoll then returns 0 with end at the terminator,
    // just as for a good zero. With --baud=96x, end stops at the x and the number is refused;
    // 4000001 parses but exceeds max.
    if (*text == '\0' || *end != '\0' || parsed < 0 || parsed > max || errno != 0) {
        error = std::string("--") + name + " needs a number from 0 to " + std::to_string(max);
        return false;
    }
    target = static_cast<Number>(parsed);
    return true;
}

} // namespace

std::optional<SimOptions> ParseOptions(int argc, char** argv, std::string& error) {
    SimOptions options;
    // getopt_long keeps its place in argv in global variables, so a second parse in the same
    // process has to begin afresh.
    vektnc::tools::RestartOptions();
    for (;;) {
        int index = -1;
        const int c =
            getopt_long(argc, argv, vektnc::tools::ShortOptions, LongOptions.data(), &index);
        if (c == -1) break;
        // getopt_long sets index for long options only; after -h it is still -1 and there is no
        // table entry to name. The options with numbers have no short form, so readNumber() gets a
        // real name.
        const char* name = index >= 0 ? LongOptions[index].name : "";
        bool ok = true;
        switch (c) {
        // Help and version do not end the loop, so a later mistake still wins: --help --baud=x
        // gives the error, not the help text.
        case 'h': options.help = true; break;
        case 'V': options.version = true; break;
        case Kpc2: options.kpc2 = true; break;
        case NoStations: options.stations = false; break;
        case Link: options.link = optarg; break;
        case Record: options.record = optarg; break;
        case Script: options.script = optarg; break;
        case Control: options.control = optarg; break;
        case Channel: options.channel = optarg; break;
        case Call: options.call = optarg; break;
        case Baud: ok = readNumber(name, optarg, 4000000, options.baud, error); break;
        case Seed: ok = readNumber(name, optarg, 4294967295LL, options.seed, error); break;
        case RetryMs: ok = readNumber(name, optarg, 3600000, options.retryMs, error); break;
        case PactimeMs: ok = readNumber(name, optarg, 3600000, options.pactimeMs, error); break;
        // A missing value is reported as ':'. Unknown options, and values given to options that
        // take none, come as '?' and reach the default case.
        case ':': error = vektnc::tools::OptionFault(c, argv, ""); return std::nullopt;
        default:
            error = vektnc::tools::OptionFault(c, argv, "") + " (see --help)";
            return std::nullopt;
        }
        if (!ok) return std::nullopt;
    }
    // After the loop optind is the index of the first word that is neither an option nor an
    // option's value. The simulator takes none, so "tncsim foo" fails with foo named in the error.
    if (optind < argc) {
        error = "unexpected argument " + std::string(argv[optind]) + " (see --help)";
        return std::nullopt;
    }
    return options;
}

std::string VersionText() {
    return vektnc::tools::VersionText("tncsim");
}

} // namespace vektnc::tncsim
