// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the FCC's weekly zip file as published, beside reading the files unpacked from it: the
// lines of its three members through samapi's reader (each inflated as it is read, on the
// reader's thread), against the same three files through the same reader plus `unzip -p` of the
// zip file to /dev/null (the floor of inflating it). Then the whole import from the zip file
// beside the import from the folder plus the same floor. Both in turns, `rounds` times; the aim
// is at most 1.3 of the reference.
//
//   bench_samapi_zip [licences] [rounds]

#include "samapi_rig.h"

#include "uls_file.h"
#include "uls_sources.h"

namespace bench = vektnc::bench;
namespace samapi = vektnc::samapi;

namespace {

// Every line of the three files of `sources`, as the import reads them.
double secondsToRead(const samapi::UlsSources& sources, std::size_t& lines) {
    const auto start = bench::Clock::now();
    lines = 0;
    for (const samapi::UlsSource* source : {&sources.hd, &sources.am, &sources.en}) {
        std::string error;
        auto bytes = source->open(error);
        if (!bytes) bench::Fail(error);
        samapi::UlsFile file(std::move(bytes), source->name());
        samapi::UlsFile::Line line;
        while (file.next(line)) ++lines;
        if (!file.error().empty()) bench::Fail(file.error());
    }
    return bench::Seconds(bench::Clock::now() - start);
}

samapi::UlsSources sourcesOf(const std::string& input) {
    std::string error;
    const auto sources = samapi::FindUlsSources({input}, error);
    if (!sources) bench::Fail(error);
    return *sources;
}

double unzipSeconds(const std::string& zip) {
    const bench::Finished unzip =
        bench::RunToEnd({"unzip", "-p", zip, "HD.dat", "AM.dat", "EN.dat"}, "/dev/null");
    if (unzip.status != 0) bench::Fail("unzip -p failed (scripts/deps --bench installs unzip)");
    return unzip.seconds;
}

void summary(const char* what, const std::vector<double>& ratios) {
    std::printf("%s: %.2f / %.2f / %.2f of the reference (min / median / max of %zu rounds)\n",
                what, *std::min_element(ratios.begin(), ratios.end()), bench::Median(ratios),
                *std::max_element(ratios.begin(), ratios.end()), ratios.size());
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const bench::TempFolder folder;
    const std::string files = folder.path() + "/unpacked";
    std::filesystem::create_directory(files);
    bench::MakeUlsSet(files, bench::LicenceCount(argc, argv));
    const std::string zip = folder.path() + "/l_amat.zip";
    const auto zipStart = bench::Clock::now();
    bench::ZipUls(files, zip);
    std::printf("l_amat.zip: %.0f MB, made in %.1f s\n",
                static_cast<double>(std::filesystem::file_size(zip)) / 1e6,
                bench::Seconds(bench::Clock::now() - zipStart));
    const samapi::UlsSources zipped = sourcesOf(zip), unpacked = sourcesOf(files);
    const std::string db = folder.path() + "/callbook.db";
    std::vector<double> readRatios, importRatios;
    for (int round = 1; round <= rounds; ++round) {
        std::size_t zipLines = 0, fileLines = 0;
        const double fromZip = secondsToRead(zipped, zipLines);
        const double fromFiles = secondsToRead(unpacked, fileLines);
        const double inflate = unzipSeconds(zip);
        if (zipLines != fileLines) bench::Fail("the zip file's lines differ from the files'");
        const bench::Finished zipped = bench::ImportInto(zip, db);
        const bench::Finished unzipped = bench::ImportInto(files, db);
        const double zipImport = zipped.seconds, fileImport = unzipped.seconds;
        std::printf("round %d: read the zip %.2f s; the files %.2f s + unzip -p %.2f s: %.2f; "
                    "import the zip %.2f s (peak RSS %.1f MB); the folder %.2f s (%.1f MB) + "
                    "unzip -p: %.2f\n",
                    round, fromZip, fromFiles, inflate, fromZip / (fromFiles + inflate), zipImport,
                    static_cast<double>(zipped.peakResidentKb) / 1024.0, fileImport,
                    static_cast<double>(unzipped.peakResidentKb) / 1024.0,
                    zipImport / (fileImport + inflate));
        readRatios.push_back(fromZip / (fromFiles + inflate));
        importRatios.push_back(zipImport / (fileImport + inflate));
    }
    summary("reading the weekly zip file", readRatios);
    summary("importing the weekly zip file", importRatios);
    return 0;
}
