/*
 * Plays legacy animation clips on a game object: each accepted clip in m_Animations gets an
 * AnimationState, built on first need, and the play, fade and queue calls change the states'
 * weights, times and enabled flags. The manager drives UpdateAnimation, which advances the states,
 * starts queued plays that are due and then samples the pose. Whether the component is on a
 * manager list depends on its enabled flag, its states and, unless it is always animated, the
 * visibility of the renderers below it. Changes to states or curves are noted in m_DirtyFlags
 * instead of being applied on the spot. States may be removed by events fired in the middle of an
 * update, so deletion goes through DeleteState, which also cleans the queue and the stopped list.
 */
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationEventDispatch.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Rendering/Renderer.h"

namespace
{
// Weights at or below this count as zero, both for a single state here and for the summed weight
// of a layer in SyncLayerNow, where it also keeps the division away from zero.
constexpr float kWeightEpsilon = 0.0001f;

bool Contributes(const AnimationState& state)
{
    return state.GetClip() && state.IsEnabled() && state.GetWeight() > kWeightEpsilon;
}

} // namespace

Animation::Animation(MemoryLabel label) : Behaviour(label), m_ManagerNode(this) {}

Animation::~Animation()
{
    // The renderers hold this object as callback data, so they are unregistered before anything
    // else is torn down.
    ClearCullingRenderers();
    ClearStates();
    m_ManagerNode.RemoveFromList();
}

// Deletes the states outright, without the care DeleteState takes for a state that is firing an
// event. The queue goes too, because its records point to the clones just deleted.
void Animation::ClearStates()
{
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_Queue.clear();
    DropBindings();
    m_ActiveStateCount = 0;
}

// Forgets the bound curves but does not ask for new ones: a caller that keeps its states must also
// set kRebindDirty, as Deactivate does.
void Animation::DropBindings()
{
    UnwatchTargets();
    m_BoundCurves.clear();
    m_AnimatedTransforms.clear();
    m_TransformChangeMask = 0;
    m_ActiveStateCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and manager membership

void Animation::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    ClearCullingRenderers();
    // Without states there is nothing to cull yet; BuildAnimationStates sets culling up once it
    // has made them.
    if (m_CullingType == kCullBasedOnRenderers && !m_States.empty())
        SetupCulling();
    Vantu::GameObject* gameObject = GetGameObject();
    // Automatic play needs one of these three awake bits, an active object and a running
    // simulation. PlayDefaultAnimation builds the states if they do not exist yet.
    if (m_PlayAutomatically && (awakeMode & (0x1 | 0x4 | 0x8)) && gameObject && gameObject->IsActiveInHierarchy() &&
        IsSimulationRunning())
        PlayDefaultAnimation(kStopAll);
}

// With mode 1 playback and bindings are left as they are. With other modes everything stops and
// the bindings are dropped, and kRebindDirty makes sure they are made again if the component comes
// back.
void Animation::Deactivate(int32_t deactivationMode)
{
    if (deactivationMode != 1)
    {
        Stop();
        if (!m_BoundCurves.empty())
        {
            DropBindings();
            m_DirtyFlags |= kRebindDirty;
        }
    }
    Super::Deactivate(deactivationMode);
}

