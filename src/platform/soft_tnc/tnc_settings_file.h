// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The software TNC's settings kept as a KPC-3 keeps them in its battery-backed memory: a file
// of their own for each site, under the program's settings folder, written whole or not at all.

#include <optional>
#include <string>
#include <string_view>

namespace vektnc {

// The file's name for a device name ("agw://pi:8000" is "tnc-agw%3A%2F%2Fpi%3A8000"): letters,
// digits, '.', '_' and '-' as they are, every other byte as %XX, so that no two names share a
// file and no name leaves the folder; a very long one is cut and ends in a hash of it whole.
std::string TncSettingsFileName(std::string_view deviceName);

class TncSettingsFile {
public:
    // The site's file in the settings folder; none (nothing kept) when there is no folder.
    static TncSettingsFile forDevice(std::string_view deviceName);
    explicit TncSettingsFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    // What was kept; nothing when there is no file, or it cannot be read.
    std::optional<std::string> load() const;
    // 0 or the error number; the folder is made when it is missing.
    int save(std::string_view text) const;

private:
    std::string path_;
};

} // namespace vektnc
