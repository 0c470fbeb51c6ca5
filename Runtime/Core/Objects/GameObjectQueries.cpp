/*
 * Finds game objects and components by three routes and turns script strings into numbers. Tag and
 * camera lookups walk the list of active tagged game objects, component lookups follow Transform
 * links down or up, and the broadcast takes a snapshot of instance IDs. The hierarchy functions
 * are thin wrappers over two private walkers, one recursive for children and one iterative for
 * parents. State kept between calls is the pending tag exception text, one per thread, and the
 * installed shader name table, which must be set before property IDs can be obtained.
 */
#include "Runtime/Core/Objects/GameObjectQueries.h"

#include <algorithm>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Input/TagManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageIdentifier.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/FormatString.h"

namespace
{
constexpr uint32_t kMainCameraTag = 5;
// Transform hierarchies are acyclic; the bounds only keep broken data from looping forever.
constexpr int kMaxHierarchySteps = 1 << 20;

ScriptingClassPtr ScriptClassOf(Vantu::Component& component)
{
    return GetScriptingHostInterface().GetComponentScriptClass(component);
}

// Appends to components without clearing it, so a caller can gather several roots or classes into
// one array. The class ID stored in the component list is tested first, so only matching entries
// get resolved to a pointer.
void CollectInChildren(GameObject& gameObject, bool includeInactive, int32_t classID,
                       dynamic_array<Vantu::Component*>& components, int depth)
{
    if (depth > kMaxHierarchySteps)
        return;
    // The activity test covers only this game object's own components; the descent below it goes
    // on either way.
    if (includeInactive || gameObject.IsActiveInHierarchy())
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Object::IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
                if (Vantu::Component* component = gameObject.GetComponentAtIndex(i))
                    components.push_back(component);
    // Without a Transform there is no way down, so the walk ends with this game object's own
    // components. Null children, and children whose Transform has no game object, are skipped
    // together with what lies below them.
    Transform* transform = gameObject.GetTransform();
    for (int i = 0; transform && i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (GameObject* childObject = child->GetGameObject())
                CollectInChildren(*childObject, includeInactive, classID, components, depth + 1);
}

// The query takes a game object and returns a component or null; the first non-null answer ends
// the walk. Activity is not looked at, so inactive parents count too.
template <class Query> Vantu::Component* FindInParents(GameObject& gameObject, Query query)
{
    // The walk starts at the game object's own Transform, so the first owner asked is normally the
    // game object itself and its parent comes second.
    Transform* transform = gameObject.GetTransform();
    for (int steps = 0; transform && steps < kMaxHierarchySteps; ++steps)
    {
        if (GameObject* owner = transform->GetGameObject())
            if (Vantu::Component* component = query(*owner))
                return component;
        transform = transform->GetParent();
    }
    return nullptr;
}
} // namespace

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    // Instance IDs are kept instead of pointers because a receiver may destroy game objects that
    // are still waiting for their turn. Looking each ID up again at its turn avoids touching a
    // deleted object.
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID_GameObject, &gameObjects, false);
    dynamic_array<int32_t> activeIDs(kMemTempAlloc);
    for (Object* object : gameObjects)
        if (static_cast<GameObject*>(object)->IsActiveInHierarchy())
            activeIDs.push_back(object->GetInstanceID());
    // Sorting makes the delivery order independent of the order in which the objects were
    // collected.
    std::sort(activeIDs.begin(), activeIDs.end());
    for (int32_t instanceID : activeIDs)
    {
        Object* object = Object::IDToPointerUnlocked(instanceID);
        if (!object || !object->IsDerivedFrom(ClassID_GameObject))
            continue;
        GameObject* gameObject = static_cast<GameObject*>(object);
        // Asked a second time because an earlier receiver may have deactivated this game object
        // since the snapshot.
        if (gameObject->IsActiveInHierarchy())
            gameObject->SendMessageToComponents(message, data);
    }
}

GameObject* FindGameObjectWithTag(uint32_t tag)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    // The lists do not exist before the class's initialization hook or after its clean-up hook.
    // Untagged game objects sit in the other list, so a search for tag 0 can stop here.
    if (!lists || tag == 0)
        return nullptr;
    for (const ListNode<GameObject>* node = lists->tagged.First(); node != lists->tagged.End();
         node = node->GetNext())
        if (node->GetOwner()->GetTag() == tag)
            return node->GetOwner();
    return nullptr;
}

// Matches are appended after whatever the array already holds. The pointers are plain ones, valid
// only as long as the game objects live.
void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& gameObjects)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (!lists || tag == 0)
        return;
    for (const ListNode<GameObject>* node = lists->tagged.First(); node != lists->tagged.End();
         node = node->GetNext())
        if (node->GetOwner()->GetTag() == tag)
            gameObjects.push_back(node->GetOwner());
}

