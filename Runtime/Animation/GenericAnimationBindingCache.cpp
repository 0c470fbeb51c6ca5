/*
 * Resolves a curve's path, class and attribute to a memory address or a handler, and reads and
 * writes values through it. BindCurve finds the transform and builds a hashed binding; BindGeneric
 * routes that to the active flag, a custom handler, a script field or a native field. Fields are
 * found by hash in sorted tables built from an object's type tree when a class is first bound, and
 * reused afterwards. Script tables are dropped on the animation module's global callback. Custom
 * handlers must be registered before curves can bind through them.
 */
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"
#include "Runtime/Player/WebFiles/Crc32.h"

namespace
{
constexpr uint32_t kNotAnimatableFlag = 1u << 23;

// A flag driven by a curve counts as set only beyond 0.001 on either side of zero: 0.0005 gives
// false, 0.5 and -1 give true.
bool NonZero(float value)
{
    return value > 0.001f || value < -0.001f;
}

// Entries of every float and bool node below the node, their attribute hashes continuing the
// parent's path state. For a script the offsets are measured from its managed instance.
void CollectEntries(const TypeTree& node, uint32_t parentState, bool topLevel, Object& object,
                    const uint8_t* instance, size_t instanceSize,
                    std::vector<GenericAnimationBindingCache::Entry>& entries)
{
    // The hash covers the dotted path of names, so a float x inside a top-level field offset
    // hashes like the text "offset.x". Children receive the state before Crc32Final, because a
    // finished hash could not be continued.
    uint32_t state = topLevel ? Crc32Init() : Crc32Update(parentState, ".", 1);
    state = Crc32Update(state, node.m_Name.c_str(), std::strlen(node.m_Name.c_str()));
    const std::string type = node.m_Type.c_str();
    int32_t kind = 0;
    if (type == "float")
        kind = GenericBoundCurve::kFloat;
    else if (type == "bool" || (type == "UInt8" && (node.m_MetaFlag & 0x100)))
        kind = GenericBoundCurve::kBool;
    if (kind && !(node.m_MetaFlag & kNotAnimatableFlag))
    {
        int32_t offset = -1;
        if (instance)
        {
            // An offset only makes sense for data inside the managed instance itself. A node
            // without an address, or with one outside the instance, keeps -1 and gets no entry.
            const uint8_t* address = static_cast<const uint8_t*>(node.m_DirectPtr);
            if (address && address >= instance && address < instance + instanceSize)
                offset = int32_t(address - instance);
        }
        else
            offset = node.m_ByteOffset;
        if (offset >= 0)
            entries.push_back({Crc32Final(state), offset, kind});
    }
    // Children are visited even when this node gave no entry; the not-animatable flag is tested on
    // each node for itself and is not inherited.
    for (const TypeTree& child : node.m_Children)
        CollectEntries(child, state, false, object, instance, instanceSize, entries);
}

// With an instance, offsets count from the managed object and its class becomes the table's key;
// with null they are the type tree's byte offsets into the native object. Lookup must be given the
// matching base.
std::unique_ptr<GenericAnimationBindingCache::PropertyTable> BuildTable(Object& object, MonoObject* instance)
{
    auto table = std::make_unique<GenericAnimationBindingCache::PropertyTable>();
    table->classID = object.GetClassID();
    TypeTree tree;
    BuildTypeTreeOfObject(object, tree, 0);
    size_t instanceSize = 0;
    if (instance)
    {
        table->scriptClass = mono_object_get_class(instance);
        instanceSize = size_t(mono_class_instance_size(table->scriptClass));
    }
    // Starting at the root's children keeps the root's own name out of the hashes.
    for (const TypeTree& field : tree.m_Children)
        CollectEntries(field, 0, true, object, reinterpret_cast<const uint8_t*>(instance), instanceSize,
                       table->entries);
    // Lookup searches by bisection and relies on this order.
    std::sort(table->entries.begin(), table->entries.end(),
              [](const auto& a, const auto& b) { return a.attributeHash < b.attributeHash; });
    return table;
}

// The behaviour of the game object whose script is the binding's script.
MonoBehaviour* FindBehaviour(Vantu::GameObject& gameObject, const GenericBinding& binding)
{
    Object* script = binding.script;
    if (!script || !script->IsDerivedFrom(ClassID_MonoScript))
        return nullptr;
    // When a game object carries the same script more than once, the first such component is the
    // one animated.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID_MonoBehaviour)
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        if (behaviour && behaviour->GetScript() == script)
            return behaviour;
    }
    return nullptr;
}

