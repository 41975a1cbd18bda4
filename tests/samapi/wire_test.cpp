// SPDX-License-Identifier: GPL-2.0-or-later
// The bytes of requests and replies, the multiplex number from SAMAPI, and the socket's name.
#include "platform/samapi/samapi_wire.h"
#include "reply.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vektnc::samapi;

// A reply built by hand from the layout's offsets.
Reply expected(std::uint8_t status, const std::vector<std::pair<std::size_t, std::string>>& texts) {
    // The zero fill matters: tests compare whole replies, so a stray byte in a gap or behind a
    // short text fails them.
    Reply reply{};
    reply[0] = status;
    // Copies the characters without a terminator, which the zero fill supplies. Nothing checks the
    // bounds, so an offset plus its text must stay inside the reply.
    for (const auto& [offset, text] : texts) std::memcpy(&reply[offset], text.data(), text.size());
    return reply;
}

// Each slot starts right after the previous one's terminating zero: the callsign's 6 characters
// from 40 put its zero at 46 and the class at 47, and the last name's 20 from 49 put the next slot
// at 70.
TEST(Reply, FoundRecordFillsEachSlotWithItsZeroTerminatedText) {
    const CallbookRecord record{"K1ABC",      "E",       "SMITH", "JOHN",  "Q",
                                "12 MAIN ST", "ANYTOWN", "CT",    "06111", "HA"};
    EXPECT_EQ(RecordReply(record), expected(0, {{40, "K1ABC"},
                                                {47, "E"},
                                                {49, "SMITH"},
                                                {70, "JOHN"},
                                                {82, "Q"},
                                                {84, "12 MAIN ST"},
                                                {120, "ANYTOWN"},
                                                {141, "CT"},
                                                {144, "06111"},
                                                {150, "HA"}}));
}

TEST(Reply, MissingMiddleInitialIsASpaceAndLongTextsAreCutAtTheirSlots) {
    // Most texts here are too long for their slots, but MAXIMILIANA fills its 11 characters
    // exactly. The empty class leaves its slot all zero, while the empty middle initial becomes a
    // space.
    const CallbookRecord record{"KB1ABCD",
                                "",
                                "VANDENBERGHE-WOLFENSTEIN",
                                "MAXIMILIANA",
                                "",
                                "82218 COUNTY ROAD 1234 NORTH FRONTAGE ROAD",
                                "RANCHO SANTA MARGARITA",
                                "CAL",
                                "926881234",
                                "HVX"};
    const Reply reply = RecordReply(record);
    EXPECT_EQ(reply, expected(0, {{40, "KB1ABC"},
                                  {49, "VANDENBERGHE-WOLFENS"},
                                  {70, "MAXIMILIANA"},
                                  {82, " "},
                                  {84, "82218 COUNTY ROAD 1234 NORTH FRONTA"},
                                  {120, "RANCHO SANTA MARGARI"},
                                  {141, "CA"},
                                  {144, "92688"},
                                  {150, "HV"}}));
    // Every slot keeps its terminating zero, so a text never runs into the next one.
    for (std::size_t end : {46, 48, 69, 81, 83, 119, 140, 143, 149, 152}) EXPECT_EQ(reply[end], 0);
    EXPECT_EQ(GetText(reply, LastNameSlot), "VANDENBERGHE-WOLFENS");
    EXPECT_EQ(GetText(reply, MiddleInitialSlot), " ");
}

TEST(Reply, NotFoundAndErrorsCarryOnlyTheirStatus) {
    EXPECT_EQ(StatusReply(NotFound), expected(1, {}));
    EXPECT_EQ(StatusReply(DatabaseUnavailable), expected(2, {}));
    EXPECT_EQ(StatusReply(BadRequest), expected(3, {}));
}

TEST(Reply, TextsEndAtTheirZeroOrTheirMaximumLength) {
    Reply reply{};
    // The explicit count carries the bytes past the inner zero, so leftovers are there for GetText
    // to ignore.
    std::memcpy(&reply[84], "ABC\0DEF", 7);
    EXPECT_EQ(GetText(reply, StreetSlot), "ABC");
    std::memset(&reply[141], 'X', 3); // a state slot without its zero
    EXPECT_EQ(GetText(reply, StateSlot), "XX");
}

TEST(Request, CarriesTheFirstSixCharactersAsTypedAndAZero) {
    // Byte 0 is 4, the callsign sits in bytes 6 to 11, and its case is kept.
    const Request expected{4, 0, 0, 0, 0, 0, 'k', 'b', '1', 'a', 'b', 'c', 0, 0};
    EXPECT_EQ(MakeRequest("kb1abcdef"), expected);
    EXPECT_EQ(RequestCallsign(expected), "kb1abc");
    const Request empty{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(MakeRequest(""), empty);
    // A request whose callsign has no zero within its 6 characters gives those 6.
    Request full{};
    // Fills bytes 6 to 13, the end of the request, so only the length limit can stop the read.
    // Byte 0 stays 0 here, and RequestCallsign still returns the text.
    std::memcpy(&full[6], "ABCDEFGH", 8);
    EXPECT_EQ(RequestCallsign(full), "ABCDEF");
}

// Unset, malformed or zero values give 153; other numbers, decimal or hexadecimal after a dollar
// sign, keep their low byte. 457 gives 457 - 256 = 201. Zero is judged before that cut, so "256"
// gives 0 where "0" gives 153.
TEST(Multiplex, FromTheSamapiVariable) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {nullptr, 153},
        {"", 153},
        {"200", 200},
        {"$C8", 200},
        {"$c8", 200},
        {"word", 153},
        {"0", 153},
        {"$0", 153},
        {"000", 153},
        {"-5", 153},
        {"-$C8", 153},
        {"$", 153},
        {"12a", 153},
        {" 200", 153},
        {"200 ", 153},
        {"+200", 153},
        {"256", 0},
        {"457", 201},
        {"$1C8", 200},
        {"0099", 99},
        {"99999999999999999999999", 255}, // 10^23 - 1 = ...ff in its low byte
    };
    // An unset variable is a null pointer, which must not be streamed as text.
    for (const auto& c : cases)
        EXPECT_EQ(MultiplexNumber(c.value), c.expected) << (c.value ? c.value : "(unset)");
}

TEST(SocketPath, NamesTheMultiplexNumberInTheRuntimeOrTempDirectory) {
    // An absolute runtime directory wins over the temporary one, and the name then leaves out the
    // user id.
    EXPECT_EQ(SocketPath(200, "/run/user/1000", "/var/tmp", 1000),
              "/run/user/1000/samapi-200.sock");
    EXPECT_EQ(SocketPath(153, "/run/user/1000/", nullptr, 1000), "/run/user/1000/samapi-153.sock");
    // Without a usable runtime directory the user id keeps users apart in the shared one.
    EXPECT_EQ(SocketPath(153, nullptr, nullptr, 1000), "/tmp/samapi-1000-153.sock");
    // An empty runtime directory counts as unset, and a trailing slash is not doubled.
    EXPECT_EQ(SocketPath(153, "", "/var/tmp/", 1000), "/var/tmp/samapi-1000-153.sock");
    // Relative directories are passed over in both places, which leaves /tmp.
    EXPECT_EQ(SocketPath(153, "run", "tmp", 7), "/tmp/samapi-7-153.sock");
}

} // namespace
