/*
 * Turns animation curve keys (a path, a class, an attribute) into records that say where a sampled
 * value goes, and writes float values through those records. Keys are first gathered in a
 * CurveKeySet, where InsertKey gives each distinct key a dense index; BindCurves then resolves the
 * set against a root transform and stores each record at its key's index. A record's type packs
 * the kind of target into the low 4 bits and, for blend shapes and materials, more data above
 * them, which SetFloatValue unpacks again. Plain float and bool fields are written straight into
 * memory, so WakeBoundObject exists to tell their owner afterwards.
 */
#include "Runtime/Animation/AnimationBinder.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
AnimationBinder* g_Binder = nullptr;

// The result stays below 2^28: the top four bits are folded back into bits 4 to 7 and cleared on
// every step, so the next shift by 4 loses nothing. For "ab", 0x61 becomes 0x610 + 0x62 = 0x672.
// An empty string gives 0.
uint32_t ElfHash(const std::string& text)
{
    uint32_t h = 0;
    for (char c : text)
    {
        // The cast through int8_t makes bytes above 0x7F negative whether the platform's char is
        // signed or not, so a name hashes alike everywhere.
        h = (h << 4) + uint32_t(int32_t(int8_t(c)));
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= 0x0FFFFFFFu;
    }
    return h;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // With a start position of 0, rfind can match only at the very beginning and does not search
    // the rest of the text.
    return text.rfind(prefix, 0) == 0;
}

// "[index].name.component" or "name.component" or a float property's "name".
bool BindMaterialProperty(const std::string& attribute, void*& pointer, uint32_t& type)
{
    size_t start = 0;
    long index = 0;
    if (StartsWith(attribute, "["))
    {
        const size_t dot = attribute.find('.');
        if (dot == std::string::npos)
            return false;
        // strtol stops at the closing bracket, so "[2]._Color.g" gives material index 2 and leaves
        // "_Color.g" to parse. Without a bracket the index stays 0.
        index = std::strtol(attribute.c_str() + 1, nullptr, 10);
        start = dot + 1;
    }
    const std::string property = attribute.substr(start);
    const size_t dot = property.find('.');
    uint32_t kind = kBindMaterialFloat, component = 0;
    std::string name = property;
    if (dot != std::string::npos)
    {
        name = property.substr(0, dot);
        const std::string part = property.substr(dot + 1);
        const char selector = part.empty() ? '\0' : part[0];
        const char last = attribute.back();
        kind = kBindMaterialVectorComponent;
        // Apart from 'r', which must stand alone, only the first letter after the dot decides, so
        // whole words starting with 's' or 'o' are accepted too.
        switch (selector)
        {
        case 'r':
            if (part.size() != 1)
                return false;
            component = 0;
            break;
        case 'x':
            component = 0;
            break;
        case 'g':
        case 'y':
            component = 1;
            break;
        case 'b':
        case 'z':
            component = 2;
            break;
        case 'a':
        case 'w':
            component = 3;
            break;
        case 's':
            kind = kBindMaterialScaleOffsetComponent;
            // Scale takes components 0 and 1, offset takes 2 and 3, and the axis is the last
            // letter of the whole attribute: "_MainTex.offset.y" gives component 3.
            component = last == 'x' ? 0 : 1;
            break;
        case 'o':
            kind = kBindMaterialScaleOffsetComponent;
            component = last == 'x' ? 2 : 3;
            break;
        default:
            return false;
        }
    }
    const uint32_t id = uint32_t(FastPropertyName(name.c_str()).index) & 0xFFFFFFu;
    // For material kinds the pointer slot carries the material index, not an address; it must
    // never be dereferenced, and SetFloatValue casts it back to an int.
    pointer = reinterpret_cast<void*>(intptr_t(index));
    // Bits 0 to 3 hold the kind, 4 to 27 the property id and 28 up the component. The id is masked
    // to 24 bits above so that it cannot run into the component.
    type = component << 28 | id << 4 | kind;
    return true;
}

// The channel is found by name once, here, and later writes use its number, so the binding holds
// for the mesh the renderer has now. Of channels with equal names the first wins.
bool BindBlendShape(SkinnedMeshRenderer& renderer, const std::string& channel, void*& pointer, uint32_t& type)
{
    Mesh* mesh = renderer.GetMesh();
    if (!mesh)
        return false;
    const auto& channels = mesh->m_Shapes.channels;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        if (channels[i].name != channel)
            continue;
        pointer = &renderer;
        // Channel 3 is stored as 48 plus the kind; SetFloatValue gets the 3 back by shifting right
        // by 4.
        type = uint32_t(i) * 16 + kBindBlendShape;
        return true;
    }
    return false;
}

// The address a script field's node names, when it lies inside the behaviour's managed instance.
void* ScriptFieldAddress(Object& target, const TypeTree& node)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(target);
    MonoObject* instance = behaviour.GetInstance();
    if (!instance || !node.m_DirectPtr)
        return nullptr;
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(instance);
    const uint8_t* end = begin + mono_class_instance_size(mono_object_get_class(instance));
    const uint8_t* address = static_cast<const uint8_t*>(node.m_DirectPtr);
    return address >= begin && address < end ? node.m_DirectPtr : nullptr;
}

