// Internal calls of VantuEngine.WWW: a handle object that owns one reference of a script web
// request. The finalizer calls DestroyWWW on the collector's finalizer thread: the release
// then waits for the main thread. Every other call raises "WWW class has already been
// disposed." on a handle without a request.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Assets/AssetBundle.h"
#include "Runtime/Player/Assets/AssetBundleWebSource.h"
#include "Runtime/Player/WebFiles/WebRequest.h"

namespace
{
const char kDisposed[] = "WWW class has already been disposed.";

WebRequest* RequestOf(MonoObject* self)
{
    return static_cast<WebRequest*>(GetHandleRecordOrRaise(self, kDisposed));
}

void SetRequest(MonoObject* self, WebRequest* request)
{
    // A native address, not a managed reference: no write barrier is involved.
    std::memcpy(reinterpret_cast<char*>(self) + sizeof(MonoObject), &request, sizeof(request));
}

MonoArray* NewByteArray(const uint8_t* bytes, size_t length)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), uintptr_t(length));
    if (length > 0)
        std::memcpy(GetScriptingArrayElementAddress(array, 0, 1), bytes, length);
    return array;
}

VANTU_BINDING void WWW_CUSTOM_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData,
                                      MonoArray* headers)
{
    ThrowIfNotMainThread("InitWWW");
    if (!self)
        RaiseNullReferenceException("%s", kDisposed);
    WebRequest* request = nullptr;
    {
        WebRequest::Headers headerMap;
        // Pairs that fit; an odd last element is ignored and a later pair replaces an earlier one.
        const uint32_t count = GetScriptingArrayLength(headers);
        for (uint32_t i = 0; i + 1 < count; i += 2)
            headerMap[ScriptingStringToUTF8(
                reinterpret_cast<MonoString*>(GetScriptingArrayElement(headers, i)))] =
                ScriptingStringToUTF8(
                    reinterpret_cast<MonoString*>(GetScriptingArrayElement(headers, i + 1)));
        std::vector<uint8_t> body;
        if (postData)
        {
            const uint32_t length = GetScriptingArrayLengthNoNullCheck(postData);
            const uint8_t* bytes =
                length > 0 ? static_cast<const uint8_t*>(GetScriptingArrayElementAddress(postData, 0, 1))
                           : nullptr;
            body.assign(bytes, bytes + length);
        }
        request = WebRequest::CreateScriptRequest(ScriptingStringToUTF8(url), postData ? &body : nullptr,
                                                  std::move(headerMap));
    }
    // A second InitWWW on one object gives the first request back.
    if (WebRequest* earlier = static_cast<WebRequest*>(GetHandleRecord(self)))
        earlier->ReleaseFromAnyThread();
    SetRequest(self, request);
}

void WWW_CUSTOM_DestroyWWW(MonoObject* self, MonoBoolean cancel)
{
    WebRequest* request = static_cast<WebRequest*>(GetHandleRecord(self));
    if (!request)
        return;
    SetRequest(self, nullptr);
    if (BindingBool(cancel) && !request->IsDone())
        request->Abort();
    request->ReleaseFromAnyThread();
}

VANTU_BINDING MonoString* WWW_Get_Custom_PropResponseHeadersString(MonoObject* self)
{
    return NewScriptingString(RequestOf(self)->GetResponseHeaders());
}

VANTU_BINDING MonoArray* WWW_Get_Custom_PropBytes(MonoObject* self)
{
    WebRequest* request = RequestOf(self);
    if (!request->IsDone())
        return NewByteArray(nullptr, 0);
    const std::vector<uint8_t> data = request->GetData();
    return NewByteArray(data.data(), data.size());
}

VANTU_BINDING MonoString* WWW_Get_Custom_PropError(MonoObject* self)
{
    const std::string error = RequestOf(self)->GetError();
    return error.empty() ? nullptr : NewScriptingString(error);
}

VANTU_BINDING MonoBoolean WWW_Get_Custom_PropIsDone(MonoObject* self)
{
    return ToBindingBool(RequestOf(self)->IsDone());
}

VANTU_BINDING float WWW_Get_Custom_PropProgress(MonoObject* self)
{
    return RequestOf(self)->GetProgress();
}

VANTU_BINDING MonoString* WWW_Get_Custom_PropUrl(MonoObject* self)
{
    return NewScriptingString(RequestOf(self)->GetUrl());
}

VANTU_BINDING MonoObject* WWW_Get_Custom_PropAssetBundle(MonoObject* self)
{
    ThrowIfNotMainThread("get_assetBundle");
    WebRequest* request = RequestOf(self);
    AssetBundle* bundle = GetAssetBundleFromWebRequest(*request);
    return bundle ? GetScriptingWrapper(bundle) : nullptr;
}

VANTU_BINDING void WWW_Set_Custom_PropThreadPriority(MonoObject* self, int32_t priority)
{
    RequestOf(self)->SetThreadPriority(priority);
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_WWW_DestroyWWW, "VantuEngine.WWW::DestroyWWW", WWW_CUSTOM_DestroyWWW)
VANTU_INTERNAL_CALL(VantuEngine_WWW_InitWWW, "VantuEngine.WWW::InitWWW", WWW_CUSTOM_InitWWW)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_responseHeadersString, "VantuEngine.WWW::get_responseHeadersString",
                    WWW_Get_Custom_PropResponseHeadersString)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_bytes, "VantuEngine.WWW::get_bytes", WWW_Get_Custom_PropBytes)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_error, "VantuEngine.WWW::get_error", WWW_Get_Custom_PropError)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_isDone, "VantuEngine.WWW::get_isDone", WWW_Get_Custom_PropIsDone)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_progress, "VantuEngine.WWW::get_progress",
                    WWW_Get_Custom_PropProgress)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_url, "VantuEngine.WWW::get_url", WWW_Get_Custom_PropUrl)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_assetBundle, "VantuEngine.WWW::get_assetBundle",
                    WWW_Get_Custom_PropAssetBundle)
VANTU_INTERNAL_CALL(VantuEngine_WWW_set_threadPriority, "VantuEngine.WWW::set_threadPriority",
                    WWW_Set_Custom_PropThreadPriority)
