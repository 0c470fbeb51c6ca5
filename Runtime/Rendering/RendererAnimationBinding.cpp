/*
 * Turns curve attributes into 32-bit words and uses them to read and write renderers' material
 * slots, material properties and sprites. GenerateBinding checks the attribute text and packs what
 * it names into output.attribute. For the two material bindings, BindValue then stores that word
 * in the target pointer, which holds a number and not an address, and the get and set methods take
 * it back with BoundWord. The globals below hold one instance of each binding, made by the
 * initialize functions and deleted by the clean-up functions.
 */
#include "Runtime/Rendering/RendererAnimationBinding.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
RendererAnimationBinding* g_MaterialSlots = nullptr;
RendererMaterialAnimationBinding* g_MaterialProperties = nullptr;
SpriteRendererAnimationBinding* g_Sprite = nullptr;

// Gives null for an empty target or one that is not a renderer. The type check must come before
// the static_cast, which verifies nothing itself.
Renderer* TargetRenderer(const GenericBoundCurve& bound)
{
    Object* target = bound.targetObject;
    return target && target->IsDerivedFrom(ClassID_Renderer) ? static_cast<Renderer*>(target) : nullptr;
}

SpriteRenderer* TargetSpriteRenderer(const GenericBoundCurve& bound)
{
    Object* target = bound.targetObject;
    return target && target->IsDerivedFrom(ClassID_SpriteRenderer) ? static_cast<SpriteRenderer*>(target)
                                                                   : nullptr;
}

// The slot index of "m_Materials.Array.data[N]"; -1 for any other path or a number that is not
// a slot.
int MaterialSlotOfPath(const std::string& path)
{
    static const char kPrefix[] = "m_Materials.Array.data[";
    if (path.find('[') == std::string::npos || path.find(']') == std::string::npos ||
        path.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0)
        return -1;
    // For "m_Materials.Array.data[2]" the digits start right after the bracket and strtol stops at
    // the closing one, giving 2. With "data[]" nothing is consumed, so end stays at digits and the
    // path is refused; "data[-1]" parses but fails the sign test.
    const char* digits = path.c_str() + sizeof(kPrefix) - 1;
    char* end = nullptr;
    const long slot = std::strtol(digits, &end, 10);
    if (end == digits || slot < 0 || slot > 0x7FFFFFFF)
        return -1;
    return int(slot);
}

// Does nothing when the binding exists already, so a repeated start-up neither leaks an instance
// nor replaces the one given to the cache.
template <class T> void Register(int32_t classID, int32_t type, T*& binding)
{
    if (binding)
        return;
    binding = new T();
    GetAnimationBindingCacheInterface().RegisterIAnimationBinding(classID, type, binding);
}

template <class T> void Unregister(int32_t classID, int32_t type, T*& binding)
{
    if (!binding)
        return;
    // The cache must not keep a pointer to the freed binding.
    GetAnimationBindingCacheInterface().RegisterIAnimationBinding(classID, type, nullptr);
    delete binding;
    binding = nullptr;
}
} // namespace

// Material slots.

bool RendererAnimationBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                               GenericBinding& output) const
{
    const int slot = MaterialSlotOfPath(attribute);
    if (slot < 0 || !isPPtrCurve)
        return false;
    output.attribute = uint32_t(slot);
    return true;
}

int32_t RendererAnimationBinding::BindValue(Object&, const GenericBinding& binding, void*& targetPtr) const
{
    targetPtr = BoundWordPointer(binding.attribute);
    return kValueType;
}

void RendererAnimationBinding::SetPPtrValue(const GenericBoundCurve& bound, int32_t instanceID) const
{
    Renderer* renderer = TargetRenderer(bound);
    // The slot is checked on each write and not at binding time, because the material list can be
    // resized while a curve stays bound and SetMaterial does not check the index. With two
    // materials, slot 2 is ignored.
    if (renderer && BoundWord(bound) < uint32_t(renderer->GetMaterialCount()))
        renderer->SetMaterial(PPtr<Vantu::Material>(instanceID), int(BoundWord(bound)));
}

int32_t RendererAnimationBinding::GetPPtrValue(const GenericBoundCurve& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (!renderer || BoundWord(bound) >= uint32_t(renderer->GetMaterialCount()))
        return 0;
    return renderer->GetMaterialPPtr(int(BoundWord(bound))).GetInstanceID();
}

// Material properties.

bool RendererMaterialAnimationBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                       GenericBinding& output) const
{
    static const char kPrefix[] = "material.";
    if (isPPtrCurve || attribute.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0)
        return false;
    const std::string rest = attribute.substr(sizeof(kPrefix) - 1);
    const size_t dot = rest.find('.');
    const std::string name = rest.substr(0, dot);
    // Only 28 bits of the hash are kept, because the top four carry the component and the kind.
    // BindValue must look the name up under the same mask.
    const uint32_t hash = GetPropertyNameHash(name.c_str()) & kPropertyMask;
    if (dot == std::string::npos)
    {
        output.attribute = hash | (kMaterialPropertyFloat << 30);
        return true;
    }
    // Exactly one character may follow the first dot, so "material._Color.rg" and
    // "material._Color." are both refused.
    if (rest.size() != dot + 2)
        return false;
    static const char kColor[] = "rgba", kVector[] = "xyzw";
    const char suffix = rest[dot + 1];
    uint32_t kind;
    const char* found;
    // strchr also matches the terminating zero of the list, so a zero suffix has to be ruled out
    // separately.
    if ((found = std::strchr(kColor, suffix)) && suffix)
        kind = kMaterialPropertyColor;
    else if ((found = std::strchr(kVector, suffix)) && suffix)
        kind = kMaterialPropertyVector;
    else
        return false;
    // The position in the list is the component. For "material._Color.a" it is 3 and the kind is
    // 1, so 0x30000000 and 0x40000000 are added to the hash, together 0x70000000.
    const uint32_t component = uint32_t(found - (kind == kMaterialPropertyColor ? kColor : kVector));
    output.attribute = hash | (component << 28) | (kind << 30);
    return true;
}

