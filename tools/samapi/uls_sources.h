#pragma once
// Finds the three ULS files an import reads among the folders and files it was given.

#include <optional>
#include <string>
#include <vector>

namespace vektnc::samapi {

struct UlsSources {
    std::string hd; // licence headers
    std::string am; // amateur records
    std::string en; // entities
};

// Each input is a folder (its HD.dat, AM.dat and EN.dat are taken; other files are ignored) or
// one of the files itself. Names are matched without regard to case. Nothing, with the reason
// in `error`, when a file is missing, named twice or not one of the three.
std::optional<UlsSources> FindUlsSources(const std::vector<std::string>& inputs,
                                         std::string& error);

} // namespace vektnc::samapi
