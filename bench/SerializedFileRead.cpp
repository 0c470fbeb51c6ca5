// Reading a content file of 100k small objects (game objects and their transforms) through the
// serialized-file reader, against two baselines in the same run: a memcpy of the file's bytes
// (the floor any reader pays) and reading the same objects from the file's text form (the JSON
// the content tool prints: parsed, written along each class's type tree and read by the class).
// The reader's work per object is the same in both reads: produce the object, run its read
// transfer; deleting the objects afterwards is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Classes/Registration/RegisterClasses.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ContentDumper.h"
#include "Tools/ContentTool/ContentObject.h"
#include "Tools/ContentTool/ReferenceTable.h"
#include "Tools/ContentTool/TypeTreeJson.h"

namespace
{
constexpr int kPairs = 50000; // a game object and its transform each

// The sources: every game object has its transform, every tenth transform is a root and the
// others hang below the previous root.
std::string MakeSources()
{
    std::string text = "{\"objects\": [\n";
    for (int i = 0; i < kPairs; ++i)
    {
        const int gameObject = 2 * i + 1, transform = 2 * i + 2;
        const int father = i % 10 == 0 ? 0 : 2 * (i - i % 10) + 2;
        char entry[512];
        snprintf(
            entry, sizeof(entry),
            "{\"pathID\": %d, \"class\": \"GameObject\", \"fields\": {\"m_Component\": [{\"first\": 4, "
            "\"second\": {\"m_FileID\": 0, \"m_PathID\": %d}}], \"m_Name\": \"Object %d\"}},\n"
            "{\"pathID\": %d, \"class\": \"Transform\", \"fields\": {\"m_GameObject\": {\"m_FileID\": 0, "
            "\"m_PathID\": %d}, \"m_LocalPosition\": {\"x\": %d, \"y\": 0.5, \"z\": -2}, "
            "\"m_Father\": {\"m_FileID\": 0, \"m_PathID\": %d}}}%s\n",
            gameObject, transform, i, transform, gameObject, i, father, i + 1 < kPairs ? "," : "");
        text += entry;
    }
    return text + "]}\n";
}

struct Content
{
    dynamic_array<uint8_t> file;
    std::string text;
};

const Content& GetContent()
{
    static Content content;
    if (!content.file.empty())
        return content;
    std::vector<std::string> errors;
    if (!BuildSerializedFileBytes(MakeSources(), "bench.json", content.file, errors))
    {
        fprintf(stderr, "%s\n", errors.empty() ? "build failed" : errors[0].c_str());
        abort();
    }
    // The text form is the dump of the very file.
    const std::string path = (std::filesystem::temp_directory_path() / "vantu-bench-content").string();
    WriteWholeFile(content.file.data(), content.file.size(), path);
    DumpSerializedFile(path, content.text, errors);
    std::filesystem::remove(path);
    return content;
}

// The file in the memory blocks a downloaded file is held in.
struct MemoryBlocks
{
    explicit MemoryBlocks(const dynamic_array<uint8_t>& bytes)
    {
        constexpr size_t kBlock = SerializedFile::kMemoryBlockSize;
        for (size_t offset = 0; offset < bytes.size() + 1; offset += kBlock)
        {
            storage.emplace_back(kBlock, 0);
            memcpy(storage.back().data(), bytes.data() + offset, std::min(kBlock, bytes.size() - offset));
            pointers.push_back(storage.back().data());
        }
    }
    std::vector<std::vector<uint8_t>> storage;
    std::vector<uint8_t*> pointers;
};

void ReadFile(MemoryBlocks& blocks, uint32_t size, std::vector<Object*>& objects)
{
    SerializedFile file;
    file.OpenFromMemory("bench", blocks.pointers.data(), size, 0, 0);
    for (const ObjectTableEntry& entry : file.GetObjectTable())
    {
        Object* object = nullptr;
        file.ReadObject(entry.pathID, 0, SerializedFile::kReadOnMainThread, true, nullptr, object);
        objects.push_back(object);
    }
}

void ReadText(const std::string& text, std::map<int32_t, ContentObject*>& classes,
              std::vector<Object*>& objects)
{
    const Json parsed = Json::parse(text);
    FieldWriteLimits limits;
    FieldErrors errors;
    std::vector<uint8_t> data;
    dynamic_array<uint8_t> bytes;
    for (const Json& entry : parsed["objects"])
    {
        const int32_t classID = Object::StringToClassID(entry["class"].get<std::string>());
        ContentObject*& prototype = classes[classID];
        if (!prototype)
            prototype = new ContentObject(classID); // the class's tree, made once
        WriteFieldsFromJson(prototype->GetTypeTree(), entry["fields"], limits, data, "", errors);
        bytes.assign(data.begin(), data.end());
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        MemoryCacheReader source(bytes);
        BinaryReadTransfer transfer(kReadWriteFromSerializedFile | kSerializedFileData);
        transfer.GetReader().Begin(source, 0, source.GetLength());
        object->TransferRead(transfer);
        transfer.GetReader().End();
        objects.push_back(object);
    }
}

void DeleteAll(std::vector<Object*>& objects)
{
    for (Object* object : objects)
        Object::Delete(object);
    objects.clear();
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void ReadVsMemcpyVsJson(benchmark::State& state)
{
    // As the player starts: the engine's classes and their transfers.
    static const bool classesReady = (InitializeEngineClasses(RegisterAllClasses), true);
    (void)classesReady;
    const Content& content = GetContent();
    MemoryBlocks blocks(content.file);
    std::vector<uint8_t> copy(content.file.size());
    std::map<int32_t, ContentObject*> classes;
    std::vector<Object*> objects;
    objects.reserve(2 * kPairs);
    ScopedReferenceTable references;
    double readTime = 0, copyTime = 0, textTime = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        ReadFile(blocks, uint32_t(content.file.size()), objects);
        auto read = std::chrono::steady_clock::now();
        DeleteAll(objects);

        auto copyStart = std::chrono::steady_clock::now();
        memcpy(copy.data(), content.file.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        auto copied = std::chrono::steady_clock::now();

        auto textStart = std::chrono::steady_clock::now();
        ReadText(content.text, classes, objects);
        auto textRead = std::chrono::steady_clock::now();
        DeleteAll(objects);

        readTime += Seconds(start, read);
        copyTime += Seconds(copyStart, copied);
        textTime += Seconds(textStart, textRead);
    }
    for (auto& entry : classes)
        delete entry.second;
    const double iterations = double(state.iterations());
    state.counters["objects"] = 2 * kPairs;
    state.counters["file_bytes"] = double(content.file.size());
    state.counters["text_bytes"] = double(content.text.size());
    state.counters["read_ms"] = 1000 * readTime / iterations;
    state.counters["memcpy_ms"] = 1000 * copyTime / iterations;
    state.counters["json_ms"] = 1000 * textTime / iterations;
    state.counters["read_vs_memcpy"] = readTime / copyTime;
    state.counters["json_vs_read"] = textTime / readTime;
}
BENCHMARK(ReadVsMemcpyVsJson)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