void ClearScriptTablesCallback()
{
    GetGenericAnimationBindingCache().ClearScriptTables();
}

GenericAnimationBindingCache* g_Cache = nullptr;

void CreateCache()
{
    GetGenericAnimationBindingCache();
}

// The published interface is withdrawn before the deletion, so that it never refers to a deleted
// cache.
void DestroyCache()
{
    if (!g_Cache)
        return;
    SetAnimationBindingCacheInterface(nullptr);
    delete g_Cache;
    g_Cache = nullptr;
}

// Made with the runtime statics, before the classes are initialised: they register their custom
// bindings then.
void* const g_CacheStatic = RegisterRuntimeStaticObject(&g_Cache, &CreateCache, &DestroyCache, 0);
} // namespace

uint32_t GenericBindingHash(const char* text)
{
    return Crc32Final(Crc32Update(Crc32Init(), text, std::strlen(text)));
}

// The target is written without being woken; SetFloatAndApply does that as well. The address is
// raw, so a binding must not be used once its object is gone.
void GenericBoundCurve::SetValue(float value) const
{
    switch (kind)
    {
    case kUnbound:
        return;
    case kGameObjectActive:
        static_cast<Vantu::GameObject*>(targetObject)->SetActive(NonZero(value));
        return;
    case kBool:
        *static_cast<uint8_t*>(targetPtr) = NonZero(value) ? 1 : 0;
        return;
    case kFloat:
        *static_cast<float*>(targetPtr) = value;
        return;
    // BindCustom stores the custom type as the kind, so handler bindings arrive here.
    default:
        if (customBinding)
            customBinding->SetFloatValue(*this, value);
    }
}

// Flags read back as exactly 1 or 0, so 0.4 written to a bool returns as 1. An unbound curve reads
// as 0.
float GenericBoundCurve::GetValue() const
{
    switch (kind)
    {
    case kUnbound:
        return 0.0f;
    case kGameObjectActive:
        return static_cast<Vantu::GameObject*>(targetObject)->IsActive() ? 1.0f : 0.0f;
    case kBool:
        return *static_cast<const uint8_t*>(targetPtr) != 0 ? 1.0f : 0.0f;
    case kFloat:
        return *static_cast<const float*>(targetPtr);
    default:
        return customBinding ? customBinding->GetFloatValue(*this) : 0.0f;
    }
}

// Object references exist only for custom bindings. For any other kind the write does nothing and
// the read gives 0.
void GenericBoundCurve::SetPPtrValue(int32_t instanceID) const
{
    if (customBinding)
        customBinding->SetPPtrValue(*this, instanceID);
}

int32_t GenericBoundCurve::GetPPtrValue() const
{
    return customBinding ? customBinding->GetPPtrValue(*this) : 0;
}

GenericAnimationBindingCache::GenericAnimationBindingCache()
    : m_ActiveFlagHash(GenericBindingHash("m_IsActive"))
{
    GetGlobalCallbacks().Register(GlobalCallbacks::kAnimationModule, &ClearScriptTablesCallback);
}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    // The callback fetches the cache through the getter, which creates one when there is none.
    // Left registered, it could bring a new cache to life after this one is destroyed.
    GetGlobalCallbacks().Unregister(GlobalCallbacks::kAnimationModule, &ClearScriptTablesCallback);
}

// BindCurve tries registrations in the order of these calls. The handler slot depends on the
// custom type alone, so registering a type again for another class replaces the handler for both.
// The handler is not owned and has to outlive its use by the cache.
void GenericAnimationBindingCache::RegisterIAnimationBinding(int32_t classID, int32_t customType,
                                                             IAnimationBinding* binding)
{
    if (customType < 0 || customType >= kCustomTypeCount)
    {
        ErrorString("Animation binding custom type out of range");
        return;
    }
    m_Registrations.emplace_back(classID, customType);
    m_CustomBindings[customType] = binding;
}

IAnimationBinding* GenericAnimationBindingCache::GetCustomBinding(int32_t customType) const
{
    return customType >= 0 && customType < kCustomTypeCount ? m_CustomBindings[customType] : nullptr;
}