Behaviour* FindMainCamera()
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (!lists)
        return nullptr;
    for (const ListNode<GameObject>* node = lists->tagged.First(); node != lists->tagged.End();
         node = node->GetNext())
    {
        GameObject& gameObject = *node->GetOwner();
        if (gameObject.GetTag() != kMainCameraTag)
            continue;
        // Camera derives from Behaviour in the class table, so its components are behaviours.
        Behaviour* camera = static_cast<Behaviour*>(gameObject.QueryComponentDerivedFrom(ClassID_Camera));
        // A disabled first camera passes the search on to the next tagged game object; a second
        // camera on the same game object is not tried.
        if (camera && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

Vantu::Component* GameObject::GetComponentByClassOrScript(GameObject& gameObject, int32_t classID,
                                                          Object* script)
{
    // Engine classes are told apart by class ID alone. Scripts share one class ID, so they need
    // the managed class comparison below.
    if (classID != ClassID_MonoBehaviour)
        return gameObject.QueryComponentDerivedFrom(classID);
    ScriptingHostInterface& host = GetScriptingHostInterface();
    ScriptingClassPtr scriptClass = script ? host.GetScriptingClass(script) : nullptr;
    if (!scriptClass)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // Filters on the stored class ID before the component is resolved and the scripting host
        // is asked for its managed class.
        if (!Object::IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID_MonoBehaviour))
            continue;
        Vantu::Component* component = gameObject.GetComponentAtIndex(i);
        if (component && host.IsSubclassOf(ScriptClassOf(*component), scriptClass))
            return component;
    }
    return nullptr;
}

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int32_t classID,
                             dynamic_array<Vantu::Component*>& components)
{
    CollectInChildren(gameObject, includeInactive, classID, components, 0);
}

void GetComponentsInChildrenAll(GameObject& gameObject, int32_t classID,
                                dynamic_array<Vantu::Component*>& components)
{
    CollectInChildren(gameObject, true, classID, components, 0);
}

Vantu::Component* GameObject::GetComponentInParents(GameObject& gameObject, int32_t classID)
{
    return FindInParents(gameObject,
                         [classID](GameObject& owner) { return owner.QueryComponentDerivedFrom(classID); });
}

Vantu::Component* GetComponentInParentsExact(GameObject& gameObject, int32_t classID)
{
    return FindInParents(gameObject, [classID](GameObject& owner)
                         { return owner.QueryComponentByExactClassID(classID); });
}

// For example, a script of class Door in namespace Game on an object named Gate gives "Gate
// (Game.Door)", and without a namespace "Gate (Door)". The game object itself gives "Gate
// (VantuEngine.GameObject)".
std::string GetObjectDescription(Object* object)
{
    if (!object)
        return "null";
    std::string type;
    if (object->IsDerivedFrom(ClassID_MonoBehaviour))
    {
        ScriptingHostInterface& host = GetScriptingHostInterface();
        ScriptingClassPtr scriptClass = ScriptClassOf(*static_cast<Vantu::Component*>(object));
        const std::string nameSpace = host.GetClassNamespace(scriptClass);
        type = nameSpace.empty() ? host.GetClassName(scriptClass)
                                 : nameSpace + "." + host.GetClassName(scriptClass);
    }
    else
    {
        type = std::string("VantuEngine.") + object->GetClassName();
    }
    return FormatString("%s (%s)", object->GetName(), type.c_str());
}

namespace
{
// The runtime's raise unwinds into the managed caller without running this frame's destructors:
// the message waits here, reused by the next one, so nothing the raise skips owns memory.
thread_local std::string t_UndefinedTagMessage;
} // namespace

// The runtime copies the stack around a raising frame as it unwinds: this frame carries no
// address-sanitizer guard zones, which the skipped return would leave poisoned.
__attribute__((no_sanitize_address)) uint32_t TagFromScriptString(ScriptingObjectPtr name)
{
    ScriptingHostInterface& host = GetScriptingHostInterface();
    {
        // The inner block destroys this string before the raise below, which would otherwise skip
        // its destructor and leak its memory. Any new local that owns memory belongs inside the
        // block as well.
        const std::string text = name ? host.GetStringUTF8(name) : std::string();
        const int32_t tag = StringToTag(text);
        // A negative number means the name is undefined, so the sign must be tested before the
        // conversion to unsigned.
        if (tag >= 0)
            return uint32_t(tag);
        t_UndefinedTagMessage = FormatString("Tag: %s is not defined!", text.c_str());
    }
    host.RaiseVantuException(t_UndefinedTagMessage.c_str());
    return 0;
}

namespace
{
// Only the most recently installed function is kept. It is read on each conversion, so a
// replacement takes effect with the next call.
ShaderPropertyNameToID* g_PropertyNameToID = nullptr;
}

void SetShaderPropertyNameToID(ShaderPropertyNameToID* map)
{
    g_PropertyNameToID = map;
}

int32_t PropertyIDFromScriptString(ScriptingObjectPtr name)
{
    if (!name || !g_PropertyNameToID)
        return -1;
    ScriptingHostInterface& host = GetScriptingHostInterface();
    int32_t length = 0;
    const uint16_t* units = host.GetStringChars(name, length);
    // The buffer has room for 255 characters and the terminator: at length 255 the zero goes into
    // text[255], the last element.
    if (units && length >= 0 && length <= 255)
    {
        char text[256];
        int32_t i = 0;
        // Stops at the first unit outside ASCII. With the units 'a', 'b', 0xE9 the loop ends at i
        // = 2 while length is 3, so the partial copy is dropped and the UTF-8 route is taken.
        while (i < length && units[i] < 128)
        {
            text[i] = char(units[i]);
            ++i;
        }
        if (i == length)
        {
            text[length] = '\0';
            // ASCII text has the same bytes in UTF-8, so both routes hand the table the same name
            // and the short one merely avoids building a std::string.
            return g_PropertyNameToID(text);
        }
    }
    return g_PropertyNameToID(host.GetStringUTF8(name).c_str());
}
