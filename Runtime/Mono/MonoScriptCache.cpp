/*
 * Builds the cache that scripts of one managed class share: the kind of script class, its instance
 * methods by name, and a table of the methods that answer engine messages. BuildMonoScriptCache
 * first asks the MonoManager for an existing cache; a new one is classified, and only a kind that
 * is not negative goes on to have its methods mapped, checked against the message rules and given
 * direct frame entries. A method that fails its check leaves its slot null, and refusals that
 * count as errors are logged against the script's object. AddRef and Release count the users and
 * keep the manager informed.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include <cstring>

#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingClassQueries.h"
#include "Runtime/Mono/Serialization/MonoTransferCommandList.h"

namespace
{
// Message-table refusals are errors that name the script's source object.
constexpr uint32_t kScriptRefusalMode = 2052;
constexpr uint32_t kTypeAttributeAbstract = 0x80;
constexpr uint32_t kScriptCacheSeed = 0xd00dd00d;

// Null until someone asks for remote procedure names; the attribute scan is skipped while it is.
RemoteProcedureCallback g_RemoteProcedureCallback = nullptr;

// One row per fixed slot: the method name to look for and the rule the method must pass to enter
// the slot.
struct FixedMessage
{
    const char* name;
    enum Rule
    {
        kPlain,          // no parameters, not a coroutine
        kStartLike,      // no parameters; a coroutine leaves the slot empty
        kStartCoroutine, // no parameters; may be a coroutine
        kSignature,      // checked against expected parameter classes
    } rule;
};

// A row's index is its slot number, so the order must match the slot constants. Start and Main
// each stand in two rows: a void Start fills slots 4 and 10, while one returning IEnumerator fills
// slot 10 alone, so an empty slot 4 beside a filled slot 10 marks a coroutine.
const FixedMessage kFixedMessages[kScriptMessageCount] = {
    {"Update", FixedMessage::kPlain},
    {"LateUpdate", FixedMessage::kPlain},
    {"FixedUpdate", FixedMessage::kPlain},
    {"Awake", FixedMessage::kPlain},
    {"Start", FixedMessage::kStartLike},
    {"Main", FixedMessage::kStartLike},
    {"OnRenderObject", FixedMessage::kPlain},
    {"OnEnable", FixedMessage::kPlain},
    {"OnDisable", FixedMessage::kPlain},
    {"OnDisableINTERNAL", FixedMessage::kPlain},
    {"Start", FixedMessage::kStartCoroutine},
    {"Main", FixedMessage::kStartCoroutine},
    {"OnRenderImage", FixedMessage::kSignature},
    {"OnDrawGizmos", FixedMessage::kPlain},
    {"OnGUI", FixedMessage::kPlain},
    {"OnValidate", FixedMessage::kPlain},
    {"OnSerializeNetworkView", FixedMessage::kSignature},
    {"OnNetworkInstantiate", FixedMessage::kSignature},
    {"OnDestroy", FixedMessage::kPlain},
    {"OnAudioFilterRead", FixedMessage::kSignature},
    {"OnDidApplyAnimationProperties", FixedMessage::kPlain},
};

int32_t InstanceIDOf(Object* object)
{
    return object ? object->GetInstanceID() : 0;
}

// The file name is empty and the line is that of this call for every refusal, so only the message
// text and the context's instance ID (0 without a context) lead back to the script.
void ReportRefusal(const std::string& message, Object* context, MonoManager& manager)
{
    ReportLogMessage(message.c_str(), 0, "", __LINE__, kScriptRefusalMode, InstanceIDOf(context),
                     manager.GetInstanceID());
}

MonoMethodSignature* SignatureOf(ScriptingMethod* method)
{
    return method ? mono_method_signature(method->monoMethod) : nullptr;
}

// A method without a signature counts as having no parameters.
int ParameterCount(ScriptingMethod* method)
{
    MonoMethodSignature* signature = SignatureOf(method);
    return signature ? int(mono_signature_get_param_count(signature)) : 0;
}

MonoClass* ParameterClass(ScriptingMethod* method, int index)
{
    MonoMethodSignature* signature = SignatureOf(method);
    if (!signature)
        return nullptr;
    // Parameters are reached by stepping, not by index: the iterator starts at null and each call
    // moves on by one, so index 1 takes two calls. Past the last parameter the runtime returns
    // null, and so does this function.
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int i = 0; i <= index; ++i)
        type = mono_signature_get_params(signature, &iterator);
    return type ? mono_class_from_mono_type(type) : nullptr;
}

MonoClass* ReturnClass(ScriptingMethod* method)
{
    MonoMethodSignature* signature = SignatureOf(method);
    MonoType* type = signature ? mono_signature_get_return_type(signature) : nullptr;
    return type ? mono_class_from_mono_type(type) : nullptr;
}

const char* ClassName(MonoClass* klass)
{
    return klass ? mono_class_get_name(klass) : "";
}

// Unlike the signature helpers above, this one needs a method that is not null.
const char* MethodName(ScriptingMethod* method)
{
    return mono_method_get_name(method->monoMethod);
}

// An open generic definition carries its arity in its name; a closed one is an instantiation.
bool IsGenericClass(MonoClass* klass)
{
    if (std::strchr(mono_class_get_name(klass), '`'))
        return true;
    // Only the class itself is tested: a plain class that derives from a closed generic base
    // passes as not generic.
    return mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST;
}

// The order decides which kind is reported when several fit: an abstract generic class counts as
// abstract. Interfaces and static classes carry the abstract flag in their metadata too, so they
// also end there. A base class the manager did not find is skipped, which can leave a class as not
// derived.
int32_t ClassifyScriptClass(MonoClass* klass, const CommonScriptingClasses& common)
{
    if (!klass)
        return kScriptKindMissing;
    if (mono_class_get_flags(klass) & kTypeAttributeAbstract)
        return kScriptKindAbstract;
    if (IsGenericClass(klass))
        return kScriptKindGeneric;
    if (common.monoBehaviour && mono_class_is_subclass_of(klass, common.monoBehaviour, false))
        return kScriptKindBehaviour;
    if (common.scriptableObject && mono_class_is_subclass_of(klass, common.scriptableObject, false))
        return kScriptKindScriptableObject;
    return kScriptKindNotDerived;
}

// Overloads share one name, and FindMethod gives back a single method for a name, so the message
// checks see only one of the overloads.
void BuildMethodMap(MonoScriptCache& cache, MonoManager& manager)
{
    std::vector<ScriptingMethod*> methods;
    manager.GetMethodRegistry().GetAllMethods(cache.klass, methods, kScriptingMethodInstanceOnly);
    for (ScriptingMethod* method : methods)
        cache.methodsByName.emplace(MethodName(method), method);
}

bool ValidateSignatureSlot(int slot, ScriptingMethod* method, MonoClass* klass, Object* context,
                           MonoManager& manager)
{
    const CommonScriptingClasses& common = manager.GetCommonClasses();
    MonoClass* expected[2] = {nullptr, nullptr};
    int count = 0;
    switch (slot)
    {
    case kScriptRenderImage:
        expected[0] = expected[1] = common.renderTexture;
        count = 2;
        break;
    case kScriptSerializeNetworkView:
        expected[0] = common.bitStream;
        expected[1] = common.networkMessageInfo;
        // The second parameter is optional here. A method with one parameter is checked against
        // the bit stream alone; any other count is held to two, so a method with none or three is
        // refused as needing exactly 2.
        count = ParameterCount(method) == 1 ? 1 : 2;
        break;
    case kScriptNetworkInstantiate:
        expected[0] = common.networkMessageInfo;
        count = 1;
        break;
    case kScriptAudioFilterRead:
        expected[0] = common.floatSingleArray;
        expected[1] = common.int32;
        count = 2;
        break;
    }
    return ValidateMessageMethodSignature(method, klass, expected, count, context, manager);
}

// Returns the method when it may fill the slot and null otherwise. Signature slots go through the
// parameter check alone; the other rules first demand an empty parameter list, then look at the
// return type.
ScriptingMethod* CheckFixedSlot(int slot, ScriptingMethod* method, MonoClass* klass, Object* context,
                                MonoManager& manager)
{
    const FixedMessage& message = kFixedMessages[slot];
    if (message.rule == FixedMessage::kSignature)
        return ValidateSignatureSlot(slot, method, klass, context, manager) ? method : nullptr;
    const std::string prefix = std::string("Script error (") + ClassName(klass) + "): " + message.name;
    if (ParameterCount(method) != 0)
    {
        ReportRefusal(prefix + "() can not take parameters.", context, manager);
        return nullptr;
    }
    MonoClass* enumerator = manager.GetCommonClasses().iEnumerator;
    // Only a return type of exactly IEnumerator counts as a coroutine. If that class was not
    // found, no method is taken for one.
    if (!enumerator || ReturnClass(method) != enumerator)
        return method;
    // Not an error, so nothing is logged: the same method is accepted by the kStartCoroutine row
    // of that name.
    if (message.rule == FixedMessage::kStartLike)
        return nullptr;
    if (message.rule == FixedMessage::kStartCoroutine)
        return method;
    ReportRefusal(prefix + "() can not be a coroutine.", context, manager);
    return nullptr;
}

MonoClass* EngineClassNamed(MonoManager& manager, const char* name)
{
    MonoImage* image = manager.GetEngineImage();
    return image && name ? mono_class_from_name(image, "VantuEngine", name) : nullptr;
}

// The one-parameter rules of engine messages; typeName is what a refusal names.
bool AcceptsMessageParameter(const MessageIdentifier& message, MonoClass* parameter, MonoManager& manager,
                             std::string& typeName)
{
    const CommonScriptingClasses& common = manager.GetCommonClasses();
    typeName = message.scriptParameterTypeName ? message.scriptParameterTypeName : "";
    // The parameter is tested for null first, since the class lookup can give null as well and two
    // nulls must not count as a match.
    if (message.scriptParameterTypeName && parameter &&
        parameter == EngineClassNamed(manager, message.scriptParameterTypeName))
        return true;
    // A parameter declared as System.Object is accepted whatever the argument kind, so this comes
    // before the kinds are told apart.
    if (parameter && parameter == common.systemObject)
        return true;
    const int32_t kind = message.parameterType;
    if (kind == kCollision2DArgument)
    {
        typeName = "Collision2D";
        return parameter && parameter == common.collision2D;
    }
    if (kind == kCollisionArgument)
    {
        typeName = "Collision";
        return parameter && parameter == common.collision;
    }
    // In this range the kind is itself an engine class ID. The parameter's class is mapped to its
    // own ID, with -1 for no match, and accepted by derivation rather than by equality. The two
    // collision kinds are settled above, before this range test could claim them.
    if (kind > 0 && kind < kIntArgument)
    {
        const int32_t classID = parameter ? GetClassIDForScriptingClass(parameter) : -1;
        if (classID != -1 && Object::IsDerivedFrom(classID, kind))
            return true;
        const char* name = Object::ClassIDToString(kind);
        typeName = name ? name : "";
        return false;
    }
    if (kind == kScriptObjectArgument)
        return true;
    if (kind == kBoolArgument)
        return parameter == mono_get_boolean_class();
    if (kind == kFloatArgument)
        return parameter == mono_get_single_class();
    if (kind == kIntArgument)
        return parameter == mono_get_int32_class();
    return false;
}

ScriptingMethod* CheckEngineMessage(const MessageIdentifier& message, ScriptingMethod* method,
                                    Object* context, MonoManager& manager)
{
    const std::string prefix = std::string("Script error: ") + message.messageName + "\n";
    const char* ending = "The message will be ignored.";
    const int count = ParameterCount(method);
    if (count >= 2)
    {
        ReportRefusal(prefix + "The message must have 0 or 1 parameters.\n" + ending, context, manager);
        return nullptr;
    }
    // A script may leave the argument out, so a method without parameters suits every message,
    // including one that carries a value.
    if (count == 0)
        return method;
    if (message.parameterType == kNoArgument)
    {
        ReportRefusal(prefix + "The message may not have any parameters.\n" + ending, context, manager);
        return nullptr;
    }
    std::string typeName;
    if (AcceptsMessageParameter(message, ParameterClass(method, 0), manager, typeName))
        return method;
    ReportRefusal(prefix + "This message parameter has to be of type: " + typeName + "\n" + ending, context,
                  manager);
    return nullptr;
}

// The table has two parts: the fixed slots come first, then one slot for each message of the
// handler, so message 3 sits at kScriptMessageCount + 3. It is sized by the messages registered at
// this moment; one registered later has no slot in this cache. Without a handler only the fixed
// part exists.
void FillMethodTable(MonoScriptCache& cache, Object* context, MonoManager& manager)
{
    MessageHandler* messages = GetMessageHandlerPtr();
    const int messageCount = messages ? messages->GetMessageCount() : 0;
    cache.methods.assign(size_t(kScriptMessageCount + messageCount), nullptr);
    for (int slot = 0; slot < kScriptMessageCount; ++slot)
        if (ScriptingMethod* method = cache.FindMethod(kFixedMessages[slot].name))
            cache.methods[size_t(slot)] = CheckFixedSlot(slot, method, cache.klass, context, manager);
    for (int id = 0; id < messageCount; ++id)
    {
        const MessageIdentifier* message = messages->GetMessageForID(id);
        // A skipped message keeps its null slot, so the IDs after it still line up with their
        // positions.
        if (!message || !(message->options & kSendToScripts))
            continue;
        if (ScriptingMethod* method = cache.FindMethod(message->messageName))
            cache.methods[size_t(kScriptMessageCount + id)] =
                CheckEngineMessage(*message, method, context, manager);
    }
}

// Gives the three per-frame messages a native entry point that can be called directly. It reads
// the finished method table, so a method refused there gets no entry either. A method such as "int
// Update()" keeps its table slot but has no frame entry.
void FillFrameEntries(MonoScriptCache& cache)
{
    for (int slot : {kScriptUpdate, kScriptLateUpdate, kScriptFixedUpdate})
    {
        ScriptingMethod* method = cache.GetMethod(slot);
        if (!method || !method->isInstance)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
        // The entry's return convention is the method's own: only "void" fits the call.
        if (!signature || mono_signature_get_param_count(signature) != 0 ||
            mono_type_get_type(mono_signature_get_return_type(signature)) != MONO_TYPE_VOID)
            continue;
        cache.frameEntries[slot] =
            reinterpret_cast<MonoScriptCache::FrameEntry>(mono_method_get_unmanaged_thunk(method->monoMethod));
    }
}

// Runs when a cache is built, not when an existing one is shared, so a class's remote methods are
// reported once per built cache. The name passed on belongs to the map's key and lives only as
// long as the cache; a callback that keeps it must copy it.
void ReportRemoteProcedures(MonoScriptCache& cache, MonoManager& manager)
{
    MonoClass* rpc = manager.GetCommonClasses().rpc;
    if (!g_RemoteProcedureCallback || !rpc)
        return;
    for (const auto& entry : cache.methodsByName)
    {
        MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(entry.second->monoMethod);
        if (!attributes)
            continue;
        const bool isRemote = mono_custom_attrs_has_attr(attributes, rpc);
        // The attribute list is allocated for this query and has to be freed on both outcomes,
        // hence before the result is acted on.
        mono_custom_attrs_free(attributes);
        if (isRemote)
            g_RemoteProcedureCallback(entry.first.c_str());
    }
}
} // namespace

// Image, namespace and class joined by colons: class Player without a namespace in image Game
// gives "Game::Player". All missing classes share one fixed key.
std::string MakeScriptCacheKey(MonoClass* klass)
{
    if (!klass)
        return "ClassNotFound";
    return FormatString("%s:%s:%s", mono_image_get_name(mono_class_get_image(klass)),
                        mono_class_get_namespace(klass), mono_class_get_name(klass));
}

uint32_t HashScriptCacheKey(const std::string& key)
{
    return MurmurHash2(key.data(), int32_t(key.size()), kScriptCacheSeed);
}

// This is also where a new cache becomes known to the manager: building does not register it, so a
// cache must get its first user before a second build for the class can find it.
void MonoScriptCache::AddRef()
{
    refCount.fetch_add(1);
    if (MonoManager* manager = GetMonoManagerIfExists())
        manager->RegisterScriptCache(this);
}

void MonoScriptCache::Release()
{
    // The subtraction returns the count from before it, so a count of 2 leaves remaining at 1.
    // Only the release that reaches exactly 0 destroys the object.
    const int32_t remaining = refCount.fetch_sub(1) - 1;
    if (remaining > 0)
    {
        // The manager may now drop the map's own reference, and the cache with it, so no member is
        // touched after this call.
        if (MonoManager* manager = GetMonoManagerIfExists())
            manager->ReleaseScriptCache(keyHash, klass);
        return;
    }
    if (remaining < 0)
        return;
    // The exchange empties the field as it takes the pointer, so the command data has a single
    // owner while it is destroyed.
    DestroyMonoTransferCommandCache(serializationData.exchange(nullptr));
    delete this;
}

ScriptingMethod* MonoScriptCache::FindMethod(const char* name) const
{
    MethodMap::const_iterator found = methodsByName.find(name ? name : "");
    return found == methodsByName.end() ? nullptr : found->second;
}

// The returned cache carries no reference for the caller, who must call AddRef. The context serves
// only to name a script in refusals: when a cache is found, nothing is checked again, so errors
// name the script that caused the build. A null class is valid and gives a cache of the missing
// kind.
MonoScriptCache* BuildMonoScriptCache(MonoClass* klass, Object* context)
{
    MonoManager* manager = GetMonoManagerIfExists();
    const uint32_t hash = HashScriptCacheKey(MakeScriptCacheKey(klass));
    if (manager)
        if (MonoScriptCache* found = manager->FindScriptCache(hash, klass))
            return found;

    MonoScriptCache* cache = new MonoScriptCache();
    cache->klass = klass;
    cache->keyHash = hash;
    if (!manager)
    {
        // No map takes it in, so it holds no map reference: its last user's release frees it.
        cache->refCount.store(0);
        // The common classes and the method registry belong to the manager, so a class cannot be
        // classified without one; its kind stays uninitialized and its tables empty.
        cache->scriptKind = klass ? kScriptKindNotInitialized : kScriptKindMissing;
        return cache;
    }
    cache->scriptKind = ClassifyScriptClass(klass, manager->GetCommonClasses());
    // A class that cannot serve as a script keeps its kind for the error text but has no methods
    // or table.
    if (cache->scriptKind < 0)
        return cache;
    // The order matters: the table looks its methods up in the map, the frame entries are taken
    // from the table, and the remote procedure scan walks the map.
    BuildMethodMap(*cache, *manager);
    FillMethodTable(*cache, context, *manager);
    FillFrameEntries(*cache);
    ReportRemoteProcedures(*cache, *manager);
    return cache;
}

// The text is empty for a kind that is no error, so callers can test it for that. An empty class
// name is shown as "Unknown".
std::string GetScriptClassErrorText(int32_t kind, const std::string& className)
{
    const char* name = className.empty() ? "Unknown" : className.c_str();
    switch (kind)
    {
    case kScriptKindNotInitialized:
        return FormatString("The class named '%s' is not yet initialized!", name);
    case kScriptKindNotDerived:
        return FormatString("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!",
                            name);
    case kScriptKindClassNotFound:
        return FormatString("The class named '%s' does not exist!", name);
    case kScriptKindAbstract:
        return FormatString("The class named '%s' is abstract. The script class can't be abstract!", name);
    case kScriptKindInterface:
        return FormatString("The class named '%s' is an interface. The script can't be an interface!", name);
    case kScriptKindGeneric:
        return FormatString("The class named '%s' is generic. Generic MonoBehaviours are not supported!",
                            name);
    case kScriptKindMissing:
        return "The referenced script on this Behaviour is missing!";
    }
    return std::string();
}

// Demands the exact count first, then checks each parameter in turn and stops at the first that
// does not fit, so a method logs at most one refusal. The array must hold at least count classes;
// a null among them accepts only a System.Object parameter.
bool ValidateMessageMethodSignature(ScriptingMethod* method, MonoClass* klass, MonoClass* const* expected,
                                    int count, Object* context, MonoManager& manager)
{
    const char* ending = "The function will be ignored.";
    if (ParameterCount(method) != count)
    {
        const std::string head =
            FormatString("Script error (%s): %s.\n", ClassName(klass), MethodName(method));
        ReportRefusal(
            FormatString("%sThe function must have exactly %i parameters.\n%s", head.c_str(), count, ending),
            context, manager);
        return false;
    }
    MonoClass* systemObject = manager.GetCommonClasses().systemObject;
    for (int i = 0; i < count; ++i)
    {
        MonoClass* parameter = ParameterClass(method, i);
        if (parameter && parameter == systemObject)
            continue;
        // The test runs from the expected class to the declared one: the parameter may be the
        // class itself, a base or an interface of it. Where a float array is passed, a parameter
        // declared as System.Array is accepted.
        if (parameter && expected[i] && mono_class_is_subclass_of(expected[i], parameter, true))
            continue;
        std::string message = FormatString("Script error(%s): %s.\n", ClassName(klass), MethodName(method));
        message += "The function parameters have to be of type: ";
        for (int j = 0; j < count; ++j)
        {
            if (j > 0)
                message += " and ";
            message += ClassName(expected[j]);
        }
        message += ".\n";
        message += ending;
        ReportRefusal(message, context, manager);
        return false;
    }
    return true;
}

// Has to be set before the caches are built, as those already built are not scanned again. Null
// turns the reporting off.
void SetRemoteProcedureCallback(RemoteProcedureCallback callback)
{
    g_RemoteProcedureCallback = callback;
}