// Decides afresh whether and on which list the component belongs, so it can be called after any
// change that matters to that. It leaves the current list first, which is how a component moves
// between the fixed and the per-frame list, or drops out when a condition no longer holds.
void Animation::AddToManager()
{
    RemoveFromManager();
    AnimationManager* manager = GetAnimationManager();
    Vantu::GameObject* gameObject = GetGameObject();
    if (!manager || !gameObject || !gameObject->IsActiveInHierarchy())
        return;
    if (IsSimulationRunning())
    {
        // A component without states is not listed; BuildAnimationStates calls this again after
        // making them.
        if (!GetEnabled() || (!m_Visible && m_CullingType != kCullAlways) || m_States.empty())
            return;
        if (m_AnimatePhysics)
            manager->AddFixed(*this);
        else
            manager->AddPerFrame(*this);
        return;
    }
    // While the simulation is not running, an active object is listed per frame whatever its
    // enabled flag, visibility or states.
    manager->AddPerFrame(*this);
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

// Becomes the default for states made later and also overwrites the mode of every existing state,
// including those that took theirs from the clip.
void Animation::SetWrapMode(int wrapMode)
{
    m_WrapMode = wrapMode;
    for (AnimationState* state : m_States)
        state->SetWrapMode(wrapMode);
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    // A component that is not listed needs nothing now: AddToManager reads the flag when it is
    // next listed.
    if (IsInManagerList())
        AddToManager();
}

// Undoes what the old type set up before storing the new one: list membership for kCullAlways,
// renderer callbacks for the others. SetupCulling then puts the component back on a list if a
// renderer is visible and the simulation runs.
void Animation::SetCullingType(int type)
{
    if (m_CullingType == kCullAlways)
        RemoveFromManager();
    else
        ClearCullingRenderers();
    // Types 2 and 3 are folded into kCullBasedOnRenderers, so later comparisons need to know just
    // the one value.
    m_CullingType = type == 2 || type == 3 ? kCullBasedOnRenderers : type;
    if (m_CullingType != kCullAlways && !m_States.empty())
        SetupCulling();
    else if (m_CullingType == kCullAlways && !IsInManagerList())
        AddToManager();
}

// ---------------------------------------------------------------------------------------------
// Culling by renderer visibility

void Animation::ClearCullingRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        renderer->RemoveEventCallback(this, &Animation::OnRendererEvent);
    m_CullingRenderers.clear();
}

// Walks the whole hierarchy below the object with an explicit stack, taking at most one renderer
// from each object. The result is a snapshot: a renderer added later is not watched until this
// runs again.
void Animation::SetupCulling()
{
    ClearCullingRenderers();
    std::vector<Transform*> pending;
    if (Transform* root = GetGameObject() ? GetGameObject()->GetTransform() : nullptr)
        pending.push_back(root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (Vantu::GameObject* gameObject = transform->GetGameObject())
        {
            if (auto* renderer = static_cast<Renderer*>(gameObject->QueryComponentDerivedFrom(ClassID_Renderer)))
            {
                m_CullingRenderers.push_back(renderer);
                renderer->AddEventCallback(this, &Animation::OnRendererEvent);
            }
        }
        // Pushed last to first, so that the first child is popped first and the walk keeps
        // hierarchy order.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            pending.push_back(transform->GetChild(i));
    }
    RecomputeVisibility();
}

// Visible as soon as one watched renderer is. With no renderers at all the answer is false, which
// keeps a culled component off the lists while the simulation runs.
void Animation::RecomputeVisibility()
{
    bool visible = false;
    for (Renderer* renderer : m_CullingRenderers)
        visible = visible || renderer->IsVisibleInScene();
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsSimulationRunning())
        return;
    const bool wasListed = IsInManagerList();
    AddToManager();
    // Coming back onto a list updates at once, so the object does not appear in its old pose until
    // the manager's next round. This can fire animation events from inside a renderer callback.
    if (!wasListed && IsInManagerList())
        UpdateAnimation(GetAnimationNow());
}

// Event 0 needs no scan, since one visible renderer is enough. Event 1 does, because another
// renderer may still be visible. Event 2 takes the sender off the list without unregistering from
// it, so ClearCullingRenderers will not touch that pointer later.
void Animation::OnRendererEvent(void* userData, Object* sender, int32_t eventType)
{
    Animation& animation = *static_cast<Animation*>(userData);
    if (eventType == 0)
        animation.SetVisible(true);
    else if (eventType == 1)
        animation.RecomputeVisibility();
    else if (eventType == 2)
    {
        // Order in the list does not matter, so the last entry fills the gap.
        auto& renderers = animation.m_CullingRenderers;
        auto found = std::find(renderers.begin(), renderers.end(), static_cast<Renderer*>(sender));
        if (found != renderers.end())
        {
            *found = renderers.back();
            renderers.pop_back();
        }
        animation.RecomputeVisibility();
    }
}

// ---------------------------------------------------------------------------------------------
// Clips and states

AnimationClip* Animation::CheckClipIsLegacy(AnimationClip* clip)
{
    // A null clip, such as an empty slot in the list, is passed over silently; a clip of another
    // type also gives null, but with a warning that names it.
    if (!clip)
        return nullptr;
    if (clip->m_AnimationType == AnimationClip::kLegacy)
        return clip;
    Vantu::GameObject* gameObject = GetGameObject();
    std::string message = std::string("The AnimationClip '") + clip->GetName() +
                          "' used by the Animation component '" + (gameObject ? gameObject->GetName() : "") +
                          "' must be marked as Legacy.";
    ReportLogMessage(message.c_str(), 0, "", 0, LogModeWarning, clip->GetInstanceID(), 0);
    return nullptr;
}

