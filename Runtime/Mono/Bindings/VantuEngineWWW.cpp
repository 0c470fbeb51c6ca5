// Internal calls of VantuEngine.WWW: a handle object that owns one reference of an engine web
// request (WWW::Create). The finalizer calls DestroyWWW on the collector's finalizer thread: the
// release then waits for the main thread. Every other call raises "WWW class has already been
// disposed." on a handle without a request.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/Bindings/WWWTextureInterface.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Assets/AssetBundle.h"
#include "Runtime/Player/Assets/AssetBundleWebSource.h"
#include "Runtime/Player/WebFiles/WWW.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
const char kDisposed[] = "WWW class has already been disposed.";
const char kCachedData[] = "WWWCached data can only be accessed using the assetBundle property!";

WWWImageDecoder* g_ImageDecoder = nullptr;

WWW* RequestOf(MonoObject* self)
{
    return static_cast<WWW*>(GetHandleRecordOrRaise(self, kDisposed));
}

void SetRequest(MonoObject* self, WWW* request)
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
    WWW::Headers headerMap;
    // Pairs that fit; an odd last element is ignored and a later pair replaces an earlier one.
    const uint32_t count = GetScriptingArrayLength(headers);
    for (uint32_t i = 0; i + 1 < count; i += 2)
        headerMap[ScriptingStringToUTF8(
            reinterpret_cast<MonoString*>(GetScriptingArrayElement(headers, i)))] =
            ScriptingStringToUTF8(reinterpret_cast<MonoString*>(GetScriptingArrayElement(headers, i + 1)));
    const void* body = nullptr;
    int32_t length = -1;
    if (postData)
    {
        length = int32_t(GetScriptingArrayLengthNoNullCheck(postData));
        body = length > 0 ? GetScriptingArrayElementAddress(postData, 0, 1) : nullptr;
    }
    // The request copies the body before this returns. Not cached, version 0, no CRC; the
    // factory takes no cross-domain flag, which this platform never checks.
    WWW* request = WWW::Create(ScriptingStringToUTF8(url).c_str(), body, length, headerMap, false, 0, 0);
    // A second InitWWW on one object gives the first request back.
    if (WWW* earlier = static_cast<WWW*>(GetHandleRecord(self)))
        earlier->ReleaseFromAnyThread();
    SetRequest(self, request);
}

void WWW_CUSTOM_DestroyWWW(MonoObject* self, MonoBoolean cancel)
{
    WWW* request = static_cast<WWW*>(GetHandleRecord(self));
    if (!request)
        return;
    SetRequest(self, nullptr);
    // The transfer is the main thread's: a Dispose on another thread leaves the cancel to the
    // release, whose destruction stops a running transfer all the same.
    if (BindingBool(cancel) && CurrentThread::IsMainThread())
        request->Abort();
    request->ReleaseFromAnyThread();
}

VANTU_BINDING MonoString* WWW_Get_Custom_PropResponseHeadersString(MonoObject* self)
{
    return NewScriptingString(RequestOf(self)->GetResponseHeaders());
}

VANTU_BINDING MonoArray* WWW_Get_Custom_PropBytes(MonoObject* self)
{
    WWW* request = RequestOf(self);
    if (request->GetKind() == kWebRequestCached)
    {
        ErrorString(kCachedData);
        return nullptr;
    }
    if (request->GetCrossDomainAccess() != 1)
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    if (!request->IsDataReady())
        return NewByteArray(nullptr, 0);
    return NewByteArray(request->GetData(), request->GetSize());
}

VANTU_BINDING MonoString* WWW_Get_Custom_PropError(MonoObject* self)
{
    const char* error = RequestOf(self)->GetError();
    return error ? NewScriptingString(error) : nullptr;
}

VANTU_BINDING MonoBoolean WWW_Get_Custom_PropIsDone(MonoObject* self)
{
    return ToBindingBool(RequestOf(self)->IsDone());
}

VANTU_BINDING float WWW_Get_Custom_PropProgress(MonoObject* self)
{
    return RequestOf(self)->GetDownloadProgress();
}

// The body bytes received so far: what a script that bounds a reply watches while it arrives
// (the progress is a fraction only when the response announced its length).
VANTU_BINDING int32_t WWW_Get_Custom_PropBytesDownloaded(MonoObject* self)
{
    WWW* request = RequestOf(self);
    request->LockReceivedData();
    const size_t received = request->GetReceivedData() ? request->GetReceivedSize() : 0;
    request->UnlockReceivedData();
    return int32_t(std::min<size_t>(received, INT32_MAX));
}

