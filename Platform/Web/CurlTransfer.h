#pragma once
// What the platform's HTTP clients share of libcurl: the library itself, loaded with the first
// request instead of with the process, its once-per-process set-up, and running one easy handle
// to its end on a multi handle, so that a cancel from another thread (curl_multi_wakeup on the
// multi handle) ends the wait at once.
#include <atomic>
// Calls go through the loaded library's function pointers: no type-checking wrapper macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

namespace Platform
{
// libcurl and the two dozen libraries it brings (TLS, compression, directory and Kerberos
// clients) cost tens of milliseconds of dynamic linking and megabytes of mapped pages, and most
// runs never make a request: they load with the first use of one of these functions. When the
// library cannot be loaded, every function answers as libcurl does for a missing handle (no
// handle made, an error code, the text "libcurl could not be loaded").
// clang-format off
#define VANTU_CURL_FUNCTIONS(X) \
    X(curl_easy_cleanup) X(curl_easy_escape) X(curl_easy_getinfo) X(curl_easy_init) \
    X(curl_easy_perform) X(curl_easy_setopt) X(curl_easy_strerror) X(curl_free) \
    X(curl_global_init) X(curl_multi_add_handle) X(curl_multi_cleanup) X(curl_multi_info_read) \
    X(curl_multi_init) X(curl_multi_perform) X(curl_multi_poll) X(curl_multi_remove_handle) \
    X(curl_multi_wakeup) X(curl_slist_append) X(curl_slist_free_all) X(curl_url) \
    X(curl_url_cleanup) X(curl_url_get) X(curl_url_set)
// clang-format on
struct CurlLibrary
{
#define VANTU_CURL_POINTER(name) decltype(&::name) name;
    VANTU_CURL_FUNCTIONS(VANTU_CURL_POINTER)
#undef VANTU_CURL_POINTER
};
// Loads the library on first use (thread-safe); the functions stay valid for the process.
const CurlLibrary& Curl();

// libcurl's global set-up is not thread-safe: once per process, before any handle.
void InitializeCurlOnce();

// Performs the handle (already added to `multi`) until it ends or `cancelled` turns true;
// answers the transfer's result (CURLE_OK while it never finished).
CURLcode RunCurlTransfer(CURLM* multi, const std::atomic<bool>& cancelled);
} // namespace Platform

// Every caller's curl_... call goes to the loaded library (the loader itself names the
// library's own functions). curl.h's argument-count macros make way for these.
#ifndef VANTU_CURL_LOADER
#undef curl_easy_setopt
#undef curl_easy_getinfo
#define curl_easy_cleanup ::Platform::Curl().curl_easy_cleanup
#define curl_easy_escape ::Platform::Curl().curl_easy_escape
#define curl_easy_getinfo ::Platform::Curl().curl_easy_getinfo
#define curl_easy_init ::Platform::Curl().curl_easy_init
#define curl_easy_perform ::Platform::Curl().curl_easy_perform
#define curl_easy_setopt ::Platform::Curl().curl_easy_setopt
#define curl_easy_strerror ::Platform::Curl().curl_easy_strerror
#define curl_free ::Platform::Curl().curl_free
#define curl_global_init ::Platform::Curl().curl_global_init
#define curl_multi_add_handle ::Platform::Curl().curl_multi_add_handle
#define curl_multi_cleanup ::Platform::Curl().curl_multi_cleanup
#define curl_multi_info_read ::Platform::Curl().curl_multi_info_read
#define curl_multi_init ::Platform::Curl().curl_multi_init
#define curl_multi_perform ::Platform::Curl().curl_multi_perform
#define curl_multi_poll ::Platform::Curl().curl_multi_poll
#define curl_multi_remove_handle ::Platform::Curl().curl_multi_remove_handle
#define curl_multi_wakeup ::Platform::Curl().curl_multi_wakeup
#define curl_slist_append ::Platform::Curl().curl_slist_append
#define curl_slist_free_all ::Platform::Curl().curl_slist_free_all
#define curl_url ::Platform::Curl().curl_url
#define curl_url_cleanup ::Platform::Curl().curl_url_cleanup
#define curl_url_get ::Platform::Curl().curl_url_get
#define curl_url_set ::Platform::Curl().curl_url_set
#endif
