// samapi import of a synthetic FCC ULS set of the real size: licences per second and the peak
// memory of the import process, beside the time to merely read the same files.
//
//   bench_samapi_import [licences]

#include "samapi_rig.h"

namespace bench = vektnc::bench;

namespace {

// The reference: reading the three files from start to end, counting their lines.
double secondsToRead(const std::string& folder, std::size_t& lines) {
    const auto start = bench::Clock::now();
    std::vector<char> buffer(1 << 20);
    lines = 0;
    for (const char* name : {"/HD.dat", "/AM.dat", "/EN.dat"}) {
        const int fd = ::open((folder + name).c_str(), O_RDONLY | O_CLOEXEC);
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            lines += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
        ::close(fd);
    }
    return bench::Seconds(bench::Clock::now() - start);
}

} // namespace

int main(int argc, char** argv) {
    const bench::TempFolder folder;
    const bench::UlsSet set = bench::MakeUlsSet(folder.path(), bench::LicenceCount(argc, argv));
    std::size_t lines = 0;
    const double readSeconds = secondsToRead(folder.path(), lines);
    const std::string db = folder.path() + "/callbook.db";
    const bench::Finished import = bench::ImportInto(folder.path(), db);
    const double n = static_cast<double>(set.licences);
    std::printf("samapi import:        %.2f s, %.0f licences/s (%.0f lines/s), peak RSS %.1f MB, "
                "callbook %.0f MB\n",
                import.seconds, n / import.seconds, static_cast<double>(lines) / import.seconds,
                static_cast<double>(import.peakResidentKb) / 1024.0,
                static_cast<double>(std::filesystem::file_size(db)) / 1e6);
    std::printf("reference, read only: %.2f s, %.0f licences/s (%.0f MB/s)\n", readSeconds,
                n / readSeconds, static_cast<double>(set.bytes) / 1e6 / readSeconds);
    return 0;
}
