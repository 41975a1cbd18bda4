// SPDX-License-Identifier: GPL-2.0-or-later
// The KISS decoder over any bytes a TNC may send. Oracles: the same bytes split over several
// reads give the same frames and counts as one read; no frame is longer than the limit; each
// frame encoded again decodes to itself; after any input and a FEND, a data frame decodes as
// itself alone.
//
// Input: the first byte seeds the split points, the rest is the stream from the TNC.

#include "fuzz_check.h"
#include "kiss/kiss.h"

#include <string>
#include <vector>

using namespace vektnc;
using vektnc::fuzz::Escaped;

namespace {

constexpr std::size_t Limit = 64;

struct Run {
    std::vector<std::string> frames;
    KissCounters counters;
};

bool sameCounts(const KissCounters& a, const KissCounters& b) {
    return a.tooLong == b.tooLong && a.badEscape == b.badEscape && a.notData == b.notData &&
           a.otherPort == b.otherPort;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::uint32_t seed = data[0];
    const std::string_view bytes = fuzz::BytesOf(data + 1, size - 1);
    const unsigned port = data[0] & 0x0F;

    KissDecoder whole(port, Limit);
    Run once;
    const auto keepOnce = [&](std::string_view f) { once.frames.emplace_back(f); };
    whole.push(bytes, keepOnce);
    once.counters = whole.counters();

    KissDecoder pieces(port, Limit);
    Run split;
    for (std::size_t at = 0; at < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        const std::string_view piece = bytes.substr(at, 1 + (seed >> 16) % 9);
        at += piece.size();
        pieces.push(piece, [&](std::string_view f) { split.frames.emplace_back(f); });
    }
    FUZZ_CHECK(split.frames == once.frames && sameCounts(pieces.counters(), once.counters),
               "split reads decode otherwise than one read", Escaped(bytes));

    for (const std::string& frame : once.frames) {
        FUZZ_CHECK(!frame.empty() && frame.size() <= Limit, "a frame past the limit or empty",
                   Escaped(frame));
        std::string encoded;
        AppendKissFrame(port, frame, encoded);
        KissDecoder again(port, Limit);
        std::vector<std::string> back;
        again.push(encoded, [&](std::string_view f) { back.emplace_back(f); });
        FUZZ_CHECK(back.size() == 1 && back[0] == frame, "a frame does not survive encoding",
                   Escaped(frame));
    }

    // A FEND ends what was open; what follows it is a frame of its own.
    whole.push("\xC0", [](std::string_view) {});
    std::vector<std::string> after;
    std::string fresh;
    AppendKissFrame(port, "q", fresh);
    whole.push(std::string_view(fresh).substr(1),
               [&](std::string_view f) { after.emplace_back(f); });
    FUZZ_CHECK(after.size() == 1 && after[0] == "q", "the input lingers past a FEND",
               Escaped(bytes));
    return 0;
}
