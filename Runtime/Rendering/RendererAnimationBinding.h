#pragma once
// What animation curves reach on renderers beyond plain serialized fields: the material in each
// slot (object-reference curves on "m_Materials.Array.data[N]"), material properties seen
// through the renderer's property block (float curves on "material.NAME", "material.NAME.r" ...
// "material.NAME.w") and the sprite of a sprite renderer (an object-reference curve on
// "m_Sprite"). The renderer classes register one instance of each with the animation binding
// cache when they start and remove them when they shut down.
#include "Runtime/Core/Objects/AnimationBindingInterface.h"

// Material slots of a renderer: the attribute and the bound curve's target pointer hold the slot
// index.
class RendererAnimationBinding final : public IAnimationBinding
{
  public:
    static constexpr int32_t kCustomBindingType = 21;
    static constexpr int32_t kValueType = 21;

    float GetFloatValue(const GenericBoundCurve&) const override { return 0; }
    void SetFloatValue(const GenericBoundCurve&, float) const override {}
    void SetPPtrValue(const GenericBoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const GenericBoundCurve& bound) const override;
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                         GenericBinding& output) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, void*& targetPtr) const override;
};

// The property word: bits 30-31 the kind, bits 28-29 the component, bits 0-27 the name's hash
// (generated) or the property ID (bound).
enum RendererMaterialPropertyKind : uint32_t
{
    kMaterialPropertyVector = 0,
    kMaterialPropertyColor = 1,
    kMaterialPropertyFloat = 2,
};

class RendererMaterialAnimationBinding final : public IAnimationBinding
{
  public:
    static constexpr int32_t kCustomBindingType = 22;
    static constexpr int32_t kValueType = 100002;
    static constexpr uint32_t kPropertyMask = 0x0FFFFFFF;

    static uint32_t Kind(uint32_t word) { return word >> 30; }
    static int Component(uint32_t word) { return int((word >> 28) & 3); }

    float GetFloatValue(const GenericBoundCurve& bound) const override;
    void SetFloatValue(const GenericBoundCurve& bound, float value) const override;
    void SetPPtrValue(const GenericBoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const GenericBoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                         GenericBinding& output) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, void*& targetPtr) const override;
};

class SpriteRendererAnimationBinding final : public IAnimationBinding
{
  public:
    static constexpr int32_t kCustomBindingType = 23;
    static constexpr int32_t kValueType = 213;

    float GetFloatValue(const GenericBoundCurve&) const override { return 0; }
    void SetFloatValue(const GenericBoundCurve&, float) const override {}
    void SetPPtrValue(const GenericBoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const GenericBoundCurve& bound) const override;
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                         GenericBinding& output) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, void*& targetPtr) const override;
};

// The renderer classes' start-up and shut-down hooks call these.
void InitializeRendererAnimationBindings();
void CleanupRendererAnimationBindings();
void InitializeSpriteRendererAnimationBinding();
void CleanupSpriteRendererAnimationBinding();
