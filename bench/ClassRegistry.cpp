// A class test: one bit of the derivation matrix against walking the class's base chain, over
// the deepest chains of the class-ID table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"

namespace
{
// Registers every row of the table as a plain record (the benchmark creates no objects).
void RegisterTable()
{
    // Several benchmarks call this, and the library may run one function more than once, so the
    // table is registered only on the first call.
    static bool done = false;
    if (done)
        return;
    done = true;
    Object::StaticInitialize();
    // A row is registered only once its base is known, so a table listing derived classes first
    // gains at least one level per pass. Rows already registered qualify again in later passes, so
    // this relies on RegisterClass accepting repeats.
    for (int pass = 0; pass < 8; ++pass) // bases before derived classes
        for (const ClassIDTableEntry& entry : kClassIDTable)
            if (entry.baseClassID == -1 || Object::LookupClassInfo(entry.baseClassID))
                Object::RegisterClass(entry.classID, entry.baseClassID, entry.name, 0, nullptr,
                                      entry.isAbstract);
    RegisterClassCallbacks(0, nullptr, nullptr, nullptr, nullptr);
    InitializeAllClasses();
}

// The walk starts at the class itself, so a class counts as derived from itself. A miss costs the
// full chain up to the root, and an ID without a record returns false at once.
bool WalkBaseChain(int32_t classID, int32_t baseClassID)
{
    for (const ClassRecord* record = Object::LookupClassInfo(classID); record; record = record->base)
        if (record->classID == baseClassID)
            return true;
    return false;
}

// Pairs of (class, base) that a component query or message dispatch would ask.
std::vector<std::pair<int32_t, int32_t>> Queries()
{
    // Five queries per table row, hits and misses mixed: the Object row asks for Object, which
    // holds, and for Component, which does not.
    std::vector<std::pair<int32_t, int32_t>> queries;
    for (const ClassIDTableEntry& entry : kClassIDTable)
        for (int32_t base :
             {ClassID_Object, ClassID_Component, ClassID_Behaviour, ClassID_Collider2D, ClassID_Renderer})
            queries.push_back({entry.classID, base});
    return queries;
}

// Matrix is a compile-time constant, so the choice between the two tests costs nothing in the loop
// and both variants share the same queries and loop overhead.
template <bool Matrix> void ClassTest(benchmark::State& state)
{
    RegisterTable();
    std::vector<std::pair<int32_t, int32_t>> queries = Queries();
    for (auto _ : state)
        for (const auto& query : queries)
            benchmark::DoNotOptimize(Matrix ? Object::IsDerivedFrom(query.first, query.second)
                                            : WalkBaseChain(query.first, query.second));
    // One item is one query, so the reported rate compares directly between the two variants.
    state.SetItemsProcessed(state.iterations() * queries.size());
}
BENCHMARK(ClassTest<true>)->Name("IsDerivedFrom");
BENCHMARK(ClassTest<false>)->Name("WalkBaseChain");

void ClassTestSpeedup(benchmark::State& state)
{
    RegisterTable();
    std::vector<std::pair<int32_t, int32_t>> queries = Queries();
    double matrixTime = 0, walkTime = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        // A hundred passes between clock readings keep the cost of reading the clock small beside
        // the work measured.
        for (int repeat = 0; repeat < 100; ++repeat)
            for (const auto& query : queries)
                benchmark::DoNotOptimize(Object::IsDerivedFrom(query.first, query.second));
        auto middle = std::chrono::steady_clock::now();
        for (int repeat = 0; repeat < 100; ++repeat)
            for (const auto& query : queries)
                benchmark::DoNotOptimize(WalkBaseChain(query.first, query.second));
        auto end = std::chrono::steady_clock::now();
        matrixTime += std::chrono::duration<double>(middle - start).count();
        walkTime += std::chrono::duration<double>(end - middle).count();
    }
    // Walk time over matrix time, so above 1 the matrix is faster: 6 ms against 2 ms gives 3.
    state.counters["speedup_vs_base_chain"] = walkTime / matrixTime;
}
BENCHMARK(ClassTestSpeedup)->Unit(benchmark::kMillisecond);
} // namespace