// Does nothing once any state exists, so later changes to m_Animations must be made to m_States as
// well, as AddClip and the remove methods do. If every clip is rejected, m_States stays empty and
// the next lookup tries again, warnings included.
void Animation::BuildAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    const double now = GetAnimationNow();
    for (PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = CheckClipIsLegacy(reference);
        if (!clip)
            continue;
        AnimationState* state = new AnimationState();
        m_States.push_back(state);
        // The clip's own wrap mode wins; 0 means it has none and the component's is used.
        state->Init(clip->GetName(), clip, now, clip->m_WrapMode != 0 ? clip->m_WrapMode : m_WrapMode, false);
    }
    if (m_CullingType == kCullBasedOnRenderers)
        SetupCulling();
    m_DirtyFlags |= kRebindDirty;
    AddToManager();
}

// Returns the first state of that name. Queued clones carry a suffix in their name, so asking for
// a clip's name does not find its clones.
AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

// Indices run over queued clones too, so they shift as clones come and go. Out of range gives
// null.
AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    return index >= 0 && index < int(m_States.size()) ? m_States[size_t(index)] : nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return int(m_States.size());
}

bool Animation::OwnsState(const AnimationState& state) const
{
    return std::find(m_States.begin(), m_States.end(), &state) != m_States.end();
}

// Takes a state out of everything that points to it, then deletes it. Raising m_StatesVersion
// tells a running UpdateAnimation that its index is no longer valid. The caller passes a valid
// index and must not use the state afterwards.
void Animation::DeleteState(size_t index)
{
    AnimationState* state = m_States[index];
    // Clones that share this state's curves keep their own (empty) array until the next rebind.
    for (AnimationState* other : m_States)
        if (other != state && &other->GetCurves() == &state->GetOwnCurves())
            other->AllocateCurves(0);
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), [&](const QueuedPlay& q) { return q.state == state; }),
                  m_Queue.end());
    // A state can end early in an update and be removed by a later state's event; without this the
    // update would go on to pose a deleted state.
    m_StoppedThisUpdate.erase(std::remove(m_StoppedThisUpdate.begin(), m_StoppedThisUpdate.end(), state),
                              m_StoppedThisUpdate.end());
    m_States.erase(m_States.begin() + ptrdiff_t(index));
    ++m_StatesVersion;
    m_ActiveStateCount = 0;
    m_DirtyFlags |= kResortDirty;
    if (state == m_FiringState)
    {
        // Its own event removed it: it is still firing, so it stops and goes when that ends.
        state->SetEnabled(false);
        // Ownership passes to m_FiringStateRemoved, and UpdateAnimation deletes the state as soon
        // as its update call has returned.
        state->MarkForDestruction();
        m_FiringStateRemoved = state;
        return;
    }
    delete state;
}

