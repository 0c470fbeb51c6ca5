// One per-frame update pass over 10k behaviours through the behaviour manager, against the
// plain loop of virtual Update calls over the same behaviours. The manager's pass moves each
// list onto a temporary head and relinks every node back before its call, which is what makes
// it safe against behaviours that remove, add or destroy others (or run the pass again) while
// they are updated; the ratio is the price of that safety (the goal is below 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Runtime/Core/Behaviours/BehaviourManager.h"

namespace
{
constexpr int kBehaviourCount = 10000;

class CountingBehaviour : public Behaviour
{
  public:
    explicit CountingBehaviour(MemoryLabel label) : Behaviour(label), node(this) {}
    void JoinUpdateLists() override {}
    void LeaveUpdateLists() override {}
    void Update() override { ++updates; }

    BehaviourListNode node;
    int updates = 0;
};

struct Population
{
    std::vector<Behaviour*> behaviours;
    BehaviourManager manager;
};

// Behaviours allocated one by one, as components are; the manager lists them at order 0.
Population& GetPopulation()
{
    static Population* population = nullptr;
    if (population)
        return *population;
    population = new Population();
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        CountingBehaviour* behaviour = new CountingBehaviour(kMemBaseObject);
        population->behaviours.push_back(behaviour);
        population->manager.AddBehaviour(behaviour->node, 0);
    }
    population->manager.Update(); // integrate the pending list once
    return *population;
}

void PlainVirtualLoop(Population& population)
{
    for (Behaviour* behaviour : population.behaviours)
        behaviour->Update();
    benchmark::ClobberMemory();
}

void ManagerPass(Population& population)
{
    population.manager.Update();
    benchmark::ClobberMemory();
}

template <void (*Pass)(Population&)> void UpdatePass(benchmark::State& state)
{
    Population& population = GetPopulation();
    for (auto _ : state)
        Pass(population);
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(UpdatePass<&PlainVirtualLoop>)->Name("BehaviourUpdate/PlainVirtualLoop");
BENCHMARK(UpdatePass<&ManagerPass>)->Name("BehaviourUpdate/ManagerPass");

double TimeOf(void (*pass)(Population&), Population& population, int repeats)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        pass(population);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both sides in the same run, interleaved, so the ratio does not depend on the machine's load.
void ManagerOverhead(benchmark::State& state)
{
    Population& population = GetPopulation();
    double plain = 0, manager = 0;
    for (auto _ : state)
    {
        plain += TimeOf(&PlainVirtualLoop, population, 20);
        manager += TimeOf(&ManagerPass, population, 20);
    }
    const double passes = double(state.iterations()) * 20;
    state.counters["plain_ns_per_behaviour"] = plain / passes / kBehaviourCount * 1e9;
    state.counters["manager_ns_per_behaviour"] = manager / passes / kBehaviourCount * 1e9;
    state.counters["manager_over_plain"] = manager / plain;
}
BENCHMARK(ManagerOverhead)->Name("BehaviourUpdate/ManagerOverPlain");
} // namespace

