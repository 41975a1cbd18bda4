// SPDX-License-Identifier: GPL-2.0-or-later
// The key decoder over any bytes a terminal may send. Oracles: decoding ends, with the decoder
// empty once the buffered rest is decided; no byte gives more than one key; the same bytes split
// over several reads decode as in one read; after any input, a plain letter decodes as itself;
// bytes without ESC and below 128 are keys of their own codes.
//
// Input: the first byte seeds the split points, the rest are the bytes from the terminal.

#include "fuzz_check.h"
#include "platform/terminal/key_decoder.h"

#include <string>
#include <vector>

using namespace vektnc;
using vektnc::fuzz::Escaped;

namespace {

std::string describe(const std::vector<PcKey>& keys) {
    std::string text;
    for (const PcKey& k : keys) {
        if (k.isExtended()) text += 'x';
        text += std::to_string(k.isExtended() ? k.scan : k.code);
        text += ' ';
    }
    return text;
}

// Takes every key that is whole; at most `bytes` + 1 steps, or the decoder would never end.
void takeWhole(KeyDecoder& decoder, std::vector<PcKey>& keys, std::size_t bytes) {
    PcKey key;
    for (std::size_t step = 0; step <= bytes + 1; ++step) {
        if (decoder.next(key) != KeyDecoder::Result::Key) return;
        keys.push_back(key);
    }
    FUZZ_CHECK(false, "the decoder gives keys without end");
}

// Decides what is left as it stands (the Escape time-out has passed).
void takeForced(KeyDecoder& decoder, std::vector<PcKey>& keys, std::size_t bytes) {
    PcKey key;
    for (std::size_t step = 0; step <= bytes + 1; ++step) {
        const KeyDecoder::Result r = decoder.nextForced(key);
        if (r == KeyDecoder::Result::Empty) {
            FUZZ_CHECK(decoder.empty(), "a forced decision leaves bytes behind");
            return;
        }
        FUZZ_CHECK(r == KeyDecoder::Result::Key, "a forced decision still waits for more bytes");
        keys.push_back(key);
    }
    FUZZ_CHECK(false, "the forced decisions do not end");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::uint32_t seed = data[0];
    const std::string_view bytes = fuzz::BytesOf(data + 1, size - 1);

    KeyDecoder whole;
    std::vector<PcKey> once;
    whole.push(bytes);
    takeWhole(whole, once, bytes.size());
    takeForced(whole, once, bytes.size());
    FUZZ_CHECK(once.size() <= bytes.size(), "more keys than bytes", Escaped(bytes));

    KeyDecoder pieces;
    std::vector<PcKey> split;
    for (std::size_t at = 0; at < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t length = 1 + (seed >> 16) % 7;
        const std::string_view piece = bytes.substr(at, length);
        at += piece.size();
        pieces.push(piece);
        takeWhole(pieces, split, bytes.size());
    }
    takeForced(pieces, split, bytes.size());
    FUZZ_CHECK(split == once, "bytes split over reads decode otherwise than in one read",
               Escaped(bytes) + "\none read:   " + describe(once) +
                   "\nsplit reads: " + describe(split));

    // Nothing of the input lingers.
    PcKey key;
    whole.push("q");
    FUZZ_CHECK(whole.next(key) == KeyDecoder::Result::Key && key == PcKey::character('q') &&
                   whole.next(key) == KeyDecoder::Result::Empty,
               "after the input a plain letter is not that letter", Escaped(bytes));

    bool plain = true;
    for (const char c : bytes) plain = plain && c != 27 && static_cast<unsigned char>(c) < 0x80;
    if (plain) {
        std::vector<PcKey> expected;
        for (const char c : bytes) {
            expected.push_back(c == 0      ? PcKey::extended(3)
                               : c == 0x7F ? PcKey::character(8)
                                           : PcKey::character(static_cast<std::uint8_t>(c)));
        }
        FUZZ_CHECK(once == expected, "plain bytes are not keys of their own codes",
                   Escaped(bytes) + "\ngot: " + describe(once));
    }
    return 0;
}