void Animation::AddClip(AnimationClip& source, const std::string& newName, int firstFrame, int lastFrame,
                        bool addLoopFrame)
{
    AnimationClip* clip = CheckClipIsLegacy(&source);
    if (!clip)
        return;
    // The two extreme integers together mean the full clip. Any other range, or an added loop
    // frame, needs a copy with curves of its own.
    const bool whole = firstFrame == std::numeric_limits<int32_t>::min() &&
                       lastFrame == std::numeric_limits<int32_t>::max() && !addLoopFrame;
    // Frames become times through the clip's frame rate: without one they would be NaN or
    // infinite and reach the transforms.
    if (!whole && !(std::isfinite(source.m_SampleRate) && source.m_SampleRate > 0))
    {
        const std::string message = "Animation.AddClip: the clip '" + std::string(source.GetName()) +
                                    "' has no frame rate, so no frame range can be taken from it.";
        ErrorStringObject(message.c_str(), GetInstanceID());
        return;
    }
    // The source itself is listed when it is taken whole under its own name; otherwise a copy is
    // made, so that renaming or cutting does not change the caller's clip.
    if (!whole || newName != clip->GetName())
    {
        auto* copy = static_cast<AnimationClip*>(
            Object::Produce(ClassID_AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
        if (!copy)
            return;
        CopySerializedData(source, *copy);
        copy->SetName(newName.c_str());
        if (!whole)
        {
            // The serialized copy brought all the curves along; they are cleared so that just the
            // requested range remains. Frames 30 to 60 at a rate of 30 become seconds 1.0 to 2.0.
            copy->ClearCurves();
            const float rate = source.m_SampleRate;
            AnimationClip::CopyCurveRange(source, *copy, float(firstFrame) / rate, float(lastFrame) / rate,
                                          addLoopFrame);
        }
        copy->AwakeAfterLoad(0);
        clip = copy;
    }
    // Names are unique for clips added here: one already listed under the new name is replaced in
    // its slot instead of being listed twice.
    auto entry = std::find_if(m_Animations.begin(), m_Animations.end(), [&](const PPtr<AnimationClip>& reference) {
        AnimationClip* listed = reference;
        return listed && newName == listed->GetName();
    });
    if (entry != m_Animations.end())
        *entry = PPtr<AnimationClip>(clip);
    else
        m_Animations.push_back(PPtr<AnimationClip>(clip));
    // With no states built, the list alone is enough: BuildAnimationStates will pick the clip up
    // from there.
    if (m_States.empty())
        return;
    m_DirtyFlags |= kRebindDirty;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        if (m_States[i]->GetName() == newName)
        {
            DeleteState(i);
            break;
        }
    }
    AnimationState* state = new AnimationState();
    m_States.push_back(state);
    ++m_StatesVersion;
    state->Init(newName, clip, GetAnimationNow(), clip->m_WrapMode != 0 ? clip->m_WrapMode : m_WrapMode, false);
    m_DirtyFlags |= kResortDirty;
}

void Animation::RemoveClip(AnimationClip& clip)
{
    bool removed = false;
    // Walked from the back, so erasing an entry does not shift those still to be checked.
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        if (m_Animations[i].GetInstanceID() == clip.GetInstanceID())
        {
            m_Animations.erase(m_Animations.begin() + ptrdiff_t(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    // Matching by clip also removes queued clones of the state, since a clone plays the same clip.
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetClip() == &clip)
            DeleteState(i);
    m_DirtyFlags |= kRebindDirty;
}

void Animation::RemoveClipByName(const std::string& name)
{
    bool removed = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* listed = m_Animations[i];
        if (listed && name == listed->GetName())
        {
            m_Animations.erase(m_Animations.begin() + ptrdiff_t(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetName() == name)
            DeleteState(i);
    m_DirtyFlags |= kRebindDirty;
}

// ---------------------------------------------------------------------------------------------
// Playback

void Animation::ReportMissingState(const std::string& name)
{
    std::string message = "The animation state " + name +
                          " could not be played because it couldn't be found!\nPlease attach an animation clip "
                          "with the name '" +
                          name + "' or call this function only for existing animations.";
    ReportLogMessage(message.c_str(), 0, "", 0, LogModeError, GetInstanceID(), 0);
}

void Animation::ReportForeignState(const AnimationState& state)
{
    std::string message = "The animation state " + state.GetName() +
                          " could not be played because it is not attached to the animation component!\nYou have "
                          "to provide an animation state that is attached to the same animation component.";
    ReportLogMessage(message.c_str(), 0, "", 0, LogModeError, GetInstanceID(), 0);
}

bool Animation::Play(const std::string& name, int playMode)
{
    AnimationState* state = GetState(name);
    if (!state)
    {
        ReportMissingState(name);
        return true;
    }
    PlayState(*state, playMode);
    return true;
}

void Animation::PlayState(AnimationState& state, int playMode)
{
    if (playMode == kQueuePlay)
        QueueCrossFadeState(state, 0, 0, kStopSameLayer);
    else
        CrossFadeState(state, 0, playMode, true);
}

void Animation::CrossFade(const std::string& name, float fadeLength, int playMode)
{
    if (AnimationState* state = GetState(name))
        CrossFadeState(*state, fadeLength, playMode, true);
    else
        ReportMissingState(name);
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    if (AnimationState* state = GetState(name))
        BlendState(*state, targetWeight, fadeLength);
    else
        ReportMissingState(name);
}

AnimationState* Animation::QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    if (AnimationState* state = GetState(name))
        return QueueCrossFadeState(*state, fadeLength, queueMode, playMode);
    ReportMissingState(name);
    return nullptr;
}

// Brings one state to full weight and the others of its layer, or of all layers with kStopAll, to
// zero. Fades of 0.001 or less are applied at once, which is how Play works: it passes 0. With
// cancelQueued, waiting plays in the same scope are dropped as well.
void Animation::CrossFadeState(AnimationState& state, float fadeLength, int playMode, bool cancelQueued)
{
    const bool allLayers = (playMode & kStopAll) != 0;
    bool found = false;
    for (AnimationState* other : m_States)
    {
        if (!allLayers && other->GetLayer() != state.GetLayer())
            continue;
        if (other == &state)
        {
            found = true;
            other->SetEnabled(true);
            if (fadeLength > 0.001f)
                other->SetupFade(1.0f, fadeLength, false);
            else
                other->SetWeightImmediate(1.0f, false);
            other->SetFadeOutLength(fadeLength);
        }
        else if (fadeLength > 0.001f)
            other->SetupFade(0.0f, fadeLength, true);
        else
        {
            other->Stop();
            other->SetWeight(0);
        }
    }
    if (cancelQueued)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].state;
            if (allLayers || clone->GetLayer() == state.GetLayer())
            {
                m_Queue.erase(m_Queue.begin() + ptrdiff_t(i));
                // The clone is marked rather than deleted, because this can run from an event
                // inside UpdateAnimation; the update removes marked states when it reaches them.
                clone->SetDestroyWhenStopped(true);
                clone->Stop();
                clone->MarkForDestruction();
            }
            else
                ++i;
        }
    }
    if (!found)
        ReportForeignState(state);
}

// Unlike CrossFadeState this leaves the other states and the queue alone, so several blended
// states can play together.
void Animation::BlendState(AnimationState& state, float targetWeight, float fadeLength)
{
    if (!OwnsState(state))
    {
        ReportForeignState(state);
        return;
    }
    state.SetEnabled(true);
    state.SetupFade(targetWeight, fadeLength, false);
    state.SetFadeOutLength(fadeLength);
}

// Makes a second state on the same clip, so that a play can be queued while the original is still
// running. It shares the original's curves and remembers its name as parent, which StopByName and
// IsPlayingByName use to find it.
AnimationState* Animation::CreateQueuedClone(AnimationState& state)
{
    BuildAnimationStates();
    if (!OwnsState(state))
        return nullptr;
    AnimationState* clone = new AnimationState();
    clone->Init(state.GetName() + " - Queued Clone", state.GetClip(), GetAnimationNow(), state.GetWrapMode(), true);
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    clone->ShareCurves(state);
    // Drops what the setup above marked, so that it is not merged into m_DirtyFlags; a new clone
    // asks for a resort and nothing more.
    clone->ClearDirtyMask();
    m_States.push_back(clone);
    m_DirtyFlags |= kResortDirty;
    return clone;
}

// Queue mode 0 waits for the playing states to run out; any other mode starts the clone now. The
// component owns the returned clone and deletes it after it has stopped, so callers must not hold
// on to it.
AnimationState* Animation::QueueCrossFadeState(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    AnimationState* clone = CreateQueuedClone(state);
    if (!clone)
    {
        ReportForeignState(state);
        return nullptr;
    }
    clone->SetDestroyWhenStopped(true);
    if (queueMode != 0)
        CrossFadeState(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back(QueuedPlay{uint32_t(playMode), 0, fadeLength, clone});
    return clone;
}

void Animation::StopByName(const std::string& name)
{
    for (AnimationState* state : m_States)
        if ((state->IsClone() ? state->GetParentName() : state->GetName()) == name)
            state->Stop();
    // A queued clone that never started is not removed by its own stop (it was not playing):
    // dropped from the queue, it goes with the next update.
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [&](const QueuedPlay& q)
                                 {
                                     if (q.state->GetParentName() != name)
                                         return false;
                                     q.state->MarkForDestruction();
                                     return true;
                                 }),
                  m_Queue.end());
}

