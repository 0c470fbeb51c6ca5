#pragma once
// Legacy animation on the object model: clips made from code, game objects with an Animation
// component, and curves from key tables. Time is handed to the component's update directly, so
// no time manager runs.
#include <initializer_list>
#include <string>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"

struct KeySpec
{
    float time, value, inSlope, outSlope;
};

inline AnimationCurve MakeCurve(std::initializer_list<KeySpec> keys)
{
    AnimationCurve curve;
    for (const KeySpec& k : keys)
    {
        Keyframe key(k.time, k.value);
        key.inSlope = k.inSlope;
        key.outSlope = k.outSlope;
        curve.AddKey(key);
    }
    return curve;
}

struct AnimationFixture : GameObjectFixture
{
    void TearDown() override
    {
        SetAnimationEventHandler(nullptr);
        // Clips the component made (copies for new names and frame ranges) go too.
        dynamic_array<int32_t> clips;
        Object::CollectObjectIDsOfClass(ClassID_AnimationClip, &clips, false);
        GameObjectFixture::TearDown();
        for (int32_t id : clips)
            if (Object* clip = Object::IDToPointer(id))
                Object::Delete(clip);
    }

    AnimationClip* NewClip(const char* name)
    {
        auto* clip = static_cast<AnimationClip*>(Make(ClassID_AnimationClip));
        clip->SetName(name);
        return clip;
    }

    // A clip that moves the transform at path along x by the curve.
    AnimationClip* NewMoveClip(const char* name, const AnimationCurve& x, const std::string& path = "")
    {
        AnimationClip* clip = NewClip(name);
        clip->SetCurve(path, ClassID_Transform, 0, "m_LocalPosition.x", &x);
        return clip;
    }

    // A game object with an Animation component listing the clips (the first is the default).
    Animation* NewAnimated(const char* name, std::initializer_list<AnimationClip*> clips)
    {
        Vantu::GameObject* gameObject = NewGameObject(name);
        auto* animation = MakeReset<Animation>(ClassID_Animation);
        for (AnimationClip* clip : clips)
            animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
        if (clips.size() > 0)
            animation->SetClip(*clips.begin());
        animation->SetPlayAutomatically(false);
        gameObject->AddComponentInternal(animation);
        return animation;
    }

    static Transform& TransformOf(Animation* animation) { return *animation->GetGameObject()->GetTransform(); }
    static float X(Animation* animation) { return TransformOf(animation).GetLocalPosition().x; }
};
