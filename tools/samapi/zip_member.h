// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The members of a zip file (the FCC's weekly and daily files), read through libzip: listed from
// the file's central directory, and each read as a stream, inflated block by block as it is read
// (never whole in memory). A member is believed only as far as its bytes bear out: one that says
// it inflates to far more than its stored bytes can give is refused before it is read, and one
// that inflates past the size it states, or ends short of it, fails when that shows.

#include "byte_source.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace vektnc::samapi {

struct ZipMember {
    std::string name; // as the zip file has it
    std::time_t modified = 0;
};

// The members of the zip file at `path` (opened as a regular file only); nothing, with the
// reason naming the file, when it is no zip file or is cut short.
std::optional<std::vector<ZipMember>> ListZip(const std::string& path, std::string& error);

// The member `name` of the zip file at `path`, to be read from its start.
std::unique_ptr<ByteSource> OpenZipMember(const std::string& path, const std::string& name,
                                          std::string& error);

// The most a member may state it inflates to: many times the largest ULS file.
constexpr std::uint64_t MostMemberBytes = std::uint64_t{16} << 30;

} // namespace vektnc::samapi
