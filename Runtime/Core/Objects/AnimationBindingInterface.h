#pragma once
// What the animation system offers to classes that animate properties of their own kind: a
// binding object per (class ID, custom binding type) through which curves read and write the
// bound objects. Until the animation binding cache exists the default keeps no registrations,
// so nothing is animated through them.
#include <cstdint>
#include <string>

#include "Runtime/Core/Objects/PPtr.h"

class Object;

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

class IAnimationBinding;

// A curve of the animator bound to one value: where the value is (kinds 5 and 6), what it is,
// and, for a custom binding, the binding and whatever it keeps in the target pointer to find the
// value again (a slot index, a property word). The value operations are the animation system's.
struct GenericBoundCurve
{
    enum Kind : int32_t
    {
        kUnbound = 0,
        kFloat = 5,
        kBool = 6,
        kGameObjectActive = 7,
        // Kinds from 20 on are the custom type of a custom binding.
    };

    void* targetPtr = nullptr;
    int32_t kind = kUnbound;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;

    void SetValue(float value) const;
    float GetValue() const;
    void SetPPtrValue(int32_t instanceID) const;
    int32_t GetPPtrValue() const;
    // Kinds 5 and 6: the caller wakes the target object (awake mode 16) after writing.
    bool IsSerializedField() const { return kind == kFloat || kind == kBool; }
};

// A number a custom binding keeps in the target pointer field, and back.
inline void* BoundWordPointer(uint32_t word)
{
    return reinterpret_cast<void*>(uintptr_t(word));
}
inline uint32_t BoundWord(const GenericBoundCurve& bound)
{
    return uint32_t(reinterpret_cast<uintptr_t>(bound.targetPtr));
}

// A custom binding: how curves of one class and custom type read and write what they animate.
// The bindings are process-wide objects owned by the classes that register them; nothing deletes
// one through this interface, which has no virtual destructor, so its slots are exactly these.
class IAnimationBinding
{
  public:
    virtual float GetFloatValue(const GenericBoundCurve& bound) const = 0;
    virtual void SetFloatValue(const GenericBoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const GenericBoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const GenericBoundCurve& bound) const = 0;
    // Whether a curve of that attribute (an object-reference curve or a float curve) binds here;
    // when it does, what the path says is kept in the binding's attribute word.
    virtual bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& output) const = 0;
    // Binds the curve to the target: the value type (100001 a bool-like value, 100002 a float, a
    // class ID for object-reference curves) or -1; may keep a value in the target pointer.
    virtual int32_t BindValue(Object& target, const GenericBinding& binding, void*& targetPtr) const = 0;
    // The conversions between a component's serialized property path and a curve attribute path
    // (the second from a bound curve). Each writes the empty text unless the binding knows the
    // path.
    virtual void SerializedPropertyPathToCurveAttribute(Object* component, const std::string& propertyPath,
                                                        std::string& attribute) const
    {
        attribute.clear();
    }
    virtual void CurveAttributeToSerializedPropertyPath(const GenericBoundCurve& bound,
                                                        std::string& propertyPath) const
    {
        propertyPath.clear();
    }

  protected:
    ~IAnimationBinding() = default;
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
