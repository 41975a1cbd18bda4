// SPDX-License-Identifier: GPL-2.0-or-later
// The import's licence table: callsigns held as numbers.
#include "licence_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace vektnc::samapi;

// A callsign comes back from its key as it was, in upper case, and keys order as the callsigns
// do (digits before letters, a callsign before its longer ones), from one character to ten.
TEST(CallsignKey, GivesTheCallsignBackAndOrdersAsItsText) {
    std::vector<std::string> calls{"0",          "9",         "A",         "Z",     "K1ABC",
                                   "K1ABC0",     "K1ABCA",    "K1ABD",     "W2XYZ", "0000000000",
                                   "ZZZZZZZZZZ", "ZZZZZZZZZ", "AB1CDEFGHI"};
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(CallsignKey("k1abc"), CallsignKey("K1ABC"));
    EXPECT_EQ(CallsignKey("w2Xyz"), CallsignKey("W2XYZ"));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(CallsignText(CallsignKey(calls[i])), calls[i]);
        if (i > 0) {
            EXPECT_LT(CallsignKey(calls[i - 1]), CallsignKey(calls[i])) << calls[i];
        }
    }
}

} // namespace