// Clones still waiting in the queue are marked as well, since they never started and stopping does
// not remove them.
void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    for (const QueuedPlay& queued : m_Queue)
        queued.state->MarkForDestruction();
    m_Queue.clear();
}

void Animation::RewindByName(const std::string& name)
{
    if (m_States.empty())
        return;
    if (AnimationState* state = GetState(name))
        state->SetTime(0);
}

void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0);
}

bool Animation::IsPlaying()
{
    for (AnimationState* state : m_States)
        if (state->IsEnabled())
            return true;
    return false;
}

bool Animation::IsPlayingByName(const std::string& name)
{
    // Only the first state of the name counts, as for Play and Rewind: a clip listed twice
    // gives a second state that GetState never finds.
    AnimationState* found = GetState(name);
    if (found && found->IsEnabled())
        return true;
    for (AnimationState* state : m_States)
        if (state->IsClone() && state->IsEnabled() && state->GetParentName() == name)
            return true;
    return false;
}

// Keeps the layers sorted and free of duplicates, so asking twice for a layer still syncs it once
// per update.
void Animation::SyncLayer(int layer)
{
    auto position = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
    if (position == m_SyncedLayers.end() || *position != layer)
        m_SyncedLayers.insert(position, layer);
}

// Gives the enabled states of a layer the same normalised time and rate, averaged by weight. Two
// states of equal weight, lengths 1 and 2, speed 1 and both at 0.5 are at 0.5 and 0.25 of their
// clips: the average is 0.375, so their times become 0.375 and 0.75. Their rates 1 and 0.5 average
// to 0.75, giving playback speeds 0.75 and 1.5.
void Animation::SyncLayerNow(int layer)
{
    double totalWeight = 0, timeSum = 0, speedSum = 0;
    for (AnimationState* state : m_States)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer)
            continue;
        const double length = state->GetLength();
        if (!(length > 0))
            continue; // a clip without length has no normalised time
        const double w = std::max(state->GetWeight(), 0.0f);
        totalWeight += w;
        timeSum += w * state->GetTime() / length;
        speedSum += w * state->GetSpeed() / length;
    }
    if (totalWeight <= kWeightEpsilon)
        return;
    const double t = timeSum / totalWeight, s = speedSum / totalWeight;
    for (AnimationState* state : m_States)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer)
            continue;
        const double length = state->GetLength();
        state->SetPlaybackSpeed(float(s * length));
        state->SetTime(t * length);
    }
}

