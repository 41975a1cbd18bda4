// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What libzip says of a member, in types of fixed width. libzip's own zip_stat_t holds a time_t
// of the library's build; on a 32-bit system that is not the program's 64-bit time_t, and the
// fields from the date on would be misread. Only zip_stat.cpp, compiled with the library's
// time_t (tools/samapi/CMakeLists.txt), touches zip_stat_t.

#include <zip.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vektnc {

struct ZipMemberStat {
    std::string name; // empty when libzip gives none
    std::optional<std::uint64_t> size, storedSize;
    std::optional<std::int64_t> modified; // seconds since 1970
};

// Nothing when libzip cannot stat the member (zip_strerror then tells why).
std::optional<ZipMemberStat> StatZipMember(zip_t* zip, std::uint64_t index);
std::optional<ZipMemberStat> StatZipMember(zip_t* zip, const std::string& name);

} // namespace vektnc
