// Reading the managed fields of 10000 script instances through their cached command lists,
// against reading the same bytes into native objects of the same fields through their
// templated transfer functions, in one run. "ratio" is the managed read's time over the
// native one's: the cost of running command lists into managed memory (string allocation
// included) instead of compiled transfer code into native memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "ManagedHost/ManagedTestRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/Serialization/TransferMonoFields.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Classes/Registration/RegisterClasses.h"

namespace
{
// MakeStream writes one record per instance with the native Transfer, and each iteration reads
// that stream twice: through TransferMonoFields into the script instances, then through the native
// Transfer into a vector. StartRuntime prepares the managed side once and hands out the instances
// through a garbage collector handle. Because one Transfer template both writes and reads, its
// field order defines the layout that the managed command lists have to follow.
constexpr int kInstances = 10000;

// The native twin of the test assembly's EveryValue script: the same fields, the same stream.
struct NativeEveryValue
{
    bool flag = true;
    int32_t number = 0;
    double precise = 0;
    float ratio = 0;
    uint8_t small = 0;
    std::string text;
    // Together these arrays hold 43 floats, 172 bytes in each record.
    float position[3] = {}, point[2] = {}, tuple[4] = {}, area[4] = {}, rotation[4] = {}, matrix[16] = {},
          box[6] = {}, tint[4] = {};
    uint32_t packed = 0, mask = 0;
    uint8_t byteEnum = 0;
    int32_t intEnum = 0;
    int32_t innerValue = 0;
    std::string innerLabel;
    float innerFloat = 0;
    int32_t innerInt = 0;
    // MakeStream leaves these untouched, so every record carries zeros for both.
    int32_t targetFile = 0, targetPath = 0;

    // Taking the array by reference lets N be deduced. Only the elements are transferred, with no
    // count before them, so the reader must know each length.
    template <class T, size_t N> static void Floats(T& transfer, float (&values)[N])
    {
        for (float& value : values)
            transfer.Transfer(value, "f");
    }
    // The order of calls and the places of Align are the stream's format. Moving, adding or
    // dropping one here also changes what MakeStream writes, so the script class must change with
    // it or the managed read goes out of step with the bytes.
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(flag, "flag");
        // A single byte or a string can leave the position off a boundary, so padding follows
        // before the next field. Reading and writing pad at the same places.
        transfer.Align();
        transfer.Transfer(number, "number");
        transfer.Transfer(precise, "precise");
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(small, "small");
        transfer.Align();
        transfer.Transfer(text, "text");
        transfer.Align();
        Floats(transfer, position);
        Floats(transfer, point);
        Floats(transfer, tuple);
        Floats(transfer, area);
        Floats(transfer, rotation);
        Floats(transfer, matrix);
        Floats(transfer, box);
        Floats(transfer, tint);
        transfer.Transfer(packed, "packed");
        transfer.Transfer(mask, "mask");
        transfer.Transfer(byteEnum, "byteEnum");
        transfer.Align();
        transfer.Transfer(intEnum, "intEnum");
        transfer.Transfer(innerValue, "value");
        transfer.Transfer(innerLabel, "label");
        transfer.Align();
        transfer.Transfer(innerFloat, "f");
        transfer.Transfer(innerInt, "i");
        transfer.Transfer(targetFile, "m_FileID");
        transfer.Transfer(targetPath, "m_PathID");
    }
};

// The managed side's state, created once and kept until the process ends, so that later runs of
// the benchmark reuse the instances and the built command lists.
struct Runtime
{
    MonoClass* klass = nullptr;
    uint32_t instances = 0; // a handle on an object[] holding the instances
    MonoScriptCache cache; // the class's command lists, built by the first read
};

