// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// libcurl, loaded when fetch makes its first download rather than at every start: serve, import
// and update, which never download, do not carry it and its TLS libraries in memory.

#include <curl/curl.h>
#include <string>

namespace vektnc::samapi {

// The functions a download uses, bound from the loaded library.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// The library, loaded and started on the first call and kept to the end of the program;
// nullptr, with the reason in `error`, when it is not installed, lacks a function or cannot
// start.
const CurlLibrary* LoadedCurlLibrary(std::string& error);

// One load of the library `soname` (the program's is libcurl.so.4), closed again; for telling
// why a library will not do.
bool CanLoadCurlLibrary(const char* soname, std::string& error);

} // namespace vektnc::samapi
