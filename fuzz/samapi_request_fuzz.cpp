// SPDX-License-Identifier: GPL-2.0-or-later
// The callbook server's wire format as the terminal and the server share it, over any bytes.
// Oracles: a request made of a callsign carries the lookup command, five zero bytes and the
// callsign's first six characters (up to a zero byte), and gives them back; any 14 bytes read
// as a request give a callsign of at most six characters without a zero, which a request made of
// it gives back; texts put into a reply's slots come back cut to each slot, leave every byte
// outside the slots zero and never run into the next slot; a SAMAPI value gives a multiplex
// number of 0 to 255 (the low 8 bits of a positive number) or none, and a plain decimal of 1 to
// 255 gives itself.
//
// Input: the bytes are a callsign, a request, slot texts (split at '|') and a SAMAPI value.

#include "fuzz_check.h"
#include "platform/samapi/samapi_wire.h"

#include <algorithm>

using namespace vektnc;
using namespace vektnc::samapi;

namespace {
constexpr std::array<Slot, 10> Slots{
    CallsignSlot, OperatorClassSlot, LastNameSlot, FirstNameSlot, MiddleInitialSlot,
    StreetSlot,   CitySlot,          StateSlot,    ZipSlot,       ServiceCodeSlot};

std::string upToZero(std::string_view text, std::size_t max) {
    return std::string(text.substr(0, std::min(text.find('\0'), max)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::BytesOf(data, size);

    const Request made = MakeRequest(bytes);
    FUZZ_CHECK(made[0] == LookupCommand && std::all_of(made.begin() + 1, made.begin() + 6,
                                                       [](std::uint8_t b) { return b == 0; }),
               "a request does not begin with the lookup command and five zeros");
    FUZZ_CHECK(RequestCallsign(made) == upToZero(bytes, RequestCallsignLength),
               "a request gives back another callsign", fuzz::Escaped(bytes));

    Request raw{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), raw.size()), raw.begin());
    const std::string carried = RequestCallsign(raw);
    FUZZ_CHECK(carried.size() <= RequestCallsignLength && carried.find('\0') == std::string::npos,
               "a request's callsign is longer than six or holds a zero", fuzz::Escaped(carried));
    FUZZ_CHECK(RequestCallsign(MakeRequest(carried)) == carried,
               "a request made of a request's callsign gives it back otherwise");

    Reply reply{};
    std::string_view rest = bytes;
    std::array<std::string, Slots.size()> texts;
    for (std::size_t i = 0; i < Slots.size(); ++i) {
        const std::size_t bar = rest.find('|');
        texts[i] = std::string(rest.substr(0, bar));
        rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
        PutText(reply, Slots[i], texts[i]);
    }
    std::array<bool, ReplySize> inSlot{};
    for (std::size_t i = 0; i < Slots.size(); ++i) {
        FUZZ_CHECK(GetText(reply, Slots[i]) == upToZero(texts[i], Slots[i].maxLength),
                   "a slot gives back another text", fuzz::Escaped(texts[i]));
        for (std::size_t b = 0; b <= Slots[i].maxLength; ++b) inSlot[Slots[i].offset + b] = true;
        FUZZ_CHECK(reply[Slots[i].offset + Slots[i].maxLength] == 0,
                   "a slot's text runs into the next slot");
    }
    for (std::size_t b = 0; b < ReplySize; ++b) {
        FUZZ_CHECK(inSlot[b] || reply[b] == 0, "a byte outside the slots is set",
                   std::to_string(b));
    }

    const std::optional<int> multiplex = ParseMultiplex(bytes);
    FUZZ_CHECK(!multiplex || (*multiplex >= 0 && *multiplex <= 255),
               "a multiplex number outside 0 to 255", fuzz::Escaped(bytes));
    const bool decimal =
        !bytes.empty() && bytes.size() <= 3 &&
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (decimal) {
        const int n = std::stoi(std::string(bytes));
        if (n >= 1 && n <= 255) {
            FUZZ_CHECK(multiplex == n, "a plain decimal multiplex number is not itself",
                       fuzz::Escaped(bytes));
        }
    }
    return 0;
}