// Gathers only the topmost marked transforms: the walk stops at a marked one, so if both A and its
// child B are marked, only A is listed. A transform marked several times, say for position and
// rotation, is still listed once.
void CollectAnimated(Transform& transform, const std::vector<Transform*>& marked,
                     std::vector<Transform*>& out)
{
    if (std::find(marked.begin(), marked.end(), &transform) != marked.end())
    {
        out.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectAnimated(*child, marked, out);
}
} // namespace

AnimationBinder& GetAnimationBinder()
{
    // Created on first use without a lock, so calls must not race.
    if (!g_Binder)
        g_Binder = new AnimationBinder();
    return *g_Binder;
}

void ReleaseAnimationBinder()
{
    delete g_Binder;
    // Clearing the pointer lets a later GetAnimationBinder make a new binder; references handed
    // out before are dead.
    g_Binder = nullptr;
}

// Returns false when nothing was written. That includes position, rotation, scale and the material
// and sprite reference kinds, which take no single float and end in the default case.
bool AnimationBoundCurve::SetFloatValue(float value) const
{
    switch (GetKind())
    {
    case kBindFloat:
        *static_cast<float*>(targetPtr) = value;
        return true;
    // A curve value counts as true once it is more than 0.001 away from zero on either side: -0.5
    // is true, 0.0005 is false.
    case kBindBool:
        *static_cast<uint8_t*>(targetPtr) = value > 0.001f || value < -0.001f ? 1 : 0;
        return true;
    case kBindGameObjectActive:
        static_cast<Vantu::GameObject*>(targetObject)->SetActive(value > 0.001f || value < -0.001f);
        return true;
    case kBindBlendShape:
        static_cast<SkinnedMeshRenderer*>(targetObject)->SetBlendShapeWeight(int(type >> 4), value);
        return true;
    case kBindMaterialFloat:
    case kBindMaterialVectorComponent:
    case kBindMaterialScaleOffsetComponent:
    {
        Renderer* renderer = static_cast<Renderer*>(targetObject);
        const int index = int(reinterpret_cast<intptr_t>(targetPtr));
        // The index was parsed from the curve's attribute and not compared with the renderer at
        // bind time, and the material count can change later, so it is compared on each write.
        if (index >= renderer->GetMaterialCount())
            return false;
        Vantu::Material* material = renderer->GetInstantiatedMaterial(index, false);
        if (!material)
            return false;
        const int32_t id = int32_t((type >> 4) & 0xFFFFFFu);
        const int component = int(type >> 28);
        if (GetKind() == kBindMaterialFloat)
            material->SetFloat(id, value);
        else if (GetKind() == kBindMaterialVectorComponent)
            material->SetColorComponent(id, component, value);
        else
            material->SetTextureScaleOffsetComponent(id, component, value);
        return true;
    }
    default:
        return false;
    }
}

void AnimationBinder::HashKey(CurveBindingKey& key)
{
    uint32_t hash = ElfHash(key.path) ^ 4u ^ ElfHash(key.attribute);
    // Hashes 0 and 1 belong to the empty and deleted marker keys of CurveKeySet, so real keys
    // start at 2. Class and script do not enter the hash; keys that differ only there share one.
    key.hash = hash < 2 ? 2 : hash;
}

CurveKeySet::CurveKeySet()
{
    CurveBindingKey empty;
    empty.classID = -1;
    empty.hash = 0;
    // The hash set needs its empty marker before the first insert, and a deleted marker that
    // differs from it before any erase.
    set_empty_key(empty);
    CurveBindingKey deleted = empty;
    deleted.hash = 1;
    set_deleted_key(deleted);
}

int AnimationBinder::InsertKey(CurveKeySet& set, const CurveBindingKey& key)
{
    CurveBindingKey numbered = key;
    // The current size is the next free index, so distinct keys are numbered 0, 1, 2 and so on as
    // long as nothing is erased. Inserting a duplicate changes nothing and returns the index given
    // the first time. BindCurves relies on this to size its array.
    numbered.index = int32_t(set.size());
    return set.insert(numbered).first->index;
}

