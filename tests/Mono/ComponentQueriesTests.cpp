#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Mono/FakeScriptComponentHost.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
MonoReflectionType* TypeOf(MonoClass* klass)
{
    return mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
}

// root [Transform, Camera, QueryDerived]
//   inactive [Transform, QueryBase]      (its own flag off)
//     grandchild [Transform, QueryOther] (active itself, inactive in hierarchy)
//   active [Transform, Camera]
struct ComponentQueryTests : GameObjectFixture
{
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        root = NewGameObject("root", nullptr, {ClassID_Camera, ClassID_MonoBehaviour});
        inactive = NewGameObject("inactive", root->GetTransform(), {ClassID_MonoBehaviour});
        grandchild = NewGameObject("grandchild", inactive->GetTransform(), {ClassID_MonoBehaviour});
        active = NewGameObject("active", root->GetTransform(), {ClassID_Camera});
        inactive->SetActive(false);
        host.Bind(*root->GetComponentAtIndex(2), GetFixtureClass("QueryDerived"));
        host.Bind(*inactive->GetComponentAtIndex(1), GetFixtureClass("QueryBase"));
        host.Bind(*grandchild->GetComponentAtIndex(1), GetFixtureClass("QueryOther"));
    }

    MonoClass* EngineClass(int32_t classID) { return manager->ClassIDToScriptingClass(classID); }
    static int32_t ID(GameObject* gameObject, int index)
    {
        return gameObject->GetComponentAtIndex(index)->GetInstanceID();
    }
    static MonoObject* Wrapper(Object* object)
    {
        if (object->IsDerivedFrom(ClassID_MonoBehaviour))
            return ToMonoObject(object->GetCachedScriptingObject());
        return GetScriptingWrapper(object);
    }
    static std::string Expected(const char* element, std::vector<int32_t> ids)
    {
        std::string text = std::string(element) + ":";
        for (int32_t id : ids)
            text += " " + std::to_string(id);
        return text;
    }

    // Calls a fixture method of the script-side queries; arguments as the runtime takes them.
    MonoObject* Invoke(const char* method, std::vector<void*> arguments)
    {
        MonoMethod* found = GetFixtureMethod("ComponentQueries", method);
        EXPECT_NE(found, nullptr) << method;
        if (!found)
            return nullptr;
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(found, nullptr, arguments.data(), &exception);
        EXPECT_EQ(exception, nullptr) << method;
        return result;
    }
    std::string InvokeText(const char* method, std::vector<void*> arguments)
    {
        return ScriptingStringToUTF8(reinterpret_cast<MonoString*>(Invoke(method, std::move(arguments))));
    }
    int32_t InvokeInt(const char* method, std::vector<void*> arguments)
    {
        MonoObject* result = Invoke(method, std::move(arguments));
        return result ? *static_cast<int32_t*>(mono_object_unbox(result)) : -1;
    }

    // Started before the host below is installed: starting the runtime installs its own host.
    MonoManager* manager = &GetTestMonoManager();
    FakeScriptComponentHost host;
    GameObject* root = nullptr;
    GameObject* inactive = nullptr;
    GameObject* grandchild = nullptr;
    GameObject* active = nullptr;
};
} // namespace

TEST_F(ComponentQueryTests, ManyComponentsByTypeDirectionAndActivity)
{
    struct Case
    {
        const char* method;
        GameObject* start;
        MonoClass* type;
        bool includeInactive;
        std::vector<int32_t> expected;
    } cases[] = {
        // Component: every component, the transform included.
        {"Components", root, EngineClass(ClassID_Component), true, {ID(root, 0), ID(root, 1), ID(root, 2)}},
        // Behaviour: engine behaviours and scripts alike.
        {"Components", root, EngineClass(ClassID_Behaviour), true, {ID(root, 1), ID(root, 2)}},
        {"Components", root, EngineClass(ClassID_MonoBehaviour), true, {ID(root, 2)}},
        // Pre-order: a subtree before the next sibling.
        {"InChildren",
         root,
         EngineClass(ClassID_Transform),
         true,
         {ID(root, 0), ID(inactive, 0), ID(grandchild, 0), ID(active, 0)}},
        // The inactive child and its subtree are skipped.
        {"InChildren", root, EngineClass(ClassID_Transform), false, {ID(root, 0), ID(active, 0)}},
        // A script base class finds derived scripts; an interface finds its implementers.
        {"InChildren", root, GetFixtureClass("QueryBase"), true, {ID(root, 2), ID(inactive, 1)}},
        {"InChildren", root, GetFixtureClass("IQueried"), true, {ID(root, 2)}},
        // Upwards, inactive ancestors are skipped but the search goes on above them.
        {"InParent", grandchild, EngineClass(ClassID_Transform), false, {ID(root, 0)}},
        {"InParent",
         grandchild,
         EngineClass(ClassID_Transform),
         true,
         {ID(grandchild, 0), ID(inactive, 0), ID(root, 0)}},
    };
    for (const Case& c : cases)
    {
        MonoBoolean includeInactive = c.includeInactive;
        std::vector<void*> arguments = {Wrapper(c.start), TypeOf(c.type)};
        if (std::string(c.method) != "Components")
            arguments.push_back(&includeInactive);
        // Untyped results are Component arrays, even when every element is a script.
        EXPECT_EQ(InvokeText(c.method, arguments), Expected("Component", c.expected))
            << c.method << " " << mono_class_get_name(c.type) << " " << c.includeInactive;
    }
}

TEST_F(ComponentQueryTests, TypedResultsTakeTheSearchedType)
{
    EXPECT_EQ(InvokeText("TypedScriptsInChildren", {Wrapper(root)}),
              Expected("QueryBase", {ID(root, 2), ID(inactive, 1)}));
    EXPECT_EQ(InvokeText("TypedInterfaces", {Wrapper(root)}), Expected("IQueried", {ID(root, 2)}));
    // From a component: its own game object, inactive included.
    EXPECT_EQ(InvokeText("SiblingsOfComponent", {Wrapper(inactive->GetComponentAtIndex(1))}),
              Expected("Behaviour", {ID(inactive, 1)}));
}

TEST_F(ComponentQueryTests, FirstComponentOnTheObjectItself)
{
    struct Case
    {
        GameObject* gameObject;
        MonoClass* type;
        int32_t expected;
    } cases[] = {
        {root, EngineClass(ClassID_Transform), ID(root, 0)},
        {root, EngineClass(ClassID_Behaviour), ID(root, 1)},
        {root, GetFixtureClass("IQueried"), ID(root, 2)},
        // Inactive objects are searched; children are not.
        {inactive, GetFixtureClass("QueryBase"), ID(inactive, 1)},
        {root, GetFixtureClass("QueryOther"), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InvokeInt("First", {Wrapper(c.gameObject), TypeOf(c.type)}), c.expected)
            << mono_class_get_name(c.type);
    EXPECT_EQ(InvokeInt("FirstBesideComponent",
                        {Wrapper(active->GetComponentAtIndex(1)), TypeOf(EngineClass(ClassID_Transform))}),
              ID(active, 0));
}

TEST_F(ComponentQueryTests, BadArgumentsRaiseInTheScript)
{
    EXPECT_EQ(InvokeText("NullTypeMessage", {Wrapper(root)}), "Type cannot be null.");
    Transform* detached = MakeReset<Transform>(ClassID_Transform);
    EXPECT_EQ(InvokeText("DetachedComponentMessage", {Wrapper(detached)}),
              "The component is not attached to any game object!");
}
