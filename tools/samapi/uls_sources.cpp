// SPDX-License-Identifier: GPL-2.0-or-later
#include "uls_sources.h"

#include "zip_member.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace vektnc::samapi {

namespace {

// Sorts the given inputs into the three slots of a UlsSources. FindUlsSources looks at each input
// in turn and hands it to takeFolder, takeZip or take; the first two also end in take, which picks
// the slot by base name and refuses a second file for it. An empty path marks a slot as still
// free, so the check for missing files comes after all inputs are placed. Zip members arrive with
// their times, while plain files get theirs last, and date() relies on both.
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
UlsSource* slotFor(UlsSources& sources, const std::string& name) {
    const std::string lower = lowerCase(name);
    if (lower == "hd.dat") return &sources.hd;
    if (lower == "am.dat") return &sources.am;
    if (lower == "en.dat") return &sources.en;
    return nullptr;
}

// `named`: the source was named by itself, not found in a folder or a zip file.
bool take(UlsSources& sources, const UlsSource& source, bool named, std::string& error) {
    // A member is matched by its own base name, so one stored as "day/HD.dat" still fills the HD
    // slot.
    UlsSource* slot =
        slotFor(sources, baseName(source.member.empty() ? source.path : source.member));
    if (slot == nullptr) {
        if (!named) return true;
        error = source.name() + ": not one of HD.dat, AM.dat and EN.dat";
        return false;
    }
    // Holds across inputs and within one: a folder with both "HD.dat" and "hd.dat" is refused,
    // since both lower to the same slot.
    if (!slot->path.empty()) {
        error = source.name() + ": " + baseName(slot->member.empty() ? slot->path : slot->member) +
                " is already given as " + slot->name();
        return false;
    }
    *slot = source;
    return true;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool takeFolder(UlsSources& sources, const std::string& folder, std::string& error) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    // "data" and "data/" both give "data/HD.dat", so messages show one slash either way.
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    while (const dirent* entry = readdir(dir.get())) {
        // The 0 is a placeholder time; FindUlsSources fills it in once the slots are settled,
        // which spares a stat of each unrelated file.
        if (!take(sources, {prefix + entry->d_name, {}, 0}, false, error)) return false;
    }
    return true;
}

bool takeZip(UlsSources& sources, const std::string& path, std::string& error) {
    const auto members = ListZip(path, error);
    if (!members) return false;
    for (const ZipMember& member : *members)
        if (!take(sources, {path, member.name, member.modified}, false, error)) return false;
    return true;
}

} // namespace

std::unique_ptr<ByteSource> UlsSource::open(std::string& error) const {
    if (!member.empty()) return OpenZipMember(path, member, error);
    // The time is already in `modified` by now, so the one handed back here is dropped.
    std::time_t ignored = 0;
    return OpenRegularFile(path, ignored, error);
}

std::string UlsSources::date() const {
    // A time left at 0 loses to any later one, so one undated file does not pull the day back.
    return LocalDay(std::max({hd.modified, am.modified, en.modified}));
}

std::string LocalDay(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    return day;
}

std::optional<UlsSources> FindUlsSources(const std::vector<std::string>& inputs,
                                         std::string& error) {
    UlsSources sources;
    for (const std::string& input : inputs) {
        struct stat info {};
        if (stat(input.c_str(), &info) != 0) {
            error = input + ": " + std::strerror(errno);
            return std::nullopt;
        }
        bool ok;
        // Asked before the name is looked at, so a folder called "week.zip" is read as a folder.
        if (S_ISDIR(info.st_mode))
            ok = takeFolder(sources, input, error);
        else if (lowerCase(input).ends_with(".zip"))
            ok = takeZip(sources, input, error);
        else
            ok = take(sources, {input, {}, 0}, true, error);
        if (!ok) return std::nullopt;
    }
    const std::pair<UlsSource*, const char*> needed[] = {
        {&sources.hd, "HD.dat"}, {&sources.am, "AM.dat"}, {&sources.en, "EN.dat"}};
    // Checked in the order HD, AM, EN, and only the first one missing is reported.
    for (const auto& [source, name] : needed) {
        if (source->path.empty()) {
            // A zip file given alone is named: its member is the one missing.
            error = std::string("no ") + name + " among " +
                    (inputs.size() == 1 && lowerCase(inputs[0]).ends_with(".zip")
                         ? "the members of " + inputs[0]
                         : std::string("the files to import"));
            return std::nullopt;
        }
        // A plain file's time, from the file itself (a zip member's came with its listing).
        if (source->member.empty()) {
            struct stat info {};
            if (stat(source->path.c_str(), &info) == 0) source->modified = info.st_mtime;
        }
    }
    return sources;
}

} // namespace vektnc::samapi
