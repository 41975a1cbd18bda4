// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Finds the three ULS files an import or an update reads among the folders, files and zip files
// it was given.

#include "byte_source.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vektnc::samapi {

// One of the three: a file, or a member of a zip file.
struct UlsSource {
    std::string path;
    std::string member; // the member's name in the zip file at `path`; empty for a plain file
    std::time_t modified = 0;

    // How messages name it: the file, or the zip file and the member ("l_amat.zip:HD.dat").
    std::string name() const { return member.empty() ? path : path + ":" + member; }
    // Its bytes from the start; nothing, with the reason, when it cannot be read.
    std::unique_ptr<ByteSource> open(std::string& error) const;
};

struct UlsSources {
    UlsSource hd; // licence headers
    UlsSource am; // amateur records
    UlsSource en; // entities
    // The day of the data (YYYY-MM-DD, in local time): that of the newest of the three.
    std::string date() const;
};

// Each input is a folder (its HD.dat, AM.dat and EN.dat are taken; other files are ignored), one
// of the files itself, or a zip file (a name ending in .zip) whose members are taken as a
// folder's files. Names are matched without regard to case. Nothing, with the reason in `error`,
// when a file is missing, named twice or not one of the three.
std::optional<UlsSources> FindUlsSources(const std::vector<std::string>& inputs,
                                         std::string& error);

// The day (YYYY-MM-DD) of a time, in local time, as a zip file's times are kept.
std::string LocalDay(std::time_t time);

} // namespace vektnc::samapi
