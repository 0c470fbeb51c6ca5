#pragma once
// The generic binding cache: binds the hashed curve bindings of clips made for the animator
// (GenericBinding: CRC-32 of the transform path and of the dotted field path) to live values
// below an animated root. Float and bool fields of components and scripts are found in
// per-class (and per-script-class) tables of their animatable fields sorted by attribute hash;
// the active flag of a game object is known by name; everything else goes to the custom
// bindings other subsystems register (blend shapes, renderer materials, sprites, script enable
// flags). Curves named by text (the clips of legacy animation) bind through the same tables when
// a clip is sampled once onto a game object. It is the process's animation binding cache, made
// before any class registers a custom binding.
//
// Main thread only; the tables are built on first use without locks.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/AnimationBindingInterface.h"
#include "Runtime/Mono/MonoTypes.h"

class Transform;

// Value types answered by binding.
constexpr int32_t kBoundValueBool = 100001;
constexpr int32_t kBoundValueFloat = 100002;

// GenericBoundCurve, the bound curve of this cache, is declared with the binding interface.

class GenericAnimationBindingCache : public AnimationBindingCacheInterface
{
  public:
    static constexpr int kCustomTypeCount = 25;
    static constexpr int kClassTableCount = 236;

    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache() override;

    void RegisterIAnimationBinding(int32_t classID, int32_t customType, IAnimationBinding* binding) override;
    // The value type (kBoundValueBool, kBoundValueFloat, a class ID for object-reference
    // bindings) or −1 when the binding does not bind below the target transform.
    int32_t BindGeneric(const GenericBinding& binding, Transform& target, GenericBoundCurve& bound);
    // Object-reference curves: custom bindings only.
    int32_t BindPPtrGeneric(const GenericBinding& binding, Transform& target, GenericBoundCurve& bound);
    void ClearScriptTables();
    // A curve named by text, as the clips of legacy animation name theirs: the transform path
    // below the root ("" is the root itself), the class ID, the attribute and the script (for
    // class 114). 1 when bound, with the target object and the location of the value in the
    // bound curve; 0 otherwise, the bound curve then unbound. The local rotation, position and
    // scale of a transform (class 4, "m_LocalRotation", "m_LocalPosition", "m_LocalScale") are
    // located at their first float, followed by the other three, two and two: the caller stores
    // them and wakes the transform. Any other attribute is first offered to the custom bindings
    // registered for the class or a base of it and otherwise looked up by its hash, as the hashed
    // bindings are.
    int32_t BindCurve(Transform& root, const std::string& path, int32_t classID, const std::string& attribute,
                      Object* script, GenericBoundCurve& bound);
    // Sets a float through a bound curve (converted to the property's type) and applies it to
    // the target object: a serialized field wakes its object (awake mode 16), as after every
    // write of bound values.
    static void SetFloatAndApply(const GenericBoundCurve& bound, float value);

    const std::vector<std::pair<int32_t, int32_t>>& GetRegistrations() const { return m_Registrations; }
    IAnimationBinding* GetCustomBinding(int32_t customType) const;

    struct Entry
    {
        uint32_t attributeHash;
        int32_t offset;
        int32_t kind;
    };
    struct PropertyTable
    {
        MonoClass* scriptClass = nullptr;
        int32_t classID = 0;
        std::vector<Entry> entries; // by ascending attribute hash
    };

  private:
    int32_t BindCustom(const GenericBinding& binding, Transform& target, GenericBoundCurve& bound);
    int32_t BindScript(const GenericBinding& binding, Transform& target, GenericBoundCurve& bound);
    int32_t BindClass(const GenericBinding& binding, Transform& target, GenericBoundCurve& bound);
    static int32_t Lookup(const PropertyTable& table, uint32_t attribute, Object& owner, void* base,
                          GenericBoundCurve& bound);

    std::vector<std::pair<int32_t, int32_t>> m_Registrations;
    IAnimationBinding* m_CustomBindings[kCustomTypeCount] = {};
    std::unique_ptr<PropertyTable> m_ClassTables[kClassTableCount];
    std::vector<std::unique_ptr<PropertyTable>> m_ScriptTables;
    uint32_t m_ActiveFlagHash;
};

// The process's cache, installed as the animation binding cache; made with the runtime statics
// (or on first use where there are none).
GenericAnimationBindingCache& GetGenericAnimationBindingCache();
// The CRC-32 of a path or attribute text, as the generic bindings hash them.
uint32_t GenericBindingHash(const char* text);
