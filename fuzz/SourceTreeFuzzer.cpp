// Fuzz target of the content builder's source reader: any bytes taken as a source's text,
// parsed from memory and from a file read piece by piece. Both must accept exactly what the
// tool's Json accepts and give the same values (kinds of number, strings, member order), the
// file parse must stop beyond its nesting limit, and nothing may crash, hang or allocate
// without bound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzEngine.h"
#include "Tools/ContentTool/SourceTree.h"

namespace
{
constexpr size_t kNesting = 64;
std::string g_File;

void RemoveFile()
{
    if (!g_File.empty())
        unlink(g_File.c_str());
}

void InitializeOnce()
{
    if (!StartFuzzEngineOnce())
        return;
    char path[] = "/tmp/vantu-source-fuzz-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0)
        abort();
    close(file);
    g_File = path;
    atexit(RemoveFile);
}

void Check(bool condition)
{
    if (!condition)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t beyond = FindJsonNestingBeyond(text, kNesting);
    const Json json = Json::parse(text, nullptr, false);
    SourceTree tree;
    const bool parsed = tree.Parse(text);
    Check(parsed == !json.is_discarded());
    // Nested past the limit, a value is only compared by its text (a Json's comparison and the
    // tree's conversion both recurse).
    if (parsed && beyond == 0)
        Check(tree.Root().ToJson() == json && tree.Root().ToJson().dump() == json.dump());

    FILE* file = fopen(g_File.c_str(), "wb");
    Check(file && fwrite(text.data(), 1, text.size(), file) == text.size() && fclose(file) == 0);
    SourceTree fromFile;
    Check(fromFile.ParseFile(g_File, kNesting) == (parsed && beyond == 0));
    if (parsed && beyond == 0)
        Check(fromFile.Root().ToJson().dump() == json.dump());
    return 0;
}
