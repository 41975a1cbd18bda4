// SPDX-License-Identifier: GPL-2.0-or-later
// libcurl as fetch loads it: the program's library binds, and one that cannot serve is refused
// with what to install and why.
#include "curl_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace samapi = vektnc::samapi;

TEST(CurlLibrary, TheInstalledLibraryLoadsAndStartsOnce) {
    std::string error;
    const samapi::CurlLibrary* first = samapi::LoadedCurlLibrary(error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(samapi::LoadedCurlLibrary(error), first);
    EXPECT_STREQ(first->easyStrerror(CURLE_OK), "No error");
}

TEST(CurlLibrary, ALibraryThatCannotServeIsRefusedWithThePackageToInstall) {
    const struct {
        const char* soname;
        const char* reason;
    } cases[] = {
        {"libvektnc-absent.so.4", "libvektnc-absent.so.4"},
        // A library there is, without curl's functions.
        {"libc.so.6", "libc.so.6: libcurl lacks curl_global_init"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(samapi::CanLoadCurlLibrary(c.soname, error)) << c.soname;
        EXPECT_EQ(error.rfind("fetch needs libcurl (Debian package libcurl4): ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
