/*
 * Connects animation curves to blend shape weights by turning a channel name into a hash, the hash
 * into a channel index, and the index into a weight on the renderer. GenerateBinding makes the
 * hash, BindValue looks it up in the target's mesh and stores the index in the target pointer, and
 * the float accessors read it back from there. Two further methods translate between curve
 * attributes and serialized paths. The binding object holds no state of its own, so a single
 * instance, registered at start-up and deleted at shut-down, serves every renderer.
 */
#include "Runtime/Rendering/BlendShapeAnimationBinding.h"

#include <cstdlib>
#include <string>
#include <cstring>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Player/WebFiles/Crc32.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"

namespace
{
const char kAttributePrefix[] = "blendShape.";
const char kPathPrefix[] = "m_BlendShapeWeights.Array.data[";

BlendshapePropertyBinding* g_Binding = nullptr;

// Gives null for a missing target or one of another class; reading a weight then answers 0 and
// writing one does nothing.
SkinnedMeshRenderer* TargetRenderer(const GenericBoundCurve& bound)
{
    Object* target = bound.targetObject;
    return target && target->IsDerivedFrom(ClassID_SkinnedMeshRenderer) ? static_cast<SkinnedMeshRenderer*>(target)
                                                                         : nullptr;
}

// A text shorter than the prefix compares unequal, so no length check is needed first.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}
} // namespace

float BlendshapePropertyBinding::GetFloatValue(const GenericBoundCurve& bound) const
{
    SkinnedMeshRenderer* renderer = TargetRenderer(bound);
    return renderer ? renderer->GetBlendShapeWeight(int(BoundWord(bound))) : 0.0f;
}

void BlendshapePropertyBinding::SetFloatValue(const GenericBoundCurve& bound, float value) const
{
    if (SkinnedMeshRenderer* renderer = TargetRenderer(bound))
        renderer->SetBlendShapeWeight(int(BoundWord(bound)), value);
}

// Hashes only what follows the prefix: "blendShape.Smile" yields the CRC-32 of "Smile". Object
// reference curves are refused because a weight is a float. Only the attribute field of output is
// written.
bool BlendshapePropertyBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                GenericBinding& output) const
{
    if (isPPtrCurve || !StartsWith(attribute, kAttributePrefix))
        return false;
    const std::string name = attribute.substr(strlen(kAttributePrefix));
    output.attribute = Crc32Final(Crc32Update(Crc32Init(), name.data(), name.size()));
    return true;
}

int32_t BlendshapePropertyBinding::BindValue(Object& target, const GenericBinding& binding, void*& targetPtr) const
{
    if (!target.IsDerivedFrom(ClassID_SkinnedMeshRenderer))
        return -1;
    Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
    if (!mesh)
        return -1;
    const int index = mesh->m_Shapes.GetChannelIndexByHash(binding.attribute);
    if (index < 0)
        return -1;
    // The index itself travels in the pointer, which must never be dereferenced. It belongs to the
    // mesh the renderer has now, and the accessors do not look the name up again.
    targetPtr = BoundWordPointer(uint32_t(index));
    return kValueType;
}

void BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(Object* component,
                                                                       const std::string& propertyPath,
                                                                       std::string& attribute) const
{
    // Cleared first, so that each early return below leaves the empty string that means no match.
    attribute.clear();
    if (!StartsWith(propertyPath, kPathPrefix))
        return;
    const char* digits = propertyPath.c_str() + strlen(kPathPrefix);
    char* end = nullptr;
    // For "m_BlendShapeWeights.Array.data[3]" parsing starts after the bracket and stops at the
    // closing one, giving 3. If there is no digit, end stays at digits and the path is turned
    // down.
    const long index = strtol(digits, &end, 10);
    if (end == digits || index < 0 || !component || !component->IsDerivedFrom(ClassID_SkinnedMeshRenderer))
        return;
    Mesh* mesh = static_cast<SkinnedMeshRenderer*>(component)->GetMesh();
    if (!mesh || size_t(index) >= mesh->m_Shapes.channels.size())
        return;
    attribute = kAttributePrefix + mesh->m_Shapes.GetChannelName(int(index));
}

// Needs neither the renderer nor its mesh, since the bound index is all the path contains: index 3
// gives "m_BlendShapeWeights.Array.data[3]".
void BlendshapePropertyBinding::CurveAttributeToSerializedPropertyPath(const GenericBoundCurve& bound,
                                                                       std::string& propertyPath) const
{
    propertyPath = kPathPrefix + std::to_string(BoundWord(bound)) + "]";
}

void InitializeBlendShapeAnimationBinding()
{
    // A repeated call registers the same instance again instead of allocating another.
    if (!g_Binding)
        g_Binding = new BlendshapePropertyBinding();
    GetAnimationBindingCacheInterface().RegisterIAnimationBinding(
        ClassID_SkinnedMeshRenderer, BlendshapePropertyBinding::kCustomBindingType, g_Binding);
}

void CleanupBlendShapeAnimationBinding()
{
    // Unregistering comes before the delete, so that the registry is not left with a pointer to a
    // destroyed object. Resetting g_Binding lets start-up run again.
    GetAnimationBindingCacheInterface().RegisterIAnimationBinding(
        ClassID_SkinnedMeshRenderer, BlendshapePropertyBinding::kCustomBindingType, nullptr);
    delete g_Binding;
    g_Binding = nullptr;
}
