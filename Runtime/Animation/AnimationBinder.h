#pragma once
// The curve path binder of legacy animation: resolves a curve's key (transform path below the
// animated root, class ID, attribute, script) to the value it drives. The local position,
// rotation and scale of a transform, the active flag of a game object, material properties of
// a renderer (class 21) and blend shapes of a skinned mesh renderer are known by name; every
// other float, bool or material and sprite reference field is found through its class's type
// tree, which the binder keeps per class (script fields through the behaviour's own tree, made
// anew each time).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sparsehash/dense_hash_set>

#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/TypeTree.h"

class MonoScript;
class Object;
class Transform;

// What a bound curve writes into.
enum BoundCurveKind : uint32_t
{
    kBindUnbound = 0,
    kBindPosition = 1,
    kBindRotation = 2,
    kBindScale = 3,
    kBindFloat = 5,
    kBindBool = 6,
    kBindBlendShape = 7, // the channel index in the type's upper bits
    kBindGameObjectActive = 8,
    kBindMaterialReference = 9, // object-reference fields: bound, never written by float curves
    kBindSpriteReference = 10,
    // Material properties of a renderer: the material index in the target pointer, the
    // property name ID's low 24 bits in type bits 4-27 and the component in bits 28-31.
    kBindMaterialFloat = 11,
    kBindMaterialVectorComponent = 12,
    kBindMaterialScaleOffsetComponent = 13,
};

// One distinct curve binding of an Animation component.
struct AnimationBoundCurve
{
    int32_t targetInstanceID = 0; // detects a destroyed or replaced target
    void* targetPtr = nullptr;
    uint32_t type = kBindUnbound;
    uint32_t stateMask = 0; // bit k: active state k has a curve for this binding
    Object* targetObject = nullptr;

    uint32_t GetKind() const { return type & 0xF; }
    // Writes one number into a float, bool or active-flag target; false when nothing was written.
    bool SetFloatValue(float value) const;
};

struct CurveBindingKey
{
    std::string path;
    int32_t classID = 0;
    std::string attribute;
    MonoScript* script = nullptr;
    uint32_t hash = 0;
    int32_t index = 0; // in a key set, the number it was given there; not part of equality

    bool operator==(const CurveBindingKey& other) const
    {
        return hash == other.hash && classID == other.classID && script == other.script &&
               path == other.path && attribute == other.attribute;
    }
};

struct CurveBindingKeyHash
{
    size_t operator()(const CurveBindingKey& key) const { return key.hash; }
};

// The distinct keys of a rebinding, each numbered by its order of insertion: open addressing over
// at least 32 buckets, kept between a fifth and a half full. Hashed keys are never 0 or 1, the
// hashes of the empty and the deleted key.
struct CurveKeySet : google::dense_hash_set<CurveBindingKey, CurveBindingKeyHash>
{
    CurveKeySet();
};

class AnimationBinder
{
  public:
    static void HashKey(CurveBindingKey& key);
    // The key's number: the set's size when it was inserted.
    static int InsertKey(CurveKeySet& set, const CurveBindingKey& key);

    void BindCurves(const CurveKeySet& set, Transform& root, dynamic_array<AnimationBoundCurve>& bound,
                    std::vector<Transform*>& animatedTransforms, uint32_t& changeMask);
    bool BindCurve(const CurveBindingKey& key, AnimationBoundCurve& bound, Transform& root);
    bool BindAttribute(int32_t classID, Object& target, const std::string& attribute, void*& pointer,
                       uint32_t& type);
    // Tells a component that one of its serialized fields was written (awake mode 16). Sampling
    // a clip onto a game object binds through the generic binding cache instead, which wakes the
    // fields it writes in the same way and wakes transforms as after loading.
    static void WakeBoundObject(const AnimationBoundCurve& bound);
    void Clear() { m_TypeTrees.clear(); }

  private:
    std::map<int32_t, std::unique_ptr<TypeTree>> m_TypeTrees;
};

AnimationBinder& GetAnimationBinder();
void ReleaseAnimationBinder();
