// SPDX-License-Identifier: GPL-2.0-or-later
// The link layer's CPU per byte: megabytes from one of our stacks to another in memory, every
// frame through KISS both ways, on a channel that loses nothing; beside the same I frames
// through KISS alone, in the same run.
//
//   bench_ax25_link [megabytes]

#include "ax25/stack.h"
#include "kiss/kiss.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

using namespace vektnc;

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One station: its stack, and the KISS bytes it sends towards the other.
struct Station : Ax25Output {
    Ax25Stack stack{*this};
    KissDecoder decoder{0, Ax25MaxFrame};
    std::string wire; // KISS bytes on their way to the other station
    std::size_t received = 0;
    void transmit(std::string_view frame) override { AppendKissFrame(0, frame, wire); }
    void linkEvent(const Ax25Event& event) override {
        if (event.kind == Ax25EventKind::DataReceived) received += event.data.size();
    }
};

struct Figures {
    double seconds;
    std::size_t frames;
};

// `total` bytes from A to B, handed over in pieces of `piece` bytes as a terminal would.
Figures run(std::size_t total, std::size_t piece, unsigned maxFrame, std::size_t iField,
            bool version22) {
    Station a, b;
    const Ax25Address callA = *ParseAx25Address("N0CALL"), callB = *ParseAx25Address("N0KN-1");
    a.stack.setLocalCalls({callA});
    b.stack.setLocalCalls({callB});
    Ax25Settings settings;
    settings.maxFrame = maxFrame;
    settings.iFieldLimit = iField;
    settings.respTimeMs = 0;
    settings.offerVersion22 = version22;
    a.stack.setSettings(settings);
    b.stack.setSettings(settings);
    const Ax25LinkKey key{callA, callB};
    std::string data(piece, '\0');
    for (std::size_t i = 0; i < piece; ++i) data[i] = static_cast<char>(i * 7 + 3);

    const double start = cpuSeconds();
    Ax25Millis now = 0;
    std::size_t given = 0, frames = 0;
    a.stack.connect(key, {}, now);
    std::string carry;
    const auto pass = [&](Station& from, Station& to) {
        carry.swap(from.wire);
        from.wire.clear();
        to.decoder.push(carry, [&](std::string_view frame) {
            ++frames;
            to.stack.receive(frame, now);
        });
    };
    while (b.received < total) {
        const Ax25Link* link = a.stack.link(key);
        if (link && link->state() == Ax25LinkState::Connected &&
            link->outstanding() < 2 * maxFrame && given < total) {
            a.stack.send(key, std::string_view(data).substr(0, std::min(piece, total - given)),
                         now);
            given += std::min(piece, total - given);
        }
        pass(a, b);
        pass(b, a);
        now += 10;
        a.stack.tick(now);
        b.stack.tick(now);
    }
    return {cpuSeconds() - start, frames};
}

// The floor: the same I frames through KISS both ways with no link layer, and no answers.
double kissReference(std::size_t total, std::size_t piece) {
    Ax25Frame frame;
    frame.destination = *ParseAx25Address("N0KN-1");
    frame.source = *ParseAx25Address("N0CALL");
    frame.kind = Ax25Kind::I;
    frame.info.assign(piece, '\0');
    for (std::size_t i = 0; i < piece; ++i) frame.info[i] = static_cast<char>(i * 7 + 3);
    std::string bytes, wire;
    AppendAx25Frame(frame, Ax25Modulo::Eight, bytes);
    KissDecoder decoder(0, Ax25MaxFrame);
    std::size_t received = 0;
    const double start = cpuSeconds();
    for (std::size_t done = 0; done < total; done += piece) {
        wire.clear();
        AppendKissFrame(0, bytes, wire);
        decoder.push(wire, [&](std::string_view f) { received += f.size(); });
    }
    const double seconds = cpuSeconds() - start;
    if (received == 0) std::exit(1);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const auto total = static_cast<std::size_t>(megabytes * 1e6);
    struct Case {
        const char* what;
        std::size_t piece;
        unsigned maxFrame;
        std::size_t iField;
        bool version22;
    };
    const Case cases[] = {
        {"KPC-3 defaults: PACLEN 128, MAXFRAME 4, modulo 8", 128, 4, 128, false},
        {"256-byte I fields, MAXFRAME 7, modulo 8", 256, 7, 256, false},
        {"256-byte I fields, MAXFRAME 7, modulo 128", 256, 7, 256, true},
    };
    std::printf("%.1f MB from one stack to another through KISS, in memory\n", megabytes);
    for (const Case& c : cases) {
        const Figures f = run(total, c.piece, c.maxFrame, c.iField, c.version22);
        const double reference = kissReference(total, c.piece);
        std::printf("  %-50s %6.3f s CPU  %6.1f ns/byte  %7zu frames  (KISS alone: "
                    "%.3f s, %.2f ns/byte)\n",
                    c.what, f.seconds, f.seconds * 1e9 / static_cast<double>(total), f.frames,
                    reference, reference * 1e9 / static_cast<double>(total));
    }
    return 0;
}
