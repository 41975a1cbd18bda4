// SPDX-License-Identifier: GPL-2.0-or-later
#include "zip_stat.h"

namespace vektnc {

namespace {

// Copies what libzip reports of a member into fixed-width fields, for a lookup by index or by name
// alike.
ZipMemberStat fixedWidth(const zip_stat_t& st) {
    ZipMemberStat stat;
    if ((st.valid & ZIP_STAT_NAME) != 0 && st.name != nullptr) stat.name = st.name;
    // libzip sets a bit in `valid` for each field it filled; without it the optional stays empty,
    // so an unknown size differs from 0.
    if ((st.valid & ZIP_STAT_SIZE) != 0) stat.size = st.size;
    if ((st.valid & ZIP_STAT_COMP_SIZE) != 0) stat.storedSize = st.comp_size;
    if ((st.valid & ZIP_STAT_MTIME) != 0) stat.modified = static_cast<std::int64_t>(st.mtime);
    return stat;
}

} // namespace

std::optional<ZipMemberStat> StatZipMember(zip_t* zip, std::uint64_t index) {
    zip_stat_t st;
    if (zip_stat_index(zip, index, 0, &st) != 0) return std::nullopt;
    return fixedWidth(st);
}

std::optional<ZipMemberStat> StatZipMember(zip_t* zip, const std::string& name) {
    zip_stat_t st;
    if (zip_stat(zip, name.c_str(), 0, &st) != 0) return std::nullopt;
    return fixedWidth(st);
}

} // namespace vektnc
