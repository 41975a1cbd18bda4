/*
 * Turns the inputs of an import into one path each for HD.dat, AM.dat and EN.dat, or into a reason
 * why that failed. FindUlsSources goes through the inputs in order, handing folders to takeFolder
 * and the rest to take, and both fill the slots of one shared UlsSources. An empty slot means not
 * found yet, so a second path for the same slot is an error, and a last pass reports the first
 * slot still empty. The files are not opened here.
 */
#include "uls_sources.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace vektnc::samapi {

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The slot of `sources` a file name belongs in, or null.
std::string* slotFor(UlsSources& sources, const std::string& name) {
    const std::string lower = lowerCase(name);
    if (lower == "hd.dat") return &sources.hd;
    if (lower == "am.dat") return &sources.am;
    if (lower == "en.dat") return &sources.en;
    return nullptr;
}

// With `fromFolder` an unknown name is passed over, while a file named outright must match a slot.
// Giving data/HD.dat and then the folder data fails, because the scan meets HD.dat again with its
// slot filled.
bool take(UlsSources& sources, const std::string& path, bool fromFolder, std::string& error) {
    std::string* slot = slotFor(sources, baseName(path));
    if (slot == nullptr) {
        if (fromFolder) return true;
        error = path + ": not one of HD.dat, AM.dat and EN.dat";
        return false;
    }
    if (!slot->empty()) {
        error = path + ": " + baseName(*slot) + " is already given as " + *slot;
        return false;
    }
    *slot = path;
    return true;
}

// Closes the folder on each way out of takeFolder, the early return included; unique_ptr does not
// call it for null.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool takeFolder(UlsSources& sources, const std::string& folder, std::string& error) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    // readdir also yields "." and "..", which match no slot.
    while (const dirent* entry = readdir(dir.get())) {
        if (!take(sources, prefix + entry->d_name, true, error)) return false;
    }
    return true;
}

} // namespace

std::optional<UlsSources> FindUlsSources(const std::vector<std::string>& inputs,
                                         std::string& error) {
    UlsSources sources;
    for (const std::string& input : inputs) {
        struct stat info {};
        if (stat(input.c_str(), &info) != 0) {
            error = input + ": " + std::strerror(errno);
            return std::nullopt;
        }
        const bool ok = S_ISDIR(info.st_mode) ? takeFolder(sources, input, error)
                                              : take(sources, input, false, error);
        if (!ok) return std::nullopt;
    }
    const std::pair<const std::string*, const char*> needed[] = {
        {&sources.hd, "HD.dat"}, {&sources.am, "AM.dat"}, {&sources.en, "EN.dat"}};
    for (const auto& [path, name] : needed) {
        if (path->empty()) {
            error = std::string("no ") + name + " among the files to import";
            return std::nullopt;
        }
    }
    return sources;
}

} // namespace vektnc::samapi