int32_t RendererMaterialAnimationBinding::BindValue(Object&, const GenericBinding& binding,
                                                    void*& targetPtr) const
{
    const int32_t id = FindPropertyIDByNameHash(binding.attribute & kPropertyMask);
    // A name without a property ID gets all 28 bits set. The mask keeps the -1 out of the kind and
    // component bits, which are carried over unchanged.
    const uint32_t property = id == -1 ? kPropertyMask : uint32_t(id) & kPropertyMask;
    targetPtr = BoundWordPointer(property | (binding.attribute & ~kPropertyMask));
    return kValueType;
}

// Writes go to the renderer's property block and not to its materials, so a shared material keeps
// its values. Vector and color kinds replace one of four components per call.
void RendererMaterialAnimationBinding::SetFloatValue(const GenericBoundCurve& bound, float value) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (!renderer)
        return;
    CustomPropertyBlock& block = renderer->GetOrCreateCustomProperties();
    const int32_t id = int32_t(BoundWord(bound) & kPropertyMask);
    switch (Kind(BoundWord(bound)))
    {
    case kMaterialPropertyVector:
        block.ReplacePartialFloatProperty(id, value, 4, Component(BoundWord(bound)));
        break;
    case kMaterialPropertyColor:
        block.ReplacePartialFloatColorProperty(id, value, 4, Component(BoundWord(bound)));
        break;
    case kMaterialPropertyFloat:
        block.ReplacePropertyFloat(id, value);
        break;
    default:
        break;
    }
    // The hash has to follow each change of the block, or it would still describe the old values.
    renderer->UpdateCustomPropertiesHash();
}

float RendererMaterialAnimationBinding::GetFloatValue(const GenericBoundCurve& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (!renderer)
        return 0;
    const int32_t id = int32_t(BoundWord(bound) & kPropertyMask);
    const uint32_t kind = Kind(BoundWord(bound));
    const int component = Component(BoundWord(bound));
    // The block wins over the materials, as SetFloatValue writes there. When it does not hold the
    // property, control falls through to the materials below.
    if (const CustomPropertyBlock* block = renderer->GetCustomProperties())
    {
        float color[4];
        if (kind == kMaterialPropertyVector)
        {
            if (const float* vector = block->FindVector(id))
                return vector[component];
        }
        else if (kind == kMaterialPropertyColor)
        {
            if (block->GetColor(id, color))
                return color[component];
        }
        else if (kind == kMaterialPropertyFloat)
        {
            if (const float* f = block->FindFloat(id))
                return *f;
        }
    }
    // The first slot whose material has the property decides, even when later slots hold other
    // values; empty slots are skipped.
    for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
    {
        Vantu::Material* material = renderer->GetMaterial(slot);
        if (!material || !material->HasProperty(id))
            continue;
        if (kind == kMaterialPropertyFloat)
            return material->GetFloat(id);
        const MaterialColor c = material->GetColor(id);
        const float values[4] = {c.r, c.g, c.b, c.a};
        return values[component];
    }
    return 0;
}

// The sprite.

bool SpriteRendererAnimationBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                     GenericBinding& output) const
{
    if (!isPPtrCurve || attribute != "m_Sprite")
        return false;
    output.attribute = 0;
    return true;
}

// targetPtr is left as it came: there is just one sprite to address, and the get and set methods
// read only the target object.
int32_t SpriteRendererAnimationBinding::BindValue(Object&, const GenericBinding&, void*&) const
{
    return kValueType;
}

void SpriteRendererAnimationBinding::SetPPtrValue(const GenericBoundCurve& bound, int32_t instanceID) const
{
    if (SpriteRenderer* renderer = TargetSpriteRenderer(bound))
        renderer->SetSprite(PPtr<Sprite>(instanceID));
}

int32_t SpriteRendererAnimationBinding::GetPPtrValue(const GenericBoundCurve& bound) const
{
    SpriteRenderer* renderer = TargetSpriteRenderer(bound);
    return renderer ? renderer->GetSprite().GetInstanceID() : 0;
}

void InitializeRendererAnimationBindings()
{
    Register(ClassID_Renderer, RendererAnimationBinding::kCustomBindingType, g_MaterialSlots);
    Register(ClassID_Renderer, RendererMaterialAnimationBinding::kCustomBindingType, g_MaterialProperties);
}

void CleanupRendererAnimationBindings()
{
    Unregister(ClassID_Renderer, RendererAnimationBinding::kCustomBindingType, g_MaterialSlots);
    Unregister(ClassID_Renderer, RendererMaterialAnimationBinding::kCustomBindingType, g_MaterialProperties);
}

void InitializeSpriteRendererAnimationBinding()
{
    Register(ClassID_SpriteRenderer, SpriteRendererAnimationBinding::kCustomBindingType, g_Sprite);
}

void CleanupSpriteRendererAnimationBinding()
{
    Unregister(ClassID_SpriteRenderer, SpriteRendererAnimationBinding::kCustomBindingType, g_Sprite);
}