Runtime* StartRuntime()
{
    // The static initializer runs on the first call only. A null result is kept too, so a failed
    // start is not tried again and every later call reports it.
    static Runtime* runtime = []() -> Runtime*
    {
        InitializeEngineClasses(RegisterAllClasses);
        if (!StartManagedTestRuntime(VANTU_DATA_DIR, "VantuEngineTests.dll"))
            return nullptr;
        Runtime* started = new Runtime;
        started->klass = mono_class_from_name(GetManagedTestManager()->GetAssemblyImage(2),
                                              "VantuTests.Fixtures", "EveryValue");
        if (!started->klass)
            return nullptr;
        // The cache is tied to its class before the first read uses it.
        started->cache.klass = started->klass;
        MonoArray* all = mono_array_new(mono_domain_get(), mono_get_object_class(), kInstances);
        for (int i = 0; i < kInstances; ++i)
        {
            // Each instance is constructed before it is stored, so the reads overwrite fully
            // initialized objects.
            MonoObject* instance = NewScriptingObject(started->klass);
            RunDefaultConstructorLogged(instance);
            // Storing through mono_array_setref tells the garbage collector about the new
            // reference, which a plain write into the array would not.
            mono_array_setref(all, i, instance);
        }
        // The handle keeps the array, and through it all instances, alive between runs. Passing
        // false leaves the array unpinned, so its address must not be kept in place of the handle.
        started->instances = mono_gchandle_new(reinterpret_cast<MonoObject*>(all), false);
        return started;
    }();
    return runtime;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

dynamic_array<uint8_t> MakeStream()
{
    NativeEveryValue value;
    value.text = "a label";
    value.innerLabel = "inner";
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetWriter().Begin(sink);
    for (int i = 0; i < kInstances; ++i)
    {
        // Only number differs between records and the strings stay the same, so every record asks
        // for the same amount of work.
        value.number = i;
        value.Transfer(transfer);
    }
    transfer.GetWriter().End();
    return bytes;
}

void BM_ManagedFieldReadAgainstNativeTransfer(benchmark::State& state)
{
    Runtime* runtime = StartRuntime();
    if (!runtime)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    dynamic_array<uint8_t> bytes = MakeStream();
    // Made once outside the loop, so the native side overwrites existing objects, just as the
    // managed side does.
    std::vector<NativeEveryValue> natives(kInstances);
    double managedTime = 0, nativeTime = 0;
    for (auto _ : state)
    {
        // Fetched anew in each iteration because the unpinned array may have moved in a
        // collection.
        MonoArray* all = reinterpret_cast<MonoArray*>(mono_gchandle_get_target(runtime->instances));
        {
            MemoryCacheReader source(bytes);
            BinaryReadTransfer transfer;
            transfer.GetReader().Begin(source, 0, source.GetLength());
            // The clock starts once the reader is set up, so both halves time the field transfers
            // alone. The very first managed pass also pays for building the command lists.
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kInstances; ++i)
                TransferMonoFields(transfer, mono_array_get(all, MonoObject*, i), runtime->klass,
                                   &runtime->cache);
            managedTime += Seconds(start);
            // End returns the position reached, checked after the clock has stopped. A match shows
            // that the command lists consumed as many bytes as the native layout wrote, not that
            // each value reached the right field.
            if (transfer.GetReader().End() != bytes.size())
                state.SkipWithError("the managed read did not consume the stream");
        }
        {
            MemoryCacheReader source(bytes);
            BinaryReadTransfer transfer;
            transfer.GetReader().Begin(source, 0, source.GetLength());
            const auto start = std::chrono::steady_clock::now();
            for (NativeEveryValue& native : natives)
                native.Transfer(transfer);
            nativeTime += Seconds(start);
            transfer.GetReader().End();
        }
        benchmark::DoNotOptimize(natives.data());
    }
    state.counters["bytes"] = double(bytes.size());
    // Microseconds for a whole pass over the instances, not for one: 0.02 s over 4 iterations
    // gives 5000, or 0.5 per instance.
    state.counters["managed_us"] = 1e6 * managedTime / double(state.iterations());
    state.counters["native_us"] = 1e6 * nativeTime / double(state.iterations());
    state.counters["ratio"] = nativeTime > 0 ? managedTime / nativeTime : 0;
}
BENCHMARK(BM_ManagedFieldReadAgainstNativeTransfer)->Unit(benchmark::kMillisecond);
} // namespace
