#pragma once
// The one list of everything cameras may draw: each registered renderer gets a handle (its
// index), the registry keeps the world bounds beside the entries, ages a visibility byte per
// entry to send became-visible and became-invisible once, and defers removals while script
// callbacks run (a renderer destroyed from its own callback leaves no dangling entry: the
// entry is disabled at once and removed after the camera). Without occlusion data every entry
// is dynamic. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Rendering/AABB.h"

class BaseRenderer;
class TransientRendererList;
namespace Vantu
{
class Component;
}
struct CullOutput;

struct SceneEntry
{
    BaseRenderer* renderer = nullptr;
    // The renderer as a component (null for one that is not), found once when the registry adds
    // it rather than at every cull that sees it.
    Vantu::Component* component = nullptr;
    // The component's instance ID (0 without one), kept beside it so that a cull need not read
    // every visible renderer's object for it.
    int32_t rendererID = 0;
    int32_t layer = 0;
    int32_t occlusionIndex = -1;
    int32_t lodGroup = 0;
    int32_t lodIndexMask = 0;
    bool needsWillRenderCallback = false;
    bool boundsDirty = false;
    bool disabled = false;
};

class SceneRegistry
{
  public:
    SceneRegistry();
    ~SceneRegistry();
    // The one-frame renderers every camera sees; emptied once a frame.
    TransientRendererList& GetIntermediateRenderers() { return *m_Intermediate; }
    int AddRenderer(BaseRenderer* renderer, int layer, const AABB& bounds);
    // -1 while callbacks run.
    int AddRendererToScene(BaseRenderer& renderer);
    BaseRenderer* RemoveRenderer(int handle);
    void ApplyPendingRemovals();
    void ApplyPendingBoundsUpdates();
    // The renderer's bounds changed: refreshed before the next cull.
    void SetBoundsDirty(int handle);
    // Marks the cull's entries visible and tells each renderer that was not visible the frame
    // before; true when it told any (whose handlers may run scripts).
    bool MarkVisible(const CullOutput& output);
    void EndFrameVisibility();
    void RaiseCallbackDepth(bool raise) { m_CallbackDepth += raise ? 1 : -1; }

    // Occlusion state: dropped and flagged for rebuilding whenever the scene's occlusion data
    // changes; rebuilt before the next on-screen camera renders.
    void RequestOcclusionInit();
    void InitOcclusionIfRequested();
    void InitOcclusion();
    void ClearOcclusion();
    bool IsOcclusionInitRequested() const { return m_OcclusionInitRequested; }
    int GetCallbackDepth() const { return m_CallbackDepth; }

    int GetCount() const { return int(m_Entries.size()); }
    SceneEntry& GetEntry(int handle) { return m_Entries[size_t(handle)]; }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const SceneEntry* GetEntries() const { return m_Entries.data(); }
    // The entries baked into occlusion data come first; there are none without it.
    int GetStaticCount() const { return 0; }
    uint8_t GetVisibility(int handle) const { return m_Visibility[size_t(handle)]; }

  private:
    std::unique_ptr<TransientRendererList> m_Intermediate;
    std::vector<int32_t> m_PendingRemovals;
    std::vector<SceneEntry> m_Entries;
    std::vector<AABB> m_Bounds;
    std::vector<uint8_t> m_Visibility;
    std::vector<int32_t> m_DirtyBounds;
    int32_t m_CallbackDepth = 0;
    bool m_OcclusionInitRequested = false;
};

// Null before the camera classes start and after shutdown.
SceneRegistry* GetSceneRegistryPtr();
void CreateSceneRegistry();
void DestroySceneRegistry();
