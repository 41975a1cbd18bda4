// SPDX-License-Identifier: GPL-2.0-or-later
// far_station: a station at the far end of the air for the software-modem tests and the demo,
// an AGW client of its own modem. It registers its callsign and takes connects; with --echo it
// answers as the simulator's N0KN-1 does (a greeting, every frame sent back after "CALL heard: ",
// BYE ends); with --beacon SECONDS TEXT it sends TEXT to BEACON that often; every connected
// byte it receives goes to --record, every AGW frame it gets as a line to --events. It serves
// until it is ended or told "quit". Lines on standard input steer it:
//   connect CALL [VIA D1,D2]   disconnect   send TEXT   beacon TO TEXT   quit
// (in TEXT, \r, \n, \\ and \xHH stand for their bytes).

#include "agw_client.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace vektnc;

namespace {

// Serves two inputs from one poll loop on one thread: command lines and the modem's AGW frames,
// both of which lead to frames sent through the same client. Each pass of run() first sends what
// is due by time, then logs and handles arrived frames, then runs the complete command lines. Both
// sides share one peer callsign, set by a connect from either end and used for data, disconnects
// and queue questions, so a newer connect replaces the older peer. start() must succeed before
// run() is called.
struct Options {
    int agwPort = 0;
    std::string call, record, events;
    bool echo = false;
    int beaconEvery = 0; // seconds; 0: no beacon
    std::string beaconText;
};

// Works in one pass, so a byte that came from an escape is not read as the start of another. A
// backslash before any other character gives that character, and one at the very end stays.
std::string unescaped(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'r')
            bytes += '\r';
        else if (c == 'n')
            bytes += '\n';
        else if (c == 'x' && i + 2 < text.size()) {
            // Two characters are sure to follow the x here. `\x4` at the end of the text takes the
            // last branch instead and gives `x4`.
            bytes += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else
            bytes += c;
    }
    return bytes;
}

// Keeps a frame on one line of the events file: `73!` and a CR become `73!\x0D`. The backslash is
// written as `\x5C`, so data cannot be mistaken for an escape.
std::string escaped(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text;
}

class FarStation {
public:
    // options_ is declared before the files and so is filled first; they open from it because the
    // parameter has been moved from. Both append to what is already there.
    explicit FarStation(Options options)
        : options_(std::move(options)), record_(options_.record, std::ios::binary | std::ios::app),
          events_(options_.events, std::ios::app) {}

    // True means the registration was sent, not answered. The answer arrives in run() as an X
    // frame, and its line in the events file is what the tests wait for.
    bool start() {
        if (!agw_.connect(options_.agwPort)) return false;
        agw_.send('X', options_.call, "");
        return true;
    }

    // Until "quit" or the modem goes.
    int run() {
        std::string input;
        bool watchInput = true;
        for (;;) {
            // poll skips an entry whose descriptor is -1; without that, an ended standard input
            // would wake the loop without pause.
            pollfd watch[2] = {{watchInput ? STDIN_FILENO : -1, POLLIN, 0}, {agw_.fd(), POLLIN, 0}};
            if (::poll(watch, 2, askAgain_ ? 300 : 1000) < 0) continue;
            beaconIfDue();
            // Clearing the flag here means one question per answer: handle() sets it again if the
            // modem still holds data.
            if (std::exchange(askAgain_, false)) agw_.send('Y', options_.call, peer_);
            // One wake-up can bring several frames, so they are taken until none is left. The
            // connection is checked afterwards, so that frames from before the modem went are
            // still handled.
            if (watch[1].revents) {
                while (const std::optional<ReceivedAgwFrame> frame = agw_.next(0)) handle(*frame);
                if (!agw_.connected()) {
                    note("modem gone");
                    return 1;
                }
            }
            if (watch[0].revents) {
                char bytes[4096];
                const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
                if (n <= 0) {
                    // No more commands: it serves on until it is ended.
                    watchInput = false;
                    continue;
                }
                input.append(bytes, static_cast<std::size_t>(n));
                // What follows the last newline stays in `input`, so a command split over two
                // reads runs once, whole.
                for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                    const std::string line = input.substr(0, end);
                    input.erase(0, end + 1);
                    if (!command(line)) return 0;
                }
            }
        }
    }

