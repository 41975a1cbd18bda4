// SPDX-License-Identifier: GPL-2.0-or-later
// The AGW reader over any bytes a modem, or a peer that is no modem, may send. Oracles: read in
// pieces the bytes give the frames they give in one read; every frame's data is within the
// bound, and the frames and the piece still waiting account for every byte taken; a fault comes
// only from a header announcing more than the bound, and after it nothing more is read; a frame
// written again from what was read reads back the same.
//
// Input: the first byte seeds the split points, the rest are the bytes from the modem.

#include "fuzz_check.h"
#include "platform/soft_tnc/agw_frame.h"

#include <string>
#include <vector>

using namespace vektnc;

namespace {

struct Frame {
    std::uint8_t port, pid;
    char kind;
    std::string from, to, data;
    bool operator==(const Frame&) const = default;
};

Frame copyOf(const AgwFrame& frame) {
    return {frame.port,
            frame.pid,
            frame.kind,
            std::string(frame.from),
            std::string(frame.to),
            std::string(frame.text())};
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Outcome {
    std::vector<Frame> frames;
    AgwReader::Fault fault;
    std::size_t partial;
};

Outcome readAll(std::string_view bytes, std::uint32_t seed) {
    AgwReader reader;
    Outcome outcome;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t piece = bytes.size() - at;
        if (seed != 0) {
            seed = seed * 1103515245u + 12345u;
            piece = std::min<std::size_t>(piece, 1 + (seed >> 16) % 61);
        }
        outcome.fault = reader.feed(bytesOf(bytes.substr(at, piece)), [&](const AgwFrame& frame) {
            FUZZ_CHECK(frame.data.size() <= MaxAgwData, "a frame beyond the bound");
            outcome.frames.push_back(copyOf(frame));
        });
        at += piece;
    }
    outcome.fault = reader.fault();
    outcome.partial = reader.partial();
    if (outcome.fault != AgwReader::Fault::None)
        FUZZ_CHECK(reader.announced() > MaxAgwData, "a fault without a huge length");
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes = fuzz::BytesOf(data + 1, size - 1);
    const Outcome whole = readAll(bytes, 0);
    const Outcome pieces = readAll(bytes, data[0] | 0x100u);
    FUZZ_CHECK(whole.frames == pieces.frames, "pieces read other frames than one read");
    FUZZ_CHECK(whole.fault == pieces.fault, "pieces end otherwise than one read");

    std::size_t accounted = whole.partial;
    for (const Frame& frame : whole.frames) accounted += AgwHeaderSize + frame.data.size();
    if (whole.fault == AgwReader::Fault::None)
        FUZZ_CHECK(accounted == bytes.size(), "bytes taken that no frame accounts for");
    else
        FUZZ_CHECK(accounted <= bytes.size() && whole.partial == AgwHeaderSize,
                   "a fault not at a header's end");

    std::string again;
    for (const Frame& frame : whole.frames)
        AppendAgwFrame(again, frame.kind, frame.from.substr(0, AgwCallSize - 1),
                       frame.to.substr(0, AgwCallSize - 1), frame.data, frame.pid, frame.port);
    const Outcome reread = readAll(again, 0);
    FUZZ_CHECK(reread.frames.size() == whole.frames.size() && reread.partial == 0,
               "frames written again read otherwise");
    for (std::size_t i = 0; i < whole.frames.size(); ++i) {
        Frame expected = whole.frames[i];
        expected.from = expected.from.substr(0, AgwCallSize - 1);
        expected.to = expected.to.substr(0, AgwCallSize - 1);
        FUZZ_CHECK(reread.frames[i] == expected, "a frame written again reads otherwise");
    }
    return 0;
}
