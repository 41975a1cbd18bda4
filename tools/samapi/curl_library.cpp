// SPDX-License-Identifier: GPL-2.0-or-later
#include "curl_library.h"

#include <dlfcn.h>
#include <memory>
#include <optional>

namespace vektnc::samapi {

namespace {
// Loads libcurl with dlopen at run time, binds the functions a download calls by name and hands
// them out as a table of pointers. LoadedCurlLibrary gets there through a StartedCurl made once,
// which also runs curl_global_init and keeps either the library or the reason it cannot be used.
// CanLoadCurlLibrary goes through the same loadCurl, but lets the library go at once and does not
// start it.
struct LibraryClose {
    void operator()(void* handle) const { dlclose(handle); }
};

struct LoadedCurl {
    // Keeps the library open: the pointers in `functions` lead into it and must not be called once
    // this is gone.
    std::unique_ptr<void, LibraryClose> handle;
    CurlLibrary functions;
};

template <typename Function>
bool bind(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr) error = std::string("libcurl lacks ") + name;
    return function != nullptr;
}

constexpr const char* Needed = "fetch needs libcurl (Debian package libcurl4): ";

std::optional<LoadedCurl> loadCurl(const char* soname, std::string& error) {
    LoadedCurl curl{std::unique_ptr<void, LibraryClose>(dlopen(soname, RTLD_NOW | RTLD_LOCAL)), {}};
    void* handle = curl.handle.get();
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = std::string(Needed) + (reason != nullptr ? reason : soname);
        return std::nullopt;
    }
    CurlLibrary& f = curl.functions;
    // The chain stops at the first name that is not found, so `error` names that one.
    const bool bound = bind(handle, "curl_global_init", f.globalInit, error) &&
                       bind(handle, "curl_easy_init", f.easyInit, error) &&
                       bind(handle, "curl_easy_cleanup", f.easyCleanup, error) &&
                       bind(handle, "curl_easy_setopt", f.easySetopt, error) &&
                       bind(handle, "curl_easy_perform", f.easyPerform, error) &&
                       bind(handle, "curl_easy_getinfo", f.easyGetinfo, error) &&
                       bind(handle, "curl_easy_strerror", f.easyStrerror, error) &&
                       bind(handle, "curl_slist_append", f.slistAppend, error) &&
                       bind(handle, "curl_slist_free_all", f.slistFreeAll, error);
    if (!bound) {
        error = std::string(Needed) + soname + ": " + error;
        return std::nullopt;
    }
    return curl;
}

// The program's library, started once: curl_global_init is not to be called again.
struct StartedCurl {
    std::optional<LoadedCurl> curl;
    std::string error;
    StartedCurl() {
        curl = loadCurl("libcurl.so.4", error);
        if (curl && curl->functions.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            error = "libcurl cannot start";
            // An empty `curl` is the one sign of failure that LoadedCurlLibrary looks at.
            curl.reset();
        }
    }
};
} // namespace

const CurlLibrary* LoadedCurlLibrary(std::string& error) {
    // Made by the first call, even when threads race for it. A failure is kept too: later calls
    // give the same reason without another try.
    static const StartedCurl started;
    if (!started.curl) error = started.error;
    return started.curl ? &started.curl->functions : nullptr;
}

bool CanLoadCurlLibrary(const char* soname, std::string& error) {
    return loadCurl(soname, error).has_value();
}

} // namespace vektnc::samapi
