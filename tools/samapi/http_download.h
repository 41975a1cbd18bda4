// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Downloads one file over HTTP(S) with libcurl (loaded for the first download) into a folder
// of its own, as fetch keeps them: the bytes go into <file>.part and become <file> only when
// complete. A later download of the same file resumes a part (a Range request, and If-Range on
// the server's date of the file, so that the part is thrown away when the file has changed
// since), and a complete file is asked for only if the server's is newer (If-Modified-Since).
// The file's time is the server's.

#include <string>

namespace vektnc::samapi {

struct DownloadResult {
    enum Kind { Fetched, Unchanged, Failed } kind = Failed;
    std::string error; // for Failed: the URL and the reason
};

// `progress`: a line on standard error that counts the bytes while they come (for a terminal).
DownloadResult Download(const std::string& url, const std::string& file, bool progress);

// The most a download may bring: some times the weekly file.
constexpr long long MostDownloadBytes = 4LL << 30;

} // namespace vektnc::samapi
