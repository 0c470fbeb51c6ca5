/*
 * Keeps the made bundle as an instance ID and resolves and type-checks it on each request, so no
 * pointer is held; setting null still marks the operation done.
 */
#include "Runtime/Player/Assets/AssetBundleCreateRequest.h"

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Player/Assets/AssetBundle.h"

AssetBundle* AssetBundleCreateRequest::GetAssetBundle() const
{
    Object* object = m_BundleID != 0 ? ResolveInstanceID(m_BundleID) : nullptr;
    return object && object->IsDerivedFrom(ClassID_AssetBundle) ? static_cast<AssetBundle*>(object) : nullptr;
}

void AssetBundleCreateRequest::SetAssetBundle(AssetBundle* bundle)
{
    m_BundleID = bundle ? bundle->GetInstanceID() : 0;
    m_Done = true;
}
