#pragma once
// What the animation system offers to classes that animate properties of their own kind: a
// binding object per (class ID, custom binding type) through which curves read and write the
// bound objects. Until the animation binding cache exists the default keeps no registrations,
// so nothing is animated through them.
#include <cstdint>
#include <string>

#include "Runtime/Core/Objects/PPtr.h"

class Object;

// A curve bound to one object. The value word is what a binding keeps to find the property again
// (a slot index, a property ID with its kind).
struct BoundCurve
{
    uint32_t customBinding = 0;
    Object* targetObject = nullptr;
};

// A curve's binding before it meets an object: the hashed transform path, the attribute word a
// binding made of its property path, the script, the class and the custom binding type. Stored in
// clips made for the animator as 20 bytes.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

class IAnimationBinding
{
  public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const = 0;
    // Whether a curve of that attribute (an object-reference curve or a float curve) binds here.
    virtual bool GenerateBinding(const std::string& attribute, bool isPPtrCurve) const = 0;
    // The same, keeping what the path says in the binding's attribute word.
    virtual bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& output) const
    {
        return GenerateBinding(attribute, isPPtrCurve);
    }
    // The kind of value the bound property holds (the message parameter kinds: 100001 boolean).
    virtual int32_t GetBoundValueType() const = 0;
    // Binds the curve to the target: fills the bound curve and answers the value type (a class ID
    // for object-reference curves).
    virtual int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const
    {
        bound.targetObject = &target;
        return GetBoundValueType();
    }
    // The conversions between a component's serialized property path and a curve attribute path
    // (the second from a bound curve). Each writes the empty text unless the binding knows the
    // path.
    virtual void SerializedPropertyPathToCurveAttribute(Object* component, const std::string& propertyPath,
                                                        std::string& attribute) const
    {
        attribute.clear();
    }
    virtual void CurveAttributeToSerializedPropertyPath(const BoundCurve& bound,
                                                        std::string& propertyPath) const
    {
        propertyPath.clear();
    }
};

class AnimationBindingCacheInterface
{
  public:
    virtual ~AnimationBindingCacheInterface() = default;
    // Null removes the registration.
    virtual void RegisterIAnimationBinding(int32_t classID, int32_t customBindingType,
                                           IAnimationBinding* binding)
    {
    }
};

// Never null.
AnimationBindingCacheInterface& GetAnimationBindingCacheInterface();
// Null restores the default.
void SetAnimationBindingCacheInterface(AnimationBindingCacheInterface* cache);
