// SPDX-License-Identifier: GPL-2.0-or-later
#include "http_download.h"

#include "curl_library.h"
#include "descriptor.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vektnc::samapi {

namespace {

using Clock = std::chrono::steady_clock;

struct CurlCloser {
    // The deleters call through the loaded table, so it has to outlive every handle and list they
    // free.
    const CurlLibrary* lib;
    void operator()(CURL* curl) const { lib->easyCleanup(curl); }
};
struct ListCloser {
    const CurlLibrary* lib;
    void operator()(curl_slist* list) const { lib->slistFreeAll(list); }
};

// What the callbacks share.
struct Transfer {
    // Borrowed: the Descriptor in attempt() owns and closes it.
    int fd = -1;
    std::string name; // the file's, for the progress line
    bool progress = false;
    bool failedToWrite = false;
    // Kept at the failing write, because later calls may change errno before the message is made.
    int writeErrno = 0;
    Clock::time_point shown{};
    bool anyShown = false;
};

std::size_t writeBytes(char* bytes, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t total = size * count;
    for (std::size_t done = 0; done < total;) {
        // write may take fewer bytes than it is given, so the loop goes on from `done` until the
        // whole block is in the file.
        const ssize_t n = write(transfer.fd, bytes + done, total - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            transfer.failedToWrite = true;
            // A write that returns 0 sets no errno; a full disk is reported for it.
            transfer.writeErrno = n < 0 ? errno : ENOSPC;
            return 0; // libcurl ends the transfer
        }
        done += static_cast<std::size_t>(n);
    }
    return total;
}

int showProgress(void* context, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(context);
    const auto at = Clock::now();
    // At most four lines a second. The return of 0 lets the transfer go on; another value would
    // make libcurl end it.
    if (!transfer.progress || now == 0 || at - transfer.shown < std::chrono::milliseconds(250))
        return 0;
    transfer.shown = at;
    transfer.anyShown = true;
    // The total is 0 while the server has given no length, and the percentage would then divide by
    // it.
    if (total > 0)
        std::fprintf(stderr, "\r%s: %.1f of %.1f MB (%d%%)  ", transfer.name.c_str(),
                     static_cast<double>(now) / 1e6, static_cast<double>(total) / 1e6,
                     static_cast<int>(now * 100 / total));
    else
        std::fprintf(stderr, "\r%s: %.1f MB  ", transfer.name.c_str(),
                     static_cast<double>(now) / 1e6);
    return 0;
}

// An HTTP date: "Tue, 05 Jan 2027 08:00:00 GMT".
std::string httpDate(std::time_t time) {
    // Own names rather than strftime's, which follow the locale, while HTTP wants the English
    // ones. The order is that of tm_wday and tm_mon, which both count from 0.
    static constexpr const char* Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", Days[utc.tm_wday],
                  utc.tm_mday, Months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

void setTime(int fd, std::time_t time) {
    // Access and modification time alike. The modification time is what a later attempt reads back
    // as the server's date, for If-Range or If-Modified-Since.
    const timespec times[2] = {{time, 0}, {time, 0}};
    futimens(fd, times);
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// StartAgain is returned only for a resumed request, after its part has been deleted, so the next
// attempt asks for the whole file.
enum class Attempt { Done, Unchanged, StartAgain, Failed };

// One request: the part resumed when there is one, else the whole file.
Attempt attempt(const CurlLibrary& lib, const std::string& url, const std::string& file,
                bool progress, std::string& error) {
    const std::string part = file + ".part";
    // O_APPEND puts resumed bytes after those already there. O_CREAT makes an empty part when
    // there is none, so a size of 0 below means a fresh download. O_NOFOLLOW refuses a symbolic
    // link in the part's place.
    Descriptor fd(open(part.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat partInfo {};
    if (!fd || fstat(fd.get(), &partInfo) != 0 || !S_ISREG(partInfo.st_mode)) {
        error = part + ": " + (fd ? "not a regular file" : std::strerror(errno));
        return Attempt::Failed;
    }
    const std::unique_ptr<CURL, CurlCloser> curl(lib.easyInit(), CurlCloser{&lib});
    if (!curl) {
        error = url + ": libcurl cannot start";
        return Attempt::Failed;
    }
    CURL* c = curl.get();
    Transfer transfer;
    transfer.fd = fd.get();
    transfer.name = baseName(file);
    transfer.progress = progress;
    std::unique_ptr<curl_slist, ListCloser> headers(nullptr, ListCloser{&lib});
    struct stat fileInfo {};
    const bool resuming = partInfo.st_size > 0;
    if (resuming) {
        // The part's time is the server's date of the file it is part of.
        lib.easySetopt(c, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(partInfo.st_size));
        // The server sends the rest only if its file still has this date, and otherwise the whole
        // file. libcurl does not accept that as a resumed transfer and gives CURLE_RANGE_ERROR,
        // which is handled below.
        headers.reset(
            lib.slistAppend(nullptr, ("If-Range: " + httpDate(partInfo.st_mtime)).c_str()));
        lib.easySetopt(c, CURLOPT_HTTPHEADER, headers.get());
    } else if (stat(file.c_str(), &fileInfo) == 0) {
        // curl_easy_setopt takes variable arguments and reads each value as the type its option
        // calls for, so the casts and the L suffixes must stay.
        lib.easySetopt(c, CURLOPT_TIMECONDITION, static_cast<long>(CURL_TIMECOND_IFMODSINCE));
        lib.easySetopt(c, CURLOPT_TIMEVALUE_LARGE, static_cast<curl_off_t>(fileInfo.st_mtime));
    }
    char reason[CURL_ERROR_SIZE] = "";
    lib.easySetopt(c, CURLOPT_URL, url.c_str());
    lib.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easySetopt(c, CURLOPT_MAXREDIRS, 5L);
    // Without it the page that comes with a 404 would be written to the part as if it were the
    // file.
    lib.easySetopt(c, CURLOPT_FAILONERROR, 1L);
    // libcurl keeps the server's date only when asked; without it CURLINFO_FILETIME_T gives -1.
    lib.easySetopt(c, CURLOPT_FILETIME, 1L);
    lib.easySetopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MostDownloadBytes));
    lib.easySetopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops sending for a minute ends the attempt; the part stays for the next.
    lib.easySetopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easySetopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    lib.easySetopt(c, CURLOPT_USERAGENT, "samapi (VEKTNC)");
    lib.easySetopt(c, CURLOPT_ERRORBUFFER, reason);
    lib.easySetopt(c, CURLOPT_WRITEFUNCTION, writeBytes);
    lib.easySetopt(c, CURLOPT_WRITEDATA, &transfer);
    lib.easySetopt(c, CURLOPT_XFERINFOFUNCTION, showProgress);
    lib.easySetopt(c, CURLOPT_XFERINFODATA, &transfer);
    // libcurl calls showProgress only when this is 0; whether a line is printed is decided there
    // by `progress`.
    lib.easySetopt(c, CURLOPT_NOPROGRESS, 0L);
    lib.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = lib.easyPerform(c);
    if (transfer.anyShown) std::fputs("\n", stderr);
    long status = 0;
    lib.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Stays -1 when the answer carries no date.
    curl_off_t serverTime = -1;
    lib.easyGetinfo(c, CURLINFO_FILETIME_T, &serverTime);
    long unmet = 0;
    lib.easyGetinfo(c, CURLINFO_CONDITION_UNMET, &unmet);
    // A part is worth keeping only with the server's date to resume it by.
    if (serverTime >= 0) setTime(fd.get(), static_cast<std::time_t>(serverTime));
    // The condition is set only when there was no part to resume, so the part deleted here is the
    // empty one that open made.
    if (rc == CURLE_OK && unmet != 0) {
        unlink(part.c_str());
        return Attempt::Unchanged;
    }
    if (rc == CURLE_OK) {
        // With no date from the server, the time of this download is what the next
        // If-Modified-Since will ask by.
        if (serverTime < 0) setTime(fd.get(), std::time(nullptr));
        // The order matters: the bytes are on the disk before the name changes, so a crash does
        // not leave `file` cut short. rename replaces an older file in one step.
        if (fsync(fd.get()) != 0 || rename(part.c_str(), file.c_str()) != 0) {
            error = file + ": " + std::strerror(errno);
            return Attempt::Failed;
        }
        return Attempt::Done;
    }
    // The part is of another file than the server's now, or already whole.
    if (resuming && (rc == CURLE_RANGE_ERROR || status == 416)) {
        unlink(part.c_str());
        return Attempt::StartAgain;
    }
    // Asked first: libcurl only knows that the callback refused the bytes, while the saved errno
    // tells why.
    if (transfer.failedToWrite)
        error = part + ": " + std::strerror(transfer.writeErrno);
    else if (rc == CURLE_HTTP_RETURNED_ERROR)
        error = url + ": HTTP " + std::to_string(status);
    else
        error = url + ": " + (reason[0] != '\0' ? reason : lib.easyStrerror(rc));
    if (serverTime < 0) unlink(part.c_str());
    return Attempt::Failed;
}

} // namespace

DownloadResult Download(const std::string& url, const std::string& file, bool progress) {
    DownloadResult result;
    const CurlLibrary* lib = LoadedCurlLibrary(result.error);
    if (lib == nullptr) return result;
    // The second try is for StartAgain alone; the other outcomes return at once. `kind` starts as
    // Failed, so a return that does not set it reports a failure with the reason in `error`.
    for (int tries = 0; tries < 2; ++tries) {
        switch (attempt(*lib, url, file, progress, result.error)) {
        case Attempt::Done: result.kind = DownloadResult::Fetched; return result;
        case Attempt::Unchanged: result.kind = DownloadResult::Unchanged; return result;
        case Attempt::StartAgain: continue;
        case Attempt::Failed: return result;
        }
    }
    result.error = url + ": the server gives no part of it to resume";
    return result;
}

} // namespace vektnc::samapi
