#pragma once
// AnimationClip: one piece of animation. Keyed curves that drive the local rotation, position and
// scale of transforms below an animated root, float properties of its components, object
// references, a list of timed events, and for clips made for the animator a precompiled muscle
// clip constant with its binding table. The legacy Animation component samples the curves;
// the animator reads the constant. Motion is the base of everything the animator can play.
//
// Main thread only. Every change goes through ClipWasModified, which drops the cached range and
// tells the states that play the clip (through the one process-wide clip-modified hook).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Gaitrix/ClipMuscleConstant.h"
#include "Runtime/Core/Objects/AnimationBindingInterface.h"
#include "Runtime/Core/Objects/MutualLinkList.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Player/Assets/AnimationCurve.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/Rendering/Mesh/CompressedAnimationCurve.h"

class AnimationState;

// The objects that depend on a motion (controllers that play it) are linked with its user list
// and hear "OnDidModifyMotion" when it changes.
class Motion : public NamedObject
{
    VANTU_OBJECT_CLASS(Motion, NamedObject)
  public:
    explicit Motion(MemoryLabel label) : NamedObject(label), m_ObjectUsers(this, kMemAnimation) {}
    // Links the user's list with the motion's, both ways.
    virtual void AddObjectUser(MutualLinkList& user) { MutualLinkList::Link(m_ObjectUsers, user); }
    MutualLinkList& GetObjectUsers() { return m_ObjectUsers; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

  protected:
    void NotifyObjectUsers();

  private:
    MutualLinkList m_ObjectUsers;
};

struct Vector3Curve
{
    std::string path;
    AnimationCurveVector3 curve;
    uint32_t hash = 0; // cached legacy binding key hash; not stored

