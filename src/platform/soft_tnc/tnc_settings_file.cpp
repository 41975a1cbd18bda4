// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/tnc_settings_file.h"

#include "platform/filesystem/config_folder.h"
#include "platform/filesystem/regular_file.h"
#include "platform/filesystem/whole_file.h"

#include <cstdint>
#include <cstdio>

namespace vektnc {

namespace {
// Turns a device name into a file name that is safe in one folder, and loads and saves the
// settings text there. An empty path stands for no folder: load() then finds nothing and save()
// reports success without writing.
constexpr std::size_t LongestName = 200;
// A settings file is a few hundred bytes; more is not one of ours.
constexpr std::size_t MostBytes = 16 * 1024;

// '%' and '~' are not kept, so neither can be mistaken for an escape or for the mark before a
// hash.
bool keptAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Fixed constants give the same hash in every run, so a long name finds its file again.
std::uint64_t hashOf(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}
} // namespace

std::string TncSettingsFileName(std::string_view deviceName) {
    std::string name = "tnc-";
    for (const char c : deviceName) {
        const auto byte = static_cast<unsigned char>(c);
        if (keptAsIs(byte)) {
            name.push_back(c);
        } else {
            // Room for '%', two digits and the closing null: ':' becomes "%3A".
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            name += escaped;
        }
    }
    if (name.size() <= LongestName) return name;
    char hash[24];
    std::snprintf(hash, sizeof hash, "~%016llx",
                  static_cast<unsigned long long>(hashOf(deviceName)));
    // '~' and 16 hex digits make 17, so 183 characters of the name stay and the whole is 200 long.
    return name.substr(0, LongestName - 17) + hash;
}

TncSettingsFile TncSettingsFile::forDevice(std::string_view deviceName) {
    const std::string folder = ConfigFolderPath();
    return TncSettingsFile(folder.empty() ? folder
                                          : folder + "/" + TncSettingsFileName(deviceName));
}

std::optional<std::string> TncSettingsFile::load() const {
    if (path_.empty()) return std::nullopt;
    std::string text;
    if (ReadRegularFile(path_, MostBytes, text) != 0) return std::nullopt;
    return text;
}

int TncSettingsFile::save(std::string_view text) const {
    if (path_.empty()) return 0;
    const std::size_t slash = path_.rfind('/');
    // A bare name, or a file directly under "/", has no folder to make.
    if (slash != std::string::npos && slash > 0)
        if (const int error = MakeFolders(path_.substr(0, slash)); error != 0) return error;
    return WriteWholeFile(path_, text);
}

} // namespace vektnc
