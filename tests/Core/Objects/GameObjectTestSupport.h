#pragma once
// Game objects with transforms for tests: built from code as the engine would, and all
// destroyed after the test so that no game object stays in the active lists.
#include <initializer_list>

#include "ObjectTestSupport.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"

struct GameObjectFixture : ObjectFixture
{
    void TearDown() override
    {
        StandInComponentBase::onDeactivate = nullptr;
        for (int32_t classID : {ClassID_GameObject, ClassID_Component})
        {
            dynamic_array<Object*> objects;
            Object::CollectObjectsOfClass(classID, &objects, false);
            for (Object* object : objects)
                Object::Delete(object);
        }
        created.clear();
        ObjectFixture::TearDown();
    }

    template <class T> T* MakeReset(int32_t classID)
    {
        T* object = static_cast<T*>(Make(classID));
        object->Reset();
        return object;
    }

    // A game object with a Transform and stand-in components of the classes, under the parent.
    GameObject* NewGameObject(const char* name, Transform* parent = nullptr,
                              std::initializer_list<int32_t> components = {}, bool activate = true)
    {
        GameObject* gameObject = MakeReset<GameObject>(ClassID_GameObject);
        gameObject->SetName(name);
        gameObject->AddComponentInternal(MakeReset<Transform>(ClassID_Transform));
        for (int32_t classID : components)
            gameObject->AddComponentInternal(MakeReset<Vantu::Component>(classID));
        if (parent)
            gameObject->GetTransform()->SetParent(parent);
        if (activate)
            gameObject->Activate();
        return gameObject;
    }

    static StandInComponentBase* StandIn(GameObject* gameObject, int index)
    {
        return GetStandInComponent(gameObject->GetComponentAtIndex(index));
    }
};