// Finds the state by clip, not by name, and plays the first match. No default clip gives false
// silently; one that is not among the states is logged.
bool Animation::PlayDefaultAnimation(int playMode)
{
    AnimationClip* clip = m_Animation;
    if (!clip)
        return false;
    BuildAnimationStates();
    for (AnimationState* state : m_States)
    {
        if (state->GetClip() == clip)
        {
            PlayState(*state, playMode);
            return true;
        }
    }
    ReportLogMessage("Default clip could not be found in attached animations list.", 0, "", 0, LogModeLog,
                     GetInstanceID(), 0);
    return false;
}

// Starts each queued play whose fade is at least as long as what is left of the playing states, so
// the fade fits into their end. With a clip ending at 2.0 and now at 1.8, a fade of 0.3 starts and
// one of 0.1 waits. If nothing is playing, 0 is left and the play starts at once.
void Animation::StartQueuedPlays(bool& started)
{
    // -1 means not computed yet; real results are never below 0. The layer value is kept for the
    // last layer asked about.
    double allLayers = -1, layerValue = -1;
    int cachedLayer = std::numeric_limits<int>::min();
    auto remaining = [&](bool all, int layer) {
        double longest = 0;
        for (AnimationState* state : m_States)
        {
            if (!state->IsEnabled() || (!all && state->GetLayer() != layer))
                continue;
            const int wrap = state->GetWrapMode();
            // The default and once modes run to an end; the others count as endless, so a queued
            // play waits until such a state is no longer enabled.
            const double left = wrap == AnimationState::kWrapDefault || wrap == AnimationState::kWrapOnce
                                    ? state->GetClipRange().second - state->GetTime()
                                    : std::numeric_limits<double>::infinity();
            longest = std::max(longest, left);
        }
        return longest;
    };
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the record is erased from the queue before its values are used.
        const QueuedPlay record = m_Queue[i];
        const int layer = record.state->GetLayer();
        double relevant;
        if (record.playMode & kStopAll)
        {
            if (allLayers < 0)
                allLayers = remaining(true, 0);
            relevant = allLayers;
        }
        else
        {
            if (layer != cachedLayer || layerValue < 0)
            {
                cachedLayer = layer;
                layerValue = remaining(false, layer);
            }
            relevant = layerValue;
        }
        if (record.fadeLength >= relevant)
        {
            m_Queue.erase(m_Queue.begin() + ptrdiff_t(i));
            // Passes false for cancelQueued: otherwise starting one play would throw away the rest
            // of the queue while this loop walks it.
            CrossFadeState(*record.state, record.fadeLength, int(record.playMode), false);
            started = true;
            // The clone just started is now playing, so later records must measure against it.
            allLayers = layerValue = -1;
        }
        else
            ++i;
    }
}

