// Internal calls of VantuEngine.AssetBundle and VantuEngine.AssetBundleCreateRequest: a
// bundle's main asset and its unloading, and the bundle of a creation request.
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Assets/AssetBundle.h"
#include "Runtime/Player/Assets/AssetBundleCreateRequest.h"

namespace
{
// An internal call with a receiver: GetReceiverOrRaise turns the managed wrapper into a reference,
// so no null test follows it. A bundle with no main asset gives null to the script instead of an
// exception.
VANTU_BINDING MonoObject* AssetBundle_Get_Custom_PropMainAsset(MonoObject* self)
{
    AssetBundle& bundle = GetReceiverOrRaise<AssetBundle>(self, ClassID_AssetBundle, "get_mainAsset");
    Object* asset = bundle.GetMainAsset();
    return asset ? GetScriptingWrapper(asset) : nullptr;
}

// The flag arrives as Mono's MonoBoolean and goes through BindingBool before the engine sees it.
// The call on the bundle is the last use of the reference here; keep it last if steps are added.
VANTU_BINDING void AssetBundle_CUSTOM_Unload(MonoObject* self, MonoBoolean unloadAllLoadedObjects)
{
    GetReceiverOrRaise<AssetBundle>(self, ClassID_AssetBundle, "Unload")
        .Unload(BindingBool(unloadAllLoadedObjects));
}

// A request without a native operation has no bundle and nothing to change.
VANTU_BINDING MonoObject* AssetBundleCreateRequest_Get_Custom_PropAssetBundle(MonoObject* self)
{
    // The handle lookup below is not given the method's name, so the thread check stands on its
    // own and comes first, before the request is read.
    ThrowIfNotMainThread("get_assetBundle");
    // The cast is not checked: self must be the wrapper of an AssetBundleCreateRequest, since the
    // record carries no type that is tested here.
    AssetBundleCreateRequest* request = static_cast<AssetBundleCreateRequest*>(GetHandleRecord(self));
    // Two nulls end in the same answer: no native request, or a request that has no bundle to
    // give.
    AssetBundle* bundle = request ? request->GetAssetBundle() : nullptr;
    return bundle ? GetScriptingWrapper(bundle) : nullptr;
}

VANTU_BINDING void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(MonoObject* self)
{
    ThrowIfNotMainThread("DisableCompatibilityChecks");
    if (AssetBundleCreateRequest* request = static_cast<AssetBundleCreateRequest*>(GetHandleRecord(self)))
        request->DisableCompatibilityChecks();
}
} // namespace

// Each entry ties a managed method, by its full name, to the function above; the string must match
// the managed declaration exactly.
VANTU_INTERNAL_CALL(VantuEngine_AssetBundle_get_mainAsset, "VantuEngine.AssetBundle::get_mainAsset",
                    AssetBundle_Get_Custom_PropMainAsset)
VANTU_INTERNAL_CALL(VantuEngine_AssetBundle_Unload, "VantuEngine.AssetBundle::Unload",
                    AssetBundle_CUSTOM_Unload)
VANTU_INTERNAL_CALL(VantuEngine_AssetBundleCreateRequest_get_assetBundle,
                    "VantuEngine.AssetBundleCreateRequest::get_assetBundle",
                    AssetBundleCreateRequest_Get_Custom_PropAssetBundle)
VANTU_INTERNAL_CALL(VantuEngine_AssetBundleCreateRequest_DisableCompatibilityChecks,
                    "VantuEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
                    AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks)
