// SPDX-License-Identifier: GPL-2.0-or-later
#include "zip_member.h"

#include "zip_stat.h"

#include <zip.h>

namespace vektnc::samapi {

namespace {

// Deflate gives at most about 1032 bytes for one stored byte; a little more, and a margin for
// small members, is the most a member can honestly state.
constexpr std::uint64_t MostInflation = 1100;
constexpr std::uint64_t InflationMargin = 64 * 1024;

struct ZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

std::string libzipError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The zip file opened, its directory read and checked against its members' own headers.
Zip openZip(const std::string& path, std::string& error) {
    // Opened here, without waiting, so that a FIFO in the file's place is refused rather than
    // read.
    std::time_t ignored = 0;
    Descriptor fd = OpenRegular(path, ignored, error);
    if (!fd) return nullptr;
    int code = 0;
    zip_t* zip = zip_fdopen(fd.get(), ZIP_CHECKCONS, &code);
    if (zip == nullptr) {
        error = path + ": not a usable zip file, or one cut short (" + libzipError(code) + ")";
        return nullptr;
    }
    fd.release(); // the zip's own now
    return Zip(zip);
}

class MemberSource : public ByteSource {
public:
    MemberSource(Zip zip, ZipFile file, std::string name, std::uint64_t stated)
        : zip_(std::move(zip)), file_(std::move(file)), name_(std::move(name)), stated_(stated) {}

    bool read(char* into, std::size_t size, std::size_t& got, std::string& error) override {
        // One byte more than the member has left is asked for, so that a member that goes on
        // past its size shows it at once.
        const std::uint64_t left = stated_ - done_;
        const zip_int64_t n = zip_fread(file_.get(), into, std::min<std::uint64_t>(size, left + 1));
        if (n < 0) {
            error = name_ + ": " + zip_file_strerror(file_.get());
            return false;
        }
        done_ += static_cast<std::uint64_t>(n);
        if (done_ > stated_) {
            error = name_ + ": inflates past the " + std::to_string(stated_) +
                    " bytes its zip file states";
            return false;
        }
        if (n == 0 && done_ < stated_) {
            error = name_ + ": ends after " + std::to_string(done_) + " of the " +
                    std::to_string(stated_) + " bytes its zip file states";
            return false;
        }
        got = static_cast<std::size_t>(n);
        return true;
    }

private:
    Zip zip_;
    ZipFile file_;
    std::string name_;
    std::uint64_t stated_;
    std::uint64_t done_ = 0;
};

} // namespace

std::optional<std::vector<ZipMember>> ListZip(const std::string& path, std::string& error) {
    const Zip zip = openZip(path, error);
    if (!zip) return std::nullopt;
    std::vector<ZipMember> members;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto st = StatZipMember(zip.get(), static_cast<std::uint64_t>(i));
        if (!st || st->name.empty()) {
            error = path + ": " + zip_strerror(zip.get());
            return std::nullopt;
        }
        members.push_back({st->name, static_cast<std::time_t>(st->modified.value_or(0))});
    }
    return members;
}

std::unique_ptr<ByteSource> OpenZipMember(const std::string& path, const std::string& name,
                                          std::string& error) {
    Zip zip = openZip(path, error);
    if (!zip) return nullptr;
    const std::string shown = path + ":" + name;
    const auto st = StatZipMember(zip.get(), name);
    if (!st) {
        error = shown + ": " + zip_strerror(zip.get());
        return nullptr;
    }
    if (!st->size || !st->storedSize) {
        error = shown + ": its zip file does not state its size";
        return nullptr;
    }
    const std::uint64_t size = *st->size, stored = *st->storedSize;
    if (size > MostMemberBytes || size > stored * MostInflation + InflationMargin) {
        error = shown + ": states " + std::to_string(size) + " bytes, far more than its " +
                std::to_string(stored) + " stored bytes can hold";
        return nullptr;
    }
    ZipFile file(zip_fopen(zip.get(), name.c_str(), 0));
    if (!file) {
        error = shown + ": " + zip_strerror(zip.get());
        return nullptr;
    }
    return std::make_unique<MemberSource>(std::move(zip), std::move(file), shown, size);
}

} // namespace vektnc::samapi