// Tries the special cases first and then falls back to looking the attribute up as a serialized
// field. Other Transform attributes and unmatched blend shape names also reach that fallback. The
// outputs are meaningful only when it returns true.
bool AnimationBinder::BindAttribute(int32_t classID, Object& target, const std::string& attribute,
                                    void*& pointer, uint32_t& type)
{
    if (classID == ClassID_GameObject && attribute == "m_IsActive")
    {
        pointer = &target;
        type = kBindGameObjectActive;
        return true;
    }
    if (classID == ClassID_Transform)
    {
        Transform& transform = static_cast<Transform&>(target);
        if (attribute == "m_LocalPosition" || attribute == "m_LocalRotation" || attribute == "m_LocalScale")
        {
            pointer = &transform;
            type = attribute == "m_LocalPosition"   ? kBindPosition
                   : attribute == "m_LocalRotation" ? kBindRotation
                                                    : kBindScale;
            return true;
        }
    }
    if (classID == ClassID_Material)
        return BindMaterialProperty(attribute, pointer, type);
    // 11 is the length of "blendShape.", so just the channel name is passed on.
    if (classID == ClassID_SkinnedMeshRenderer && StartsWith(attribute, "blendShape.") &&
        BindBlendShape(static_cast<SkinnedMeshRenderer&>(target), attribute.substr(11), pointer, type))
        return true;
    // The tree of the target's own class: a curve may name a base class, and offsets differ
    // between the classes derived from it. A script's fields depend on its script, so its tree
    // is made for the behaviour each time.
    const bool script = target.GetClassID() == ClassID_MonoBehaviour;
    std::unique_ptr<TypeTree> own;
    // For scripts the reference names the local pointer, so that tree is dropped on return.
    // Otherwise it names the cache slot of the class, and a tree built once serves later targets
    // of the class through its byte offsets.
    std::unique_ptr<TypeTree>& tree = script ? own : m_TypeTrees[target.GetClassID()];
    if (!tree)
    {
        tree.reset(new TypeTree());
        BuildTypeTreeOfObject(target, *tree, 0);
    }
    const TypeTree* node = FindTypeTreeChildByPath(*tree, attribute.c_str());
    if (!node)
        return false;
    void* address = nullptr;
    // A byte offset is relative to the native object. Script fields without one live in the
    // managed instance, where the node's direct pointer is used instead.
    if (node->m_ByteOffset >= 0)
        address = reinterpret_cast<uint8_t*>(&target) + node->m_ByteOffset;
    else if (script)
        address = ScriptFieldAddress(target, *node);
    if (!address)
        return false;
    const std::string typeName = node->m_Type.c_str();
    if (typeName == "float")
        type = kBindFloat;
    else if (typeName == "bool" || (typeName == "UInt8" && (node->m_MetaFlag & 0x100)))
        type = kBindBool;
    else if (typeName == "PPtr<Material>")
        type = kBindMaterialReference;
    else if (typeName == "PPtr<Sprite>")
        type = kBindSpriteReference;
    else
        return false;
    pointer = address;
    return true;
}

// The path is relative to the root, and an empty path means the root itself. The record is filled
// only after every lookup succeeded, so a failed bind leaves it untouched.
bool AnimationBinder::BindCurve(const CurveBindingKey& key, AnimationBoundCurve& bound, Transform& root)
{
    Transform* transform = key.path.empty() ? &root : root.FindChildByPath(key.path.c_str());
    if (!transform)
        return false;
    Vantu::GameObject* gameObject = transform->GetGameObject();
    if (!gameObject)
        return false;
    Object* target = nullptr;
    if (key.classID == ClassID_GameObject)
        target = gameObject;
    else if (key.classID == ClassID_Material)
        target = Vantu::GameObject::GetComponentByClassOrScript(*gameObject, ClassID_Renderer, key.script);
    else
        target = Vantu::GameObject::GetComponentByClassOrScript(*gameObject, key.classID, key.script);
    if (!target)
        return false;
    void* pointer = nullptr;
    uint32_t type = 0;
    if (!BindAttribute(key.classID, *target, key.attribute, pointer, type))
        return false;
    bound.targetInstanceID = target->GetInstanceID();
    bound.targetPtr = pointer;
    bound.type = type;
    bound.targetObject = target;
    return true;
}

void AnimationBinder::BindCurves(const CurveKeySet& set, Transform& root,
                                 dynamic_array<AnimationBoundCurve>& bound,
                                 std::vector<Transform*>& animatedTransforms, uint32_t& changeMask)
{
    bound.clear();
    animatedTransforms.clear();
    changeMask = 0;
    // Without memory for the records nothing is bound: the component then has no bindings.
    if (!bound.resize(set.size()))
        return;
    std::vector<Transform*> marked;
    for (const CurveBindingKey& key : set)
    {
        AnimationBoundCurve record;
        // A key that does not resolve is skipped but keeps its slot, so the indices of the other
        // curves still match. Storing by index is needed because the set's iteration order is not
        // the order of insertion.
        if (!BindCurve(key, record, root))
            continue;
        bound[size_t(key.index)] = record;
        if (key.classID != ClassID_Transform)
            continue;
        marked.push_back(static_cast<Transform*>(record.targetObject));
        // Position sets bit 1, rotation bit 2 and any other Transform binding bit 8, so a set that
        // animates position and scale yields 9.
        changeMask |= record.type == kBindRotation ? 2u : record.type == kBindPosition ? 1u : 8u;
    }
    CollectAnimated(root, marked, animatedTransforms);
}

void AnimationBinder::WakeBoundObject(const AnimationBoundCurve& bound)
{
    const uint32_t kind = bound.GetKind();
    // Only these two kinds bypass the object's own setters. SetFloatValue does not make this call
    // itself, so whoever writes the values has to follow up with it.
    if ((kind == kBindFloat || kind == kBindBool) && bound.targetObject)
        bound.targetObject->AwakeAfterLoad(16);
}
