#include "Platform/Web/CurlTransfer.h"

#include <mutex>

namespace Platform
{
void InitializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLcode RunCurlTransfer(CURLM* multi, const std::atomic<bool>& cancelled)
{
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running && !cancelled.load())
    {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    return result;
}
} // namespace Platform
