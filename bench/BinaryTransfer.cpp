// Reading and writing small fields through the binary transfers (the block cursor's inline
// path with its bounds test) against copying the same fields out of a flat buffer with no
// checks, in one run; the ratio is the cost of the cursor per field.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"

namespace
{
// At 12 bytes a record the serialised buffer is 65536 * 12 = 786,432 bytes.
constexpr int kRecords = 65536;

// The single Transfer template serves both directions: the type passed in decides whether a field
// is written or read, so the order of the calls is the byte layout. The fields take 4 + 4 + 2 + 1
// = 11 bytes and Align pads them to 12, the stride that ReadPlain and the write baseline
// hard-code. Adding, removing or reordering a field means changing those offsets too.
struct Record
{
    int32_t id = 0;
    float weight = 0;
    uint16_t flags = 0;
    uint8_t kind = 0;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(weight, "weight");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(kind, "kind");
        transfer.Align();
    }
};

// The records are taken non-const because Transfer must also be able to read into them. End has to
// run before the array is returned, since the sink writes into it.
dynamic_array<uint8_t> WriteRecords(std::vector<Record>& records)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetWriter().Begin(sink);
    for (Record& record : records)
        record.Transfer(transfer);
    transfer.GetWriter().End();
    return bytes;
}

// The baseline: the same layout copied field by field from memory.
void ReadPlain(const uint8_t* data, std::vector<Record>& records)
{
    // There is no bounds test here by design: data must hold at least 12 bytes for each element of
    // records.
    size_t offset = 0;
    for (Record& record : records)
    {
        memcpy(&record.id, data + offset, 4);
        memcpy(&record.weight, data + offset + 4, 4);
        memcpy(&record.flags, data + offset + 8, 2);
        memcpy(&record.kind, data + offset + 10, 1);
        offset += 12;
    }
}

void ReadTransfer(dynamic_array<uint8_t>& bytes, std::vector<Record>& records)
{
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer;
    // The range covers the whole buffer, and the loop takes its count from records, so the vector
    // must not be longer than the one that was written.
    transfer.GetReader().Begin(source, 0, source.GetLength());
    for (Record& record : records)
        record.Transfer(transfer);
    transfer.GetReader().End();
}

void ReadCostVsPlainCopy(benchmark::State& state)
{
    std::vector<Record> records(kRecords);
    // The narrower fields wrap: i = 300 gives id 300, weight 150, flags 300 and kind 44.
    for (int i = 0; i < kRecords; ++i)
        records[i] = Record{i, float(i) * 0.5f, uint16_t(i), uint8_t(i)};
    dynamic_array<uint8_t> bytes = WriteRecords(records);
    // Allocated before the loop, so neither side's read time includes making the vector.
    std::vector<Record> out(kRecords);
    double transferTime = 0, plainTime = 0;
    for (auto _ : state)
    {
        // The middle time stamp ends the first measurement and starts the second, so both sides
        // run in every iteration under much the same machine load.
        auto start = std::chrono::steady_clock::now();
        ReadTransfer(bytes, out);
        benchmark::DoNotOptimize(out.data());
        auto middle = std::chrono::steady_clock::now();
        ReadPlain(bytes.data(), out);
        benchmark::DoNotOptimize(out.data());
        auto end = std::chrono::steady_clock::now();
        transferTime += std::chrono::duration<double>(middle - start).count();
        plainTime += std::chrono::duration<double>(end - middle).count();
    }
    // A ratio of summed times, not a mean of ratios: 3 ms against 1 ms gives 3.
    state.counters["read_cost_vs_plain_copy"] = transferTime / plainTime;
}
BENCHMARK(ReadCostVsPlainCopy)->Unit(benchmark::kMicrosecond);

void WriteCostVsPlainCopy(benchmark::State& state)
{
    std::vector<Record> records(kRecords);
    std::vector<uint8_t> flat(kRecords * 12);
    double transferTime = 0, plainTime = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        // The transfer side fills a fresh array every iteration, so its time includes that array's
        // growth, while flat is allocated once. The array is released after the last time stamp.
        dynamic_array<uint8_t> bytes = WriteRecords(records);
        benchmark::DoNotOptimize(bytes.data());
        auto middle = std::chrono::steady_clock::now();
        size_t offset = 0;
        for (const Record& record : records)
        {
            memcpy(flat.data() + offset, &record.id, 4);
            memcpy(flat.data() + offset + 4, &record.weight, 4);
            memcpy(flat.data() + offset + 8, &record.flags, 2);
            memcpy(flat.data() + offset + 10, &record.kind, 1);
            // The twelfth byte stands for the padding that Align adds, so both sides fill whole
            // 12-byte records.
            flat[offset + 11] = 0;
            offset += 12;
        }
        benchmark::DoNotOptimize(flat.data());
        auto end = std::chrono::steady_clock::now();
        transferTime += std::chrono::duration<double>(middle - start).count();
        plainTime += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["write_cost_vs_plain_copy"] = transferTime / plainTime;
}
BENCHMARK(WriteCostVsPlainCopy)->Unit(benchmark::kMicrosecond);
} // namespace

