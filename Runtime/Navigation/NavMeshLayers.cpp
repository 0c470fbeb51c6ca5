/*
 * Fills, checks and looks up the table of navigation layers, and registers the class with the
 * object system. Reset sets the defaults, CheckConsistency brings costs into the range the search
 * accepts, and GetLayerCost hands them out. The labels built here name the entries when the
 * header's Transfer runs.
 */
#include "Runtime/Navigation/NavMeshLayers.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

void NavMeshLayers::Reset()
{
    Super::Reset();
    m_Layers[0] = {"Default", 1.0f, 2};
    m_Layers[1] = {"Not Walkable", 1.0f, 0};
    m_Layers[2] = {"Jump", 2.0f, 2};
    // The user layers keep their names.
    for (int i = 3; i < kLayerCount; ++i)
    {
        m_Layers[i].cost = 1.0f;
        m_Layers[i].editType = 3;
    }
}

void NavMeshLayers::CheckConsistency()
{
    Super::CheckConsistency();
    for (int i = 0; i < kLayerCount; ++i)
    {
        const float cost = m_Layers[i].cost;
        // Written so that a cost that is not a number falls to the low end like a negative one.
        const float held = cost > 0.0f ? std::min(cost, kMaxLayerCost) : 0.0f;
        // A cost that is not a number never equals the held value, so it passes this test and is
        // replaced by 0.
        if (held == cost)
            continue;
        char line[256];
        // The name is cut to 64 characters so that a long one cannot push the costs out of the
        // line.
        snprintf(line, sizeof(line), "The navigation layer %d (\"%.64s\") has the cost %g; it is held at %g",
                 i, m_Layers[i].name.c_str(), double(cost), double(held));
        WarningString(line);
        m_Layers[i].cost = held;
    }
}

float NavMeshLayers::GetLayerCost(uint32_t index) const
{
    if (index >= uint32_t(kLayerCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Layers[index].cost;
}

const char* NavMeshLayers::LayerLabel(int index)
{
    struct Labels
    {
        char text[kLayerCount][64];
        Labels()
        {
            for (int i = 0; i < kLayerCount; ++i)
                if (i < 3)
                    snprintf(text[i], sizeof(text[i]), "Built-in Layer %d", i);
                else
                    snprintf(text[i], sizeof(text[i]), "User Layer %d", i - 3);
        }
    };
    // Built once and kept, so the returned pointers stay valid. Index 3 reads "User Layer 0". The
    // index is not checked and must be within 0..31.
    static const Labels labels;
    return labels.text[index];
}

NavMeshLayers* GetNavMeshLayers()
{
    return static_cast<NavMeshLayers*>(GlobalManagerTable::GetSlot(kNavMeshLayersSlot));
}

namespace
{
void RegisterNavMeshLayersClass()
{
    RegisterObjectClass<NavMeshLayers>();
    RegisterObjectTransfers<NavMeshLayers>();
}
} // namespace

void RegisterClass_NavMeshLayers()
{
    RegisterClassCallbacks(ClassID_NavMeshLayers, &RegisterNavMeshLayersClass, nullptr, nullptr, nullptr);
}
