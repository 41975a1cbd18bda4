// SPDX-License-Identifier: GPL-2.0-or-later
// Remote mode's input: any bytes from connected stations, then Esc. Oracle: what goes to the
// TNC after the mode's own start is only the four replies ("/HELP", "/INFO", "/VER", "/PAGE"),
// the greeting of a connect report and the closing CR, one reply for each command or report at
// each position of each line, in that order; nothing of the input itself ever goes out.
//
// Input: the first byte tells whether a station is connected already; the rest is received.

#include "app/main_loop.h"
#include "fuzz_check.h"
#include "fuzz_terminal.h"
#include "platform/terminal/keys.h"
#include "remote_mode/remote_mode.h"
#include "screen/windows.h"
#include "text/text_case.h"

using namespace vektnc;

namespace {

enum class Reply { Greeting, Help, Info, Version, Page };

// The replies the lines call for: at every position of a line (upper-cased), a connect report
// greets, and each command at its start is answered.
std::vector<Reply> repliesFor(std::string_view received) {
    std::vector<Reply> replies;
    std::string line;
    const auto scan = [&] {
        const std::string upper = UpperCase(line);
        for (std::size_t p = 0; p < upper.size(); ++p) {
            const std::string_view at = std::string_view(upper).substr(p);
            if (at.substr(0, 25).starts_with("*** CONNECTED")) replies.push_back(Reply::Greeting);
            if (at.starts_with("/HELP")) replies.push_back(Reply::Help);
            if (at.starts_with("/INFO")) replies.push_back(Reply::Info);
            if (at.starts_with("/VER")) replies.push_back(Reply::Version);
            if (at.starts_with("/PAGE")) replies.push_back(Reply::Page);
        }
    };
    for (const char c : received) {
        if (c == '\0') continue; // a received 0 is dropped, as the main loop drops it
        if (line.size() < 255) line.push_back(c);
        if (c == '\r') {
            scan();
            line.clear();
        }
    }
    return replies;
}

// "Hello " and a station name of at most 10 characters, then `rest`.
std::size_t helloLength(std::string_view wire, std::string_view rest) {
    if (!wire.starts_with("Hello ")) return 0;
    for (std::size_t name = 0; name <= 10 && 6 + name < wire.size(); ++name) {
        if (wire[6 + name] == '\r') return 0;
        if (wire.substr(6 + name).starts_with(rest)) return 6 + name + rest.size();
    }
    return 0;
}

// The reply at the start of `wire` and its length; none when the wire holds anything else.
std::optional<std::pair<Reply, std::size_t>> replyAt(std::string_view wire, const Context& ctx) {
    const std::string call = ctx.config.OwnCallsign.str();
    const std::string version = "Verson Information\r==================\r\r" + call +
                                " Station Using The KORVAN TNC Packet Terminal " +
                                ctx.state.versionText.str() + "\rCompiled on " +
                                ctx.state.buildDateText.str() + "\r\r";
    const std::string info = "Information\r===========\rThis station is using the KORVAN TNC "
                             "Packet Terminal\r\r";
    const std::string paging = "\r\nVEKTNC => Paging \r\n";
    const std::string unanswered = "\rVEKTNC => Sorry, " + call + " did not answer your page.\r\n";
    const std::string help = ",\r\rYour commands available . . .\r\r"
                             "   /HELP                This Help Screen\r"
                             "   /INFO                Station Information\r"
                             "   /VER                 Information about this version of VEKTNC\r"
                             "   /PAGE                Page the system operator.\r\r";
    if (const std::size_t n = helloLength(wire, ", Welcome to the VEKTNC Remote Mode\r"))
        return std::pair{Reply::Greeting, n};
    if (const std::size_t n = helloLength(wire, help)) return std::pair{Reply::Help, n};
    if (wire.starts_with(info)) return std::pair{Reply::Info, info.size()};
    if (wire.starts_with(version)) return std::pair{Reply::Version, version.size()};
    if (wire.starts_with(paging + unanswered)) {
        return std::pair{Reply::Page, paging.size() + unanswered.size()};
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::EnterEmptyScratchDirectory();
    fuzz::FuzzTerminal t;
    t.ctx.config.OwnCallsign = "N0CALL";
    t.ctx.state.quiet = true;
    t.ctx.state.connection.connected = data[0] & 1;
    const std::string_view received = fuzz::BytesOf(data + 1, size - 1);
    t.serial.receiveAt(0, received);
    // Esc long after the last byte (and any page's ringing) has been dealt with.
    t.keys.at(1'000'000'000).press(Key::Esc);
    bool ended = true;
    try {
        RemoteMode(t.ctx,
                   {[&] { ReadTimeOfDay(t.ctx); }, [&] { t.ctx.waitForActivity(2'000'000'000); }});
    } catch (const KeyScriptExhausted&) {
        ended = false;
    }

    std::string start = std::string("\x03\r") + "MONITOR OFF\rUSERS 1\rRING OFF\r";
    if (data[0] & 1) start += "CONV\r";
    const std::string wire = t.serial.sentBytes();
    FUZZ_CHECK(wire.starts_with(start), "remote mode starts otherwise", fuzz::Escaped(wire));
    std::vector<Reply> expected = repliesFor(received);
    if (data[0] & 1) expected.insert(expected.begin(), Reply::Greeting);

    std::string_view rest = std::string_view(wire).substr(start.size());
    std::vector<Reply> replies;
    while (!rest.empty() && !(ended && rest == "\r")) {
        const auto reply = replyAt(rest, t.ctx);
        FUZZ_CHECK(reply.has_value(), "something other than a reply goes to the TNC",
                   "input: " + fuzz::Escaped(received) + "\nat: " + fuzz::Escaped(rest));
        replies.push_back(reply->first);
        rest.remove_prefix(reply->second);
    }
    FUZZ_CHECK(!ended || rest == "\r", "remote mode does not end with its CR", fuzz::Escaped(wire));
    FUZZ_CHECK(replies == expected, "the replies are not one for each command and report",
               "input: " + fuzz::Escaped(received) + "\nwire: " + fuzz::Escaped(wire));
    return 0;
}