VANTU_BINDING MonoString* WWW_Get_Custom_PropUrl(MonoObject* self)
{
    return NewScriptingString(RequestOf(self)->GetUrl());
}

VANTU_BINDING MonoObject* WWW_CUSTOM_GetTexture(MonoObject* self, MonoBoolean markNonReadable)
{
    ThrowIfNotMainThread("GetTexture");
    WWW* request = RequestOf(self);
    if (request->GetKind() == kWebRequestCached)
    {
        ErrorString(kCachedData);
        return nullptr;
    }
    Texture2D* texture = CreateTexture2DFromCode(kAwakeAfterAddOrCopy, kMemTexture);
    if (!texture)
        return nullptr;
    // The request may have gone while the texture was made (a finalizer between the steps). The
    // raise leaves this frame, so the texture, which nothing else owns yet, goes first.
    request = static_cast<WWW*>(GetHandleRecord(self));
    if (!request)
    {
        Object::Delete(texture);
        RaiseNullReferenceException("GetRef");
    }
    const bool ready = request->IsDataReady();
    const uint8_t* bytes = ready ? request->GetData() : nullptr;
    const size_t length = ready && bytes ? request->GetSize() : 0;
    if (g_ImageDecoder)
        g_ImageDecoder(*texture, bytes, length, BindingBool(markNonReadable));
    return GetScriptingWrapper(texture);
}

VANTU_BINDING MonoObject* WWW_Get_Custom_PropAssetBundle(MonoObject* self)
{
    ThrowIfNotMainThread("get_assetBundle");
    WWW* request = RequestOf(self);
    AssetBundle* bundle = GetAssetBundleFromWebRequest(*request);
    return bundle ? GetScriptingWrapper(bundle) : nullptr;
}

VANTU_BINDING void WWW_Set_Custom_PropThreadPriority(MonoObject* self, int32_t priority)
{
    RequestOf(self)->SetThreadPriority(priority);
}
} // namespace

void SetWWWImageDecoder(WWWImageDecoder* decoder)
{
    g_ImageDecoder = decoder;
}

VANTU_INTERNAL_CALL(VantuEngine_WWW_DestroyWWW, "VantuEngine.WWW::DestroyWWW", WWW_CUSTOM_DestroyWWW)
VANTU_INTERNAL_CALL(VantuEngine_WWW_InitWWW, "VantuEngine.WWW::InitWWW", WWW_CUSTOM_InitWWW)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_responseHeadersString, "VantuEngine.WWW::get_responseHeadersString",
                    WWW_Get_Custom_PropResponseHeadersString)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_bytes, "VantuEngine.WWW::get_bytes", WWW_Get_Custom_PropBytes)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_error, "VantuEngine.WWW::get_error", WWW_Get_Custom_PropError)
VANTU_INTERNAL_CALL(VantuEngine_WWW_GetTexture, "VantuEngine.WWW::GetTexture", WWW_CUSTOM_GetTexture)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_isDone, "VantuEngine.WWW::get_isDone", WWW_Get_Custom_PropIsDone)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_progress, "VantuEngine.WWW::get_progress",
                    WWW_Get_Custom_PropProgress)
// A call beyond the web class's listed eleven, kept: the game's service requests cancel a
// download past their reply limit as soon as its received bytes show it. The listed calls give
// the body only once the request is done (the progress is a fraction only when the response
// announced its length), so without it a server that streams far more would make the game hold
// all of it: unbounded memory avoided.
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_bytesDownloaded, "VantuEngine.WWW::get_bytesDownloaded",
                    WWW_Get_Custom_PropBytesDownloaded)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_url, "VantuEngine.WWW::get_url", WWW_Get_Custom_PropUrl)
VANTU_INTERNAL_CALL(VantuEngine_WWW_get_assetBundle, "VantuEngine.WWW::get_assetBundle",
                    WWW_Get_Custom_PropAssetBundle)
VANTU_INTERNAL_CALL(VantuEngine_WWW_set_threadPriority, "VantuEngine.WWW::set_threadPriority",
                    WWW_Set_Custom_PropThreadPriority)