// Script tables are keyed by a class pointer, which means nothing once that class is unloaded;
// BindScript builds them again on demand. The native class tables stay. Bindings already handed
// out are not touched.
void GenericAnimationBindingCache::ClearScriptTables()
{
    m_ScriptTables.clear();
}

// The base must be the origin the table's offsets were measured from: the managed instance for a
// script table, the component for a class table. The owner is the native object to wake after a
// write, which for a script is not the base.
int32_t GenericAnimationBindingCache::Lookup(const PropertyTable& table, uint32_t attribute, Object& owner,
                                             void* base, GenericBoundCurve& bound)
{
    auto entry = std::lower_bound(table.entries.begin(), table.entries.end(), attribute,
                                  [](const Entry& e, uint32_t hash) { return e.attributeHash < hash; });
    // The search stops at the first hash not below the wanted one: among 10, 20 and 30, asking for
    // 25 stops at 30, which is no match.
    if (entry == table.entries.end() || entry->attributeHash != attribute)
    {
        bound.kind = GenericBoundCurve::kUnbound;
        return -1;
    }
    bound.targetObject = &owner;
    bound.targetPtr = static_cast<uint8_t*>(base) + entry->offset;
    bound.kind = entry->kind;
    return entry->kind == GenericBoundCurve::kFloat ? kBoundValueFloat : kBoundValueBool;
}

int32_t GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& target,
                                                  GenericBoundCurve& bound)
{
    // The binding record is left untouched here, so a result other than -1 does not prove there is
    // something to write to; BindCurve checks the kind as well.
    if (binding.classID == ClassID_Animator)
        return kBoundValueFloat;
    if (binding.classID == ClassID_GameObject)
    {
        // The active flag is the only game object attribute that binds, and a path hash of 0 is
        // refused for it.
        if (binding.attribute != m_ActiveFlagHash || binding.path == 0 || !target.GetGameObject())
            return -1;
        bound.targetPtr = nullptr;
        bound.kind = GenericBoundCurve::kGameObjectActive;
        bound.targetObject = target.GetGameObject();
        return kBoundValueBool;
    }
    // This test comes before the script test, so a script binding with a custom type goes to its
    // handler and not to the field table.
    if (binding.customType != 0)
        return BindCustom(binding, target, bound);
    if (binding.classID == ClassID_MonoBehaviour)
        return BindScript(binding, target, bound);
    return BindClass(binding, target, bound);
}

int32_t GenericAnimationBindingCache::BindPPtrGeneric(const GenericBinding& binding, Transform& target,
                                                      GenericBoundCurve& bound)
{
    // Field tables hold floats and bools only, so an object reference without a handler cannot
    // bind.
    return binding.customType == 0 ? -1 : BindCustom(binding, target, bound);
}

int32_t GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, Transform& target,
                                                 GenericBoundCurve& bound)
{
    Vantu::GameObject* gameObject = target.GetGameObject();
    if (!gameObject)
        return -1;
    // Scripts share one class ID, so theirs are told apart by the script object; for other classes
    // a component of a derived class will do.
    Object* component = binding.classID == ClassID_MonoBehaviour
                            ? static_cast<Object*>(FindBehaviour(*gameObject, binding))
                            : gameObject->QueryComponentDerivedFrom(binding.classID);
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (!component || !custom)
        return -1;
    // Filled apart from the caller's record, so that a handler refusing with -1 leaves that record
    // as it was.
    GenericBoundCurve record;
    record.targetPtr = nullptr;
    record.kind = binding.customType;
    record.customBinding = custom;
    record.targetObject = component;
    const int32_t type = custom->BindValue(*component, binding, record.targetPtr);
    if (type == -1)
        return -1;
    bound = record;
    return type;
}

int32_t GenericAnimationBindingCache::BindScript(const GenericBinding& binding, Transform& target,
                                                 GenericBoundCurve& bound)
{
    Vantu::GameObject* gameObject = target.GetGameObject();
    MonoBehaviour* behaviour = gameObject ? FindBehaviour(*gameObject, binding) : nullptr;
    MonoObject* instance = behaviour ? behaviour->GetInstance() : nullptr;
    if (!instance)
    {
        bound.kind = GenericBoundCurve::kUnbound;
        return -1;
    }
    // The managed class is the key: behaviours of the same class share one table, whose offsets
    // hold for each instance because the field layout belongs to the class.
    MonoClass* klass = mono_object_get_class(instance);
    PropertyTable* table = nullptr;
    for (const std::unique_ptr<PropertyTable>& existing : m_ScriptTables)
        if (existing->scriptClass == klass)
            table = existing.get();
    if (!table)
    {
        m_ScriptTables.push_back(BuildTable(*behaviour, instance));
        table = m_ScriptTables.back().get();
    }
    return Lookup(*table, binding.attribute, *behaviour, instance, bound);
}

