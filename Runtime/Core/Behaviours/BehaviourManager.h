#pragma once
// The update managers: lists of behaviours keyed by an execution order, walked in ascending
// order once per pass. A pass is safe against the behaviours it calls: one removed during the
// pass is not called if not yet visited; one added during the pass waits on its order's
// pending list for the next pass; the order within an execution order is the order of
// addition, kept from pass to pass. Four process-wide managers share this implementation and
// differ only in the hook they call. Main thread only; no locks.
#include <cstdint>
#include <map>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/BehaviourListNode.h"

class BaseBehaviourManager
{
  public:
    BaseBehaviourManager() = default;
    // Clears the links of every node still listed; the behaviours are not told.
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Appends to the pending list of the order (a node listed elsewhere moves).
    void AddBehaviour(BehaviourListNode& node, int32_t executionOrder);
    // Constant time; a node in no list is left alone. The node's own links find whatever list
    // holds it, so the manager looks nothing up.
    void RemoveBehaviour(BehaviourListNode& node) { node.Unlink(); }

  protected:
    template <void (Behaviour::*Hook)()> void CommonUpdate();

  private:
    // Both lists of one execution order, created together on its first use.
    struct OrderLists
    {
        BehaviourList active;
        BehaviourList pending;
        // What the last pass over active remembered of its steps.
        BehaviourWalkHints hints;
    };
    typedef std::map<int32_t, OrderLists*> OrderMap;

    void IntegratePending();

    OrderMap m_Lists;
};

// Pending nodes join their active lists first; then each order's active list moves onto a
// temporary head and every node goes back to the active list just before its call. Unlinking
// a node that has not had its turn takes it off the temporary list, and every addition goes to
// a pending list, so a pass calls exactly the behaviours that were listed when it began and are
// still listed at their turn; a pass run from inside a call sees only those already called.
template <void (Behaviour::*Hook)()> void BaseBehaviourManager::CommonUpdate()
{
    IntegratePending();
    for (OrderMap::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
        it->second->active.VisitEach([](Behaviour* behaviour) { (behaviour->*Hook)(); },
                                     [](const Behaviour* behaviour) { behaviour->PrefetchForUpdate(); },
                                     &it->second->hints,
                                     [](const Behaviour* behaviour) { return behaviour->UpdateHint(); });
}

// Per-frame update.
class BehaviourManager : public BaseBehaviourManager
{
  public:
    void Update() override { CommonUpdate<&Behaviour::Update>(); }
};

// Every fixed time step.
class FixedBehaviourManager : public BaseBehaviourManager
{
  public:
    void Update() override { CommonUpdate<&Behaviour::FixedUpdate>(); }
};

// After the per-frame update.
class LateBehaviourManager : public BaseBehaviourManager
{
  public:
    void Update() override { CommonUpdate<&Behaviour::LateUpdate>(); }
};

// A second per-frame list, later in the frame.
class UpdateManager : public BaseBehaviourManager
{
  public:
    void Update() override { CommonUpdate<&Behaviour::Update>(); }
};

// The process-wide managers; null before the Behaviour class's initialization hook and after
// its clean-up hook.
BehaviourManager* GetBehaviourManagerPtr();
FixedBehaviourManager* GetFixedBehaviourManagerPtr();
LateBehaviourManager* GetLateBehaviourManagerPtr();
UpdateManager* GetUpdateManagerPtr();
// The same, for callers that run only while the managers exist.
inline BehaviourManager& GetBehaviourManager()
{
    return *GetBehaviourManagerPtr();
}
inline FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *GetFixedBehaviourManagerPtr();
}
inline LateBehaviourManager& GetLateBehaviourManager()
{
    return *GetLateBehaviourManagerPtr();
}
inline UpdateManager& GetUpdateManager()
{
    return *GetUpdateManagerPtr();
}

// The Behaviour class's hooks: each manager created empty; deleted in the order behaviour,
// fixed, late, update manager.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
