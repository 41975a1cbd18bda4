// SPDX-License-Identifier: GPL-2.0-or-later
// The FCC's zip files as samapi reads them, over any bytes given as a zip file. Oracles: a file
// that cannot be used is refused with one printable line naming it; of a usable one, each of the
// three members reads no more bytes than the zip file states for it (and at most the bound a
// member may state), all of them when it reads to its end, and a member that cannot be read is
// refused with one printable line naming the zip file and the member.
//
// Input: the zip file.
//
// Short runs: 5000

#include "fuzz_check.h"
#include "uls_sources.h"
#include "zip_member.h"

#include <algorithm>
#include <zip.h>

using namespace vektnc;
using namespace vektnc::samapi;

namespace {

const std::string ZipFile = "set.zip";

bool printable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
}

// The size the zip file states for a member, as libzip reads it.
zip_uint64_t statedSize(const std::string& member) {
    int code = 0;
    zip_t* zip = zip_open(ZipFile.c_str(), ZIP_RDONLY, &code);
    FUZZ_CHECK(zip != nullptr, "a zip file listed cannot be opened again");
    zip_stat_t st;
    const bool stated = zip_stat(zip, member.c_str(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
    zip_discard(zip);
    FUZZ_CHECK(stated, "a member listed has no size", member);
    return st.size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::EnterEmptyScratchDirectory();
    fuzz::WriteFile(ZipFile, fuzz::BytesOf(data, size));
    std::string error;
    const auto sources = FindUlsSources({ZipFile}, error);
    if (!sources) {
        FUZZ_CHECK(printable(error), "a refusal is not one printable line", error);
        FUZZ_CHECK(error.find(ZipFile) != std::string::npos, "a refusal does not name the file",
                   error);
        return 0;
    }
    for (const UlsSource* source : {&sources->hd, &sources->am, &sources->en}) {
        FUZZ_CHECK(source->path == ZipFile && !source->member.empty(),
                   "a source is not a member of the zip file", source->name());
        auto bytes = source->open(error);
        if (!bytes) {
            FUZZ_CHECK(printable(error), "a refusal is not one printable line", error);
            FUZZ_CHECK(error.starts_with(source->name() + ": ") || error.starts_with(ZipFile),
                       "a refused member is not named", error);
            continue;
        }
        const zip_uint64_t stated = statedSize(source->member);
        FUZZ_CHECK(stated <= MostMemberBytes, "a member stating too much is read", source->name());
        std::string block(64 * 1024, '\0');
        zip_uint64_t read = 0;
        for (;;) {
            std::size_t got = 0;
            if (!bytes->read(block.data(), block.size(), got, error)) {
                FUZZ_CHECK(printable(error) && error.starts_with(source->name() + ": "),
                           "a member's fault is not one printable line naming it", error);
                read += got;
                break;
            }
            read += got;
            FUZZ_CHECK(read <= stated, "a member gives more than it states", source->name());
            if (got == 0) {
                FUZZ_CHECK(read == stated, "a member ends short of its size without a fault",
                           source->name());
                break;
            }
        }
        FUZZ_CHECK(read <= stated + 1, "a member gives more than it states", source->name());
    }
    return 0;
}
