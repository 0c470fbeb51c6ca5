#include "Runtime/Camera/SceneRegistry.h"

#include <algorithm>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
SceneRegistry* g_SceneRegistry = nullptr;
}

SceneRegistry::SceneRegistry() : m_Intermediate(std::make_unique<TransientRendererList>()) {}

SceneRegistry::~SceneRegistry() = default;

int SceneRegistry::AddRenderer(BaseRenderer* renderer, int layer, const AABB& bounds)
{
    SceneEntry entry;
    entry.renderer = renderer;
    entry.component = dynamic_cast<Vantu::Component*>(renderer);
    entry.rendererID = entry.component ? entry.component->GetInstanceID() : 0;
    entry.layer = layer;
    m_Entries.push_back(entry);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return int(m_Entries.size()) - 1;
}

int SceneRegistry::AddRendererToScene(BaseRenderer& renderer)
{
    if (m_CallbackDepth != 0)
        return -1;
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    return AddRenderer(&renderer, renderer.GetLayer(), bounds);
}

BaseRenderer* SceneRegistry::RemoveRenderer(int handle)
{
    const int count = GetCount();
    if (handle < 0 || handle >= count)
    {
        ReportLogMessage("Invalid SceneHandle", 0, "Runtime/Camera/SceneRegistry", __LINE__, LogModeError, 0,
                         0);
        return nullptr;
    }
    BaseRenderer* removed = m_Entries[size_t(handle)].renderer;
    if (m_CallbackDepth != 0)
    {
        // The renderer is usually freed right after this: the entry forgets it, so that nothing
        // (a move of entries, a visibility call) can reach it before the entry goes.
        m_PendingRemovals.push_back(handle);
        m_Entries[size_t(handle)].disabled = true;
        m_Entries[size_t(handle)].renderer = nullptr;
        m_Entries[size_t(handle)].component = nullptr;
        m_Entries[size_t(handle)].rendererID = 0;
        return removed;
    }
    if (handle < GetStaticCount())
    {
        m_Visibility[size_t(handle)] = 0;
        m_Entries[size_t(handle)].renderer = nullptr;
        m_Entries[size_t(handle)].component = nullptr;
        m_Entries[size_t(handle)].rendererID = 0;
        m_Entries[size_t(handle)].boundsDirty = false;
        return removed;
    }
    const int last = count - 1;
    if (handle != last)
    {
        // The last entry fills the gap, also one whose removal is still pending (it has no
        // renderer): its pending handle follows it.
        m_Entries[size_t(handle)] = m_Entries[size_t(last)];
        m_Bounds[size_t(handle)] = m_Bounds[size_t(last)];
        m_Visibility[size_t(handle)] = m_Visibility[size_t(last)] != 0 ? 1 : 0;
        if (m_Entries[size_t(handle)].boundsDirty)
            m_DirtyBounds.push_back(handle);
        if (BaseRenderer* moved = m_Entries[size_t(handle)].renderer)
            moved->SetSceneHandle(handle);
        else
            std::replace(m_PendingRemovals.begin(), m_PendingRemovals.end(), int32_t(last), int32_t(handle));
    }
    m_Entries.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
    return removed;
}

void SceneRegistry::ApplyPendingRemovals()
{
    std::vector<int32_t> pending;
    pending.swap(m_PendingRemovals);
    std::sort(pending.begin(), pending.end());
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        RemoveRenderer(*it);
}

void SceneRegistry::SetBoundsDirty(int handle)
{
    if (handle < 0 || handle >= GetCount() || m_Entries[size_t(handle)].boundsDirty)
        return;
    m_Entries[size_t(handle)].boundsDirty = true;
    m_DirtyBounds.push_back(handle);
}

void SceneRegistry::ClearOcclusion()
{
    for (SceneEntry& entry : m_Entries)
        entry.occlusionIndex = -1;
    // Placeholders stood for renderers the data named; entries removed during callbacks wait for
    // their deferred removal instead.
    for (int i = 0; i < GetCount();)
        if (!m_Entries[size_t(i)].renderer && !m_Entries[size_t(i)].disabled)
            RemoveRenderer(i);
        else
            ++i;
}

void SceneRegistry::RequestOcclusionInit()
{
    ClearOcclusion();
    m_OcclusionInitRequested = true;
}

void SceneRegistry::InitOcclusionIfRequested()
{
    if (!m_OcclusionInitRequested)
        return;
    m_OcclusionInitRequested = false;
    InitOcclusion();
}

void SceneRegistry::InitOcclusion()
{
    ApplyPendingBoundsUpdates();
    ClearOcclusion();
    const GameManager* manager = GlobalManagerTable::GetSlot(kSceneSettingsSlot);
    const SceneSettings* settings = manager && manager->IsDerivedFrom(ClassID_SceneSettings)
                                        ? static_cast<const SceneSettings*>(manager)
                                        : nullptr;
    if (!settings || !settings->HasOcclusionData())
        return;
    // The platform cannot hold the rest: placing the data's objects as static entries and
    // filling the gate states (with IsOcclusionPortalOpen) need the kit's object and gate user
    // indices and its query object, which the stand-in's contract does not have. The kit is not
    // on this platform and never builds a data object, so no scene has data and this point is
    // not reached.
}

void SceneRegistry::ApplyPendingBoundsUpdates()
{
    for (int32_t handle : m_DirtyBounds)
    {
        if (handle < 0 || handle >= GetCount())
            continue;
        SceneEntry& entry = m_Entries[size_t(handle)];
        if (!entry.boundsDirty)
            continue;
        if (entry.renderer)
            entry.renderer->GetWorldAABB(m_Bounds[size_t(handle)]);
        entry.boundsDirty = false;
    }
    m_DirtyBounds.clear();
}

bool SceneRegistry::MarkVisible(const CullOutput& output)
{
    const int n = GetStaticCount();
    for (int32_t i : output.visibleIndices[kStaticRenderers])
        m_Visibility[size_t(i)] |= 1;
    for (int32_t i : output.visibleIndices[kDynamicRenderers])
        m_Visibility[size_t(i + n)] |= 1;
    bool told = false;
    RaiseCallbackDepth(true);
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Visibility[i] == 1 && m_Entries[i].renderer)
        {
            m_Entries[i].renderer->BecameVisible();
            m_Visibility[i] |= 4;
            told = true;
        }
    RaiseCallbackDepth(false);
    return told;
}

void SceneRegistry::EndFrameVisibility()
{
    // A handler may destroy renderers: entries stay where they are until the pass is over.
    RaiseCallbackDepth(true);
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Visibility[i] == 2 && m_Entries[i].renderer)
            m_Entries[i].renderer->BecameInvisible();
        m_Visibility[i] = uint8_t((m_Visibility[i] << 1) & 2);
    }
    RaiseCallbackDepth(false);
    if (m_CallbackDepth == 0)
        ApplyPendingRemovals();
}

SceneRegistry* GetSceneRegistryPtr()
{
    return g_SceneRegistry;
}

void CreateSceneRegistry()
{
    if (!g_SceneRegistry)
        g_SceneRegistry = new SceneRegistry();
}

void DestroySceneRegistry()
{
    delete g_SceneRegistry;
    g_SceneRegistry = nullptr;
}