int32_t GenericAnimationBindingCache::BindClass(const GenericBinding& binding, Transform& target,
                                                GenericBoundCurve& bound)
{
    Vantu::GameObject* gameObject = target.GetGameObject();
    Object* component = gameObject ? gameObject->QueryComponentDerivedFrom(binding.classID) : nullptr;
    // The component's class ID indexes the table array below, so it has to be checked first.
    if (!component || binding.classID >= kClassTableCount || component->GetClassID() >= kClassTableCount)
        return -1;
    // The table of the component's own class: offsets differ between the classes derived from
    // the one the binding names.
    std::unique_ptr<PropertyTable>& table = m_ClassTables[component->GetClassID()];
    if (!table)
        table = BuildTable(*component, nullptr);
    return Lookup(*table, binding.attribute, *component, component, bound);
}

// Answers 1 when the curve is bound and 0 otherwise, with the record reset on failure. Transform
// pose names are answered directly, then registered handlers are asked, and what no handler claims
// falls back to the plain attribute hash.
int32_t GenericAnimationBindingCache::BindCurve(Transform& root, const std::string& path, int32_t classID,
                                                const std::string& attribute, Object* script,
                                                GenericBoundCurve& bound)
{
    bound = GenericBoundCurve();
    Transform* target = path.empty() ? &root : root.FindChildByPath(path.c_str());
    // The class ID is narrowed to 16 bits below; without the upper limit 65536 would turn into 0
    // and name another class.
    if (!target || classID < 0 || classID > 0xFFFF)
        return 0;
    GenericBinding binding;
    binding.path = GenericBindingHash(path.c_str());
    binding.classID = uint16_t(classID);
    binding.script = PPtr<Object>(script);
    if (classID == ClassID_Transform)
    {
        // The transform's local pose by name, at the first float of the value (x, then y, z and
        // w): the caller stores the whole value there and wakes the transform.
        const float* location = attribute == "m_LocalRotation"   ? &target->GetLocalRotation().x
                                : attribute == "m_LocalPosition" ? &target->GetLocalPosition().x
                                : attribute == "m_LocalScale"    ? &target->GetLocalScale().x
                                                                 : nullptr;
        if (location)
        {
            bound.targetPtr = const_cast<float*>(location);
            bound.kind = GenericBoundCurve::kFloat;
            bound.targetObject = target;
            return 1;
        }
    }
    binding.attribute = GenericBindingHash(attribute.c_str());
    for (const auto& [registeredClass, customType] : m_Registrations)
    {
        IAnimationBinding* custom = GetCustomBinding(customType);
        // Each handler works on its own copy, so one that changes the binding and then declines
        // leaves no trace for the next. The first to accept wins.
        GenericBinding candidate = binding;
        if (custom && Object::IsDerivedFrom(classID, registeredClass) &&
            custom->GenerateBinding(attribute, false, candidate))
        {
            binding = candidate;
            binding.customType = uint8_t(customType);
            break;
        }
    }
    // The animator's own parameters answer without a target: nothing here to set.
    if (BindGeneric(binding, *target, bound) == -1 || bound.kind == GenericBoundCurve::kUnbound)
    {
        bound = GenericBoundCurve();
        return 0;
    }
    return 1;
}

// SetValue puts a serialized field's value straight into memory, which the object does not notice;
// the wake afterwards lets it take up the change.
void GenericAnimationBindingCache::SetFloatAndApply(const GenericBoundCurve& bound, float value)
{
    bound.SetValue(value);
    if (bound.IsSerializedField() && bound.targetObject)
        bound.targetObject->AwakeAfterLoad(16);
}

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    // Whoever asks first creates the cache, be it CreateCache or an earlier caller; later calls
    // return the same one until DestroyCache.
    if (!g_Cache)
    {
        g_Cache = new GenericAnimationBindingCache();
        SetAnimationBindingCacheInterface(g_Cache);
    }
    (void)g_CacheStatic;
    return *g_Cache;
}
