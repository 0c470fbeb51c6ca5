#include "Runtime/Core/Behaviours/BehaviourManager.h"

namespace
{
BehaviourManager* g_BehaviourManager = nullptr;
FixedBehaviourManager* g_FixedBehaviourManager = nullptr;
LateBehaviourManager* g_LateBehaviourManager = nullptr;
UpdateManager* g_UpdateManager = nullptr;

template <class T> void DeleteManager(T*& manager)
{
    delete manager;
    manager = nullptr;
}
} // namespace

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (OrderMap::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
        delete it->second; // the lists clear their nodes' links
    m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t executionOrder)
{
    OrderMap::iterator found = m_Lists.find(executionOrder);
    if (found == m_Lists.end())
        found = m_Lists.emplace(executionOrder, new OrderLists()).first;
    found->second->pending.PushBack(node);
}

void BaseBehaviourManager::IntegratePending()
{
    for (OrderMap::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
        it->second->active.SpliceBack(it->second->pending);
}

BehaviourManager* GetBehaviourManagerPtr()
{
    return g_BehaviourManager;
}
FixedBehaviourManager* GetFixedBehaviourManagerPtr()
{
    return g_FixedBehaviourManager;
}
LateBehaviourManager* GetLateBehaviourManagerPtr()
{
    return g_LateBehaviourManager;
}
UpdateManager* GetUpdateManagerPtr()
{
    return g_UpdateManager;
}

void CreateBehaviourManagers()
{
    if (!g_BehaviourManager)
        g_BehaviourManager = new BehaviourManager();
    if (!g_FixedBehaviourManager)
        g_FixedBehaviourManager = new FixedBehaviourManager();
    if (!g_LateBehaviourManager)
        g_LateBehaviourManager = new LateBehaviourManager();
    if (!g_UpdateManager)
        g_UpdateManager = new UpdateManager();
}

void DestroyBehaviourManagers()
{
    DeleteManager(g_BehaviourManager);
    DeleteManager(g_FixedBehaviourManager);
    DeleteManager(g_LateBehaviourManager);
    DeleteManager(g_UpdateManager);
}
