#pragma once
// What the platform's two HTTP transfers share of libcurl: its once-per-process set-up, and
// running one easy handle to its end on a multi handle, so that a cancel from another thread
// (curl_multi_wakeup on the multi handle) ends the wait at once.
#include <atomic>
#include <curl/curl.h>

namespace Platform
{
// libcurl's global set-up is not thread-safe: once per process, before any handle.
void InitializeCurlOnce();

// Performs the handle (already added to `multi`) until it ends or `cancelled` turns true;
// answers the transfer's result (CURLE_OK while it never finished).
CURLcode RunCurlTransfer(CURLM* multi, const std::atomic<bool>& cancelled);
} // namespace Platform