// For sampling outside an update; UpdateAnimation collects the masks itself as it goes through the
// states.
void Animation::MergeDirtyMasks()
{
    for (AnimationState* state : m_States)
    {
        m_DirtyFlags |= state->GetDirtyMask();
        state->ClearDirtyMask();
    }
}

bool Animation::NeedsSampling() const
{
    for (AnimationState* state : m_States)
        if (Contributes(*state))
            return true;
    return false;
}

// One step: sync the layers, advance each enabled state, start due queued plays, then sample at
// most once. Events fired while a state advances may add or remove states, so the loop goes by
// index and checks m_StatesVersion after each state.
void Animation::UpdateAnimation(double time)
{
    for (int layer : m_SyncedLayers)
        SyncLayerNow(layer);
    bool sample = false;
    std::vector<AnimationState*>& stopped = m_StoppedThisUpdate;
    stopped.clear();
    const uint32_t pass = ++m_UpdatePass;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->GetUpdatePass() == pass)
        {
            ++i;
            continue;
        }
        // Marked before the state advances, so that a restart of the loop does not advance it, and
        // fire its events, a second time.
        state->SetUpdatePass(pass);
        const uint32_t version = m_StatesVersion;
        m_FiringState = state;
        const bool ended = state->IsEnabled() && state->UpdateAnimation(time, *this);
        m_FiringState = nullptr;
        if (version != m_StatesVersion)
        {
            // An event added or removed states: the index no longer holds this state, and the
            // state itself may be gone. Start over; the states already done are skipped.
            i = 0;
            if (m_FiringStateRemoved)
            {
                delete m_FiringStateRemoved;
                m_FiringStateRemoved = nullptr;
                continue;
            }
            // The state survived, but others before it may have gone, so its new index is looked
            // up for the DeleteState call below.
            i = size_t(std::find(m_States.begin(), m_States.end(), state) - m_States.begin());
        }
        // States that ended are collected for a last pose; those marked for destruction are
        // removed below instead.
        if (ended && !state->IsMarkedForDestruction())
            stopped.push_back(state);
        sample = sample || Contributes(*state);
        m_DirtyFlags |= state->GetDirtyMask();
        state->ClearDirtyMask();
        if (state->IsMarkedForDestruction())
        {
            DeleteState(i);
            continue;
        }
        ++i;
    }
    bool started = false;
    StartQueuedPlays(started);
    // A play started just now was not seen as contributing in the loop, so it asks for sampling
    // itself.
    sample = sample || started;
    if (!stopped.empty())
    {
        // Begin and end must bracket the same sampling for the same states, hence the local copy
        // of the list.
        const std::vector<AnimationState*> posed = stopped;
        stopped.clear();
        for (AnimationState* state : posed)
            state->BeginSampleStopped();
        SampleInternal();
        for (AnimationState* state : posed)
            state->EndSampleStopped();
    }
    else if (sample)
        SampleInternal();
}

// Poses the object from the states as they stand, without advancing time or firing the queue. The
// masks are merged first, so the sampling knows of changes made since the last update.
void Animation::Sample()
{
    MergeDirtyMasks();
    if (NeedsSampling())
        SampleInternal();
}

// ---------------------------------------------------------------------------------------------
// Class registration

void Animation::InitializeClass()
{
    SetAnimationEventHandler(&FireEvent);
    // The binding cache lives with this module; where no runtime statics ran it is made now.
    GetGenericAnimationBindingCache();
    InitializeAnimationManager();
    // Data saved under the first field name is read into the second.
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    // The handler is cleared only if it is still the one set in InitializeClass, so another one
    // installed since stays in place.
    if (GetAnimationEventHandler() == &FireEvent)
        SetAnimationEventHandler(nullptr);
    CleanupAnimationManager();
    ReleaseAnimationBinder();
}

namespace
{
void RegisterAnimationClass()
{
    RegisterObjectClass<Animation>();
    RegisterObjectTransfers<Animation>();
}
} // namespace

// Hands over the callbacks for registration, set-up and clean-up of the class; the work itself is
// in those functions.
void RegisterClass_Animation()
{
    RegisterClassCallbacks(ClassID_Animation, &RegisterAnimationClass, &Animation::InitializeClass, nullptr,
                           &Animation::CleanupClass);
}