private:
    void beaconIfDue() {
        if (options_.beaconEvery <= 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now < nextBeacon_) return;
        agw_.send('M', options_.call, "BEACON", options_.beaconText, 0xF0);
        // Counted from now and not from the missed time, so a delay does not bring a burst of
        // beacons.
        nextBeacon_ = now + std::chrono::seconds(options_.beaconEvery);
    }

    // std::endl flushes, so a test polling the file sees the line at once.
    void note(const std::string& line) { events_ << line << std::endl; }

    void handle(const ReceivedAgwFrame& frame) {
        note(std::string(1, frame.kind) + " " + frame.from + ">" + frame.to + " " +
             escaped(frame.data));
        switch (frame.kind) {
        case 'C':
            peer_ = frame.from;
            if (options_.echo)
                sendData("Welcome to " + options_.call +
                         ". Anything you send comes back. BYE ends.\r");
            break;
        case 'D': {
            // Flushed before any answer goes out: whoever has seen the answer finds these bytes in
            // the file.
            record_ << frame.data << std::flush;
            if (!options_.echo) break;
            std::string text = frame.data;
            while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
            // Only this copy is trimmed and upper-cased, so `bye` with CR LF ends the link too,
            // while the echo below returns the data as it came.
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (text == "BYE") {
                // Ended once the modem has it all sent: it drops what it holds at the end.
                sendData("73!\r");
                endWhenSent_ = true;
                agw_.send('Y', options_.call, peer_);
            } else {
                sendData(options_.call + " heard: " + frame.data);
            }
            break;
        }
        case 'd':
            peer_.clear();
            // A late Y answer must not send a second disconnect, now that there is no peer.
            endWhenSent_ = false;
            break;
        case 'Y':
            if (!endWhenSent_) break;
            // The answer is a four-byte count of what is still to be sent; testing for zero needs
            // no byte order.
            if (frame.data.size() == 4 && frame.data == std::string(4, '\0')) {
                agw_.send('d', options_.call, peer_);
                endWhenSent_ = false;
            } else {
                askAgain_ = true;
            }
            break;
        default: break;
        }
    }

    // Cuts the data into frames of at most 128 bytes: 300 bytes go as 128, 128 and 44, and empty
    // data sends nothing.
    void sendData(const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size(); at += 128)
            agw_.send('D', options_.call, peer_, bytes.substr(at, 128), 0xF0);
    }

    bool command(const std::string& line) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        std::string rest;
        // Skips the blanks after the verb but keeps those inside the text.
        std::getline(words >> std::ws, rest);
        if (verb == "quit") return false;
        if (verb == "connect") {
            std::istringstream parts(rest);
            std::string call, via, digis;
            parts >> call >> via >> digis;
            // Set before the link is up, so a disconnect given meanwhile already has its target.
            peer_ = call;
            if (digis.empty()) {
                agw_.send('C', options_.call, call);
            } else {
                std::vector<std::string> path;
                std::istringstream list(digis);
                for (std::string digi; std::getline(list, digi, ',');) path.push_back(digi);
                // One count byte, then ten bytes for each digipeater: two of them make 21 bytes.
                // Names are cut to 9 characters so that every field ends in a NUL.
                std::string data(1, static_cast<char>(path.size()));
                for (const std::string& digi : path) {
                    std::string field = digi.substr(0, 9);
                    field.resize(10, '\0');
                    data += field;
                }
                agw_.send('v', options_.call, call, data);
            }
        } else if (verb == "disconnect") {
            agw_.send('d', options_.call, peer_);
        } else if (verb == "send") {
            sendData(unescaped(rest));
        } else if (verb == "beacon") {
            // With no space, the whole rest is the destination and the beacon's text is empty.
            const std::size_t space = rest.find(' ');
            agw_.send('M', options_.call, rest.substr(0, space),
                      space == std::string::npos ? "" : unescaped(rest.substr(space + 1)), 0xF0);
        } else {
            note("unknown command: " + line);
        }
        return true;
    }

    Options options_;
    AgwClient agw_;
    std::ofstream record_, events_;
    std::string peer_;
    bool endWhenSent_ = false, askAgain_ = false;
    std::chrono::steady_clock::time_point nextBeacon_ = std::chrono::steady_clock::now();
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // An option that comes last without its value gets an empty one, which the check after the
        // loop turns into the usage message; a port that is no number becomes 0 and ends there
        // too.
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (word == "--echo")
            options.echo = true;
        else if (word == "--agw")
            options.agwPort = std::atoi(value), ++i;
        else if (word == "--call")
            options.call = value, ++i;
        else if (word == "--record")
            options.record = value, ++i;
        else if (word == "--events")
            options.events = value, ++i;
        else if (word == "--beacon" && i + 2 < argc)
            options.beaconEvery = std::atoi(value), options.beaconText = argv[i + 2], i += 2;
        else {
            std::fprintf(stderr, "far_station: unknown option %s\n", word.c_str());
            return 2;
        }
    }
    if (options.agwPort <= 0 || options.call.empty() || options.record.empty() ||
        options.events.empty()) {
        std::fprintf(stderr, "usage: far_station --agw PORT --call CALL --record FILE --events "
                             "FILE [--echo] [--beacon SECONDS TEXT]\n");
        return 2;
    }
    FarStation station(options);
    if (!station.start()) {
        std::fprintf(stderr, "far_station: no modem at port %d\n", options.agwPort);
        return 1;
    }
    return station.run();
}
