#define VANTU_CURL_LOADER
#include "Platform/Web/CurlTransfer.h"

#include <mutex>
#include <type_traits>

#include <dlfcn.h>

namespace Platform
{
namespace
{
// What a function of a library that could not be loaded answers: what libcurl answers for a
// missing handle.
template <typename R> R Refusal()
{
    if constexpr (std::is_same_v<R, CURLcode>)
        return CURLE_FAILED_INIT;
    else if constexpr (std::is_same_v<R, CURLMcode>)
        return CURLM_BAD_HANDLE;
    else if constexpr (std::is_same_v<R, CURLUcode>)
        return CURLUE_BAD_HANDLE;
    else if constexpr (std::is_same_v<R, const char*>)
        return "libcurl could not be loaded";
    else if constexpr (!std::is_void_v<R>)
        return R{};
}

template <typename F> struct Refuse;
template <typename R, typename... A> struct Refuse<R (*)(A...)>
{
    static R Call(A...) { return Refusal<R>(); }
};
template <typename R, typename... A> struct Refuse<R (*)(A..., ...)>
{
    static R Call(A..., ...) { return Refusal<R>(); }
};

CurlLibrary LoadCurl()
{
    CurlLibrary library;
    // RTLD_LOCAL: its symbols stay out of the process's global scope; only these are used.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    bool all = handle != nullptr;
#define VANTU_CURL_RESOLVE(name)                                                                             \
    library.name = handle ? reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)) : nullptr;             \
    all = all && library.name;
    VANTU_CURL_FUNCTIONS(VANTU_CURL_RESOLVE)
#undef VANTU_CURL_RESOLVE
    if (!all)
    {
        // A library without one of the functions is not used at all.
#define VANTU_CURL_REFUSE(name) library.name = &Refuse<decltype(&::name)>::Call;
        VANTU_CURL_FUNCTIONS(VANTU_CURL_REFUSE)
#undef VANTU_CURL_REFUSE
    }
    return library;
}
} // namespace

const CurlLibrary& Curl()
{
    static const CurlLibrary library = LoadCurl();
    return library;
}

void InitializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { Curl().curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLcode RunCurlTransfer(CURLM* multi, const std::atomic<bool>& cancelled)
{
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running && !cancelled.load())
    {
        if (Curl().curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running)
            Curl().curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int queued = 0;
    while (CURLMsg* message = Curl().curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    return result;
}
} // namespace Platform