    static const char* GetTypeString() { return "Vector3Curve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct FloatCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    AnimationCurve curve;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

struct PPtrKeyframe
{
    float time = 0;
    PPtr<Object> value;
    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    std::vector<PPtrKeyframe> curve;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

struct AnimationEvent
{
    float time = 0;
    std::string functionName;
    std::string data; // the string parameter
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // The legacy state that fires the event, only while the script method runs (none when an
    // animator fires it). Not stored.
    AnimationState* firingState = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemAnimation};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemAnimation};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

// How an event reaches the scripts of a game object: the module's start-up installs FireEvent
// (AnimationEventDispatch.h), tests install recorders. Without a handler events are visited but
// call nothing. The answer is false when nothing could be dispatched (an inactive game object).
typedef bool (*AnimationEventHandler)(AnimationEvent& event, AnimationState* firingState, Object& source);
void SetAnimationEventHandler(AnimationEventHandler handler);
AnimationEventHandler GetAnimationEventHandler();

class AnimationClip : public Motion
{
    VANTU_OBJECT_CLASS(AnimationClip, Motion)
  public:
    typedef std::vector<QuaternionCurve> QuaternionCurves;
    typedef std::vector<Vector3Curve> Vector3Curves;
    typedef std::vector<FloatCurve> FloatCurves;
    typedef std::vector<PPtrCurve> PPtrCurves;
    typedef std::vector<AnimationEvent> Events;
    typedef List<AnimationState> StateList;
    // Called as (clip, its states) after every change, and as (null, states) when the clip goes.
    typedef void (*DidModifyClipCallback)(AnimationClip* clip, StateList& states);

    enum AnimationType
    {
        kLegacy = 1,
        kGeneric = 2,
        kHumanoid = 3,
    };

    explicit AnimationClip(MemoryLabel label);
    ~AnimationClip() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    // Keys and events whose times or values are not finite numbers, and a frame rate that is
    // not, cannot be sampled: a damaged file's are dropped after reading (the frame rate becomes
    // 60), with one warning for the clip.
    void SkipDamagedKeys();
    // A muscle clip the animator could not play (see gaitrix::ValidateClipMuscleConstant) is
    // dropped at load, with one error naming the clip and the field.
    void RefuseBrokenMuscleClip();
    // The field of the muscle clip the last read refused, empty when it was kept.
    const std::string& GetBrokenMuscleClipField() const { return m_BrokenMuscleClipField; }

    // Adds, replaces or removes (a null curve) one curve. The script is the instance ID of the
    // script class for class 114 and 0 otherwise.
    void SetCurve(const std::string& path, int32_t classID, int32_t script, const std::string& property,
                  const AnimationCurve* curve);
    void ClearCurves();
    void AddEvent(const AnimationEvent& event);
    bool HasEvents() const { return !m_Events.empty(); }
    // The events passed over between two times (wrapping when from is after to), on the
    // component's game object, for an animator: no firing state.
    void FireEvents(float fromTime, float toTime, Object& component);
    std::pair<float, float> GetRange();
    float GetLength();
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    void EnsureQuaternionContinuity();
    const ClipMuscleConstant* GetRuntimeAsset() const;
    const gaitrix::memory::ChainedAllocator& GetAllocator() const { return m_Allocator; }
    virtual bool IsAnimatorMotion() const
    {
        return m_AnimationType == kGeneric || m_AnimationType == kHumanoid;
    }
    void ClipWasModified(bool clearMuscleClip);
    static void CopyCurveRange(AnimationClip& source, AnimationClip& destination, float time0, float time1,
                               bool addLoopFrame);
    static void SetDidModifyClipCallback(DidModifyClipCallback callback);

    StateList& GetStates() { return m_States; }

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    const Events& GetEvents() const { return m_Events; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void DropMuscleClip();
    template <class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);

  public:
    // Owns the muscle clip constant and its arrays.
    gaitrix::memory::ChainedAllocator m_Allocator{4096};
    StateList m_States;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    int32_t m_AnimationType = kLegacy;
    ClipMuscleConstant* m_MuscleClip = nullptr; // in m_Allocator
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange;
    AABB m_Bounds;

  private:
    // Not clip data: a muscle clip from a damaged file is refused at load, because the animator
    // would read past its arrays (unsafe outside input); the name of the field that failed is
    // kept so the content builder can report the refusal at that field of the source.
    std::string m_BrokenMuscleClipField;
};

template <class TransferFunction> void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    std::vector<CompressedAnimationCurve> compressed;
    if (transfer.IsReading())
    {
        QuaternionCurves plain;
        transfer.Transfer(plain, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
        if (!m_Compressed)
        {
            m_RotationCurves = std::move(plain);
            return;
        }
        m_RotationCurves.clear();
        m_RotationCurves.resize(compressed.size());
        for (size_t i = 0; i < compressed.size(); ++i)
            CompressedAnimationCurve::DecompressQuaternionCurve(compressed[i], m_RotationCurves[i]);
        return;
    }
    if (!transfer.IsWriting() || !m_Compressed)
    {
        // The type tree, the remap pass and plain clips: the curves as they are.
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
        return;
    }
    QuaternionCurves none;
    transfer.Transfer(none, "m_RotationCurves", 1);
    bool reported = false;
    compressed.resize(m_RotationCurves.size());
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveQuaternion& curve = m_RotationCurves[i].curve;
        if (!reported && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            reported = true;
            std::string message = std::string("Animation Clip ") + GetName() +
                                  " contains negative time keys. This may cause your animation to look "
                                  "wrong, as negative time keys are not supported in compressed animation "
                                  "clips!";
            ReportLogMessage(message.c_str(), 0, "", 0, LogModeLog, GetInstanceID(), 0);
        }
        CompressedAnimationCurve::CompressQuaternionCurve(compressed[i], m_RotationCurves[i]);
    }
    transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
}

template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        for (FloatCurve& curve : m_FloatCurves)
            transfer.Transfer(curve.script, "script");
        for (PPtrCurve& curve : m_PPtrCurves)
        {
            for (PPtrKeyframe& key : curve.curve)
                transfer.Transfer(key.value, "value", 1);
            transfer.Transfer(curve.script, "script", 1);
        }
        for (GenericBinding& binding : m_ClipBindingConstant.genericBindings)
            transfer.Transfer(binding.script, "script");
        for (PPtr<Object>& reference : m_ClipBindingConstant.pptrCurveMapping)
            transfer.Transfer(reference, "data");
        for (AnimationEvent& event : m_Events)
            transfer.Transfer(event.objectReferenceParameter, "objectReferenceParameter", 1);
        return;
    }
    TRANSFER(m_AnimationType);
    transfer.Transfer(m_Compressed, "m_Compressed", 16);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", 16);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", 1);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", 1);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", 1);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", 1);
    TRANSFER(m_SampleRate);
    TRANSFER(m_WrapMode);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        // The clip's box flags its two vectors, which the shared box transfer does not.
        transfer.BeginField("m_Bounds", AABB::GetTypeString(), &m_Bounds, 0);
        transfer.Transfer(m_Bounds.m_Center, "m_Center", 0x200000);
        transfer.Transfer(m_Bounds.m_Extent, "m_Extent", 0x200000);
        transfer.EndField();
    }
    else
        TRANSFER(m_Bounds);
    TRANSFER(m_MuscleClipSize);
    if (transfer.IsReading() && m_MuscleClip)
    {
        // A constant read again starts afresh, so that it fills one block.
        m_MuscleClip->~ClipMuscleConstant();
        m_MuscleClip = nullptr;
        m_Allocator.Reset();
    }
    // The stored form carries a constant for every clip, so a write of a clip without one
    // allocates it with its defaults here, as reading does; an animator clip's length then
    // follows that constant from the write on.
    if (!m_MuscleClip)
    {
        if (transfer.IsReading())
        {
            // The stored size covers the constant and its arrays: one block holds them all. A
            // size beyond what the rest of the object could fill is not taken from the data.
            uint64_t reserve = m_MuscleClipSize;
            if constexpr (requires { transfer.GetReader().GetBytesLeft(); })
                reserve = std::min<uint64_t>(reserve, sizeof(ClipMuscleConstant) + 64 +
                                                          transfer.GetReader().GetBytesLeft());
            m_Allocator.Reserve(size_t(reserve));
        }
        m_MuscleClip = m_Allocator.Construct<ClipMuscleConstant>(16);
    }
    // Without memory for it the stream still holds a default constant.
    ClipMuscleConstant fallback;
    ClipMuscleConstant& muscle = m_MuscleClip ? *m_MuscleClip : fallback;
    if constexpr (requires { transfer.SetUserData(nullptr); })
    {
        void* userData = transfer.GetUserData();
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&m_Allocator));
        transfer.Transfer(muscle, "m_MuscleClip");
        transfer.SetUserData(userData);
    }
    else
        transfer.Transfer(muscle, "m_MuscleClip");
    TRANSFER(m_ClipBindingConstant);
    transfer.Transfer(m_Events, "m_Events", 1);
    if (transfer.IsReading())
    {
        SkipDamagedKeys();
        RefuseBrokenMuscleClip();
        m_CachedRange = {INFINITY, -INFINITY};
    }
}

void RegisterClass_Motion();
void RegisterClass_AnimationClip();
