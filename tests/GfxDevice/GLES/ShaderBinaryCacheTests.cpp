// The program binary cache on the live Mesa driver: a first run compiles and writes, a second
// loads; damaged files miss and are replaced. The cache lives in a temporary user folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Core/Files/TempFolder.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLES/ShaderBinaryCache.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The shaders pass the position straight through and paint constant green, so a green pixel over
// the black clear in DrawWith shows that a program really ran, whether it was compiled or loaded.
const char* kVertex = "attribute vec4 _glesVertex; void main() { gl_Position = _glesVertex; }";
const char* kFragment = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";

class ShaderBinaryCacheTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_NE(GLESTestContext::Get(), nullptr) << GLESTestContext::Error();
        // A folder of this test's own, removed when it ends.
        m_Root = m_Folder.Path();
        ASSERT_FALSE(m_Root.empty());
        Platform::SetUserDomainRoot(m_Root);
        SetGLESQueries(nullptr);
        // The capabilities go into the fixture's own m_Caps, not the global record, which is why
        // the attribute limit has to be carried over by hand afterwards.
        InitGLES20Caps(m_Caps);
        // The cache read binds attributes within the global record's attribute budget.
        m_SavedAttributes = GetGraphicsCaps().gles.maxAttributes;
        GetGraphicsCaps().gles.maxAttributes = m_Caps.gles.maxAttributes;
    }
    void TearDown() override
    {
        GetGraphicsCaps().gles.maxAttributes = m_SavedAttributes;
        Platform::SetUserDomainRoot("");
    }

    // Links the program from the cache, or from source when the cache misses; counts compiles.
    GLuint Link(const char* vertex, const char* fragment)
    {
        // Neither LoadProgramBinary nor StoreProgramBinary takes a key, so both work on the file
        // selected here. Without this call they would read or write whichever file an earlier link
        // had selected.
        SelectProgramBinaryFile(MakeProgramBinaryKey(vertex, fragment, 0));
        GLuint program = glCreateProgram();
        if (LoadProgramBinary(program, 0, vertex, nullptr, 0))
            return program;
        // After a miss the empty program object is dropped, because BuildTestProgram returns one
        // of its own. The counter goes up before the build, so a failed build counts too; it
        // returns 0 and stores nothing.
        glDeleteProgram(program);
        m_Compiles++;
        program = BuildTestProgram(vertex, fragment);
        if (program)
            StoreProgramBinary(program);
        return program;
    }

    // Draws with the program and answers the colour it gave.
    uint32_t DrawWith(GLuint program)
    {
        GLESTestContext* context = GLESTestContext::Get();
        context->MakeFramebuffer(4, 4);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        // A single oversized triangle covers the whole target: its long edge runs along x + y = 2
        // and just touches the corner (1, 1) of the clip square. The two-component positions get z
        // = 0 and w = 1 from GL. Feeding them to attribute 0 relies on _glesVertex being bound
        // there.
        const float triangle[] = {-1, -1, 3, -1, -1, 3};
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, triangle);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisableVertexAttribArray(0);
        glUseProgram(0);
        return context->ReadPixel(1, 1);
    }

    std::string Path(const char* vertex, const char* fragment)
    {
        return GetProgramBinaryPath(MakeProgramBinaryKey(vertex, fragment, 0));
    }

    // A missing file gives -1, which keeps it distinct from an existing empty file, whose length
    // is 0.
    static long FileLength(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
    }

    LogCapture m_Log;
    TempFolder m_Folder;
    std::string m_Root;
    GraphicsCapabilities m_Caps;
    int m_SavedAttributes = 0;
    int m_Compiles = 0;
};
} // namespace

TEST_F(ShaderBinaryCacheTest, SecondLinkLoadsTheBinaryInsteadOfCompiling)
{
    ASSERT_TRUE(m_Caps.gles.hasBinaryShaderCache);
    EXPECT_EQ(GetShaderBinaryCacheDirectory(), m_Root + "/Library/Caches/VantuShaderCache/");
    GLuint first = Link(kVertex, kFragment);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(m_Compiles, 1);
    // The first four bytes of a cache file hold the binary format, so only a length above 4 means
    // that a program binary follows.
    EXPECT_GT(FileLength(Path(kVertex, kFragment)), 4);
    GLuint second = Link(kVertex, kFragment);
    EXPECT_EQ(m_Compiles, 1) << "loaded from the cache";
    EXPECT_EQ(DrawWith(second), RGBA(0, 255, 0, 255));
    glDeleteProgram(first);
    glDeleteProgram(second);
}

TEST_F(ShaderBinaryCacheTest, DamagedFilesMissAndAreReplaced)
{
    ASSERT_TRUE(m_Caps.gles.hasBinaryShaderCache);
    // This first link fills the cache, so the file read below is a complete one to derive the
    // damaged versions from and to compare lengths with.
    glDeleteProgram(Link(kVertex, kFragment));
    const std::string path = Path(kVertex, kFragment);
    const long complete = FileLength(path);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    struct Damage
    {
        const char* what;
        std::vector<char> bytes;
    };
    std::vector<char> flipped = original;
    // Starting at byte 4 and inverting bytes 4, 11, 18 and so on leaves the format intact, so the
    // damage lies in the binary alone.
    for (size_t i = 4; i < flipped.size(); i += 7)
        flipped[i] = char(~flipped[i]);
    std::vector<char> wrongFormat = original;
    // Byte 0 is the lowest byte of the format, so a format 0x44332211 would become 0x44332212. The
    // binary behind it stays unchanged.
    wrongFormat[0] = char(wrongFormat[0] + 1);
    // Four bytes is the boundary size: ParseProgramBinaryFile refuses three bytes but accepts four
    // with a binary length of 0, so an accepted header alone must still end in a miss.
    const Damage damages[] = {
        {"empty", {}},
        {"three bytes", {1, 2, 3}},
        {"truncated", std::vector<char>(original.begin(), original.begin() + original.size() / 2)},
        {"format only", std::vector<char>(original.begin(), original.begin() + 4)},
        {"flipped bits", flipped},
        {"another format", wrongFormat}};
    for (const Damage& damage : damages)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(damage.bytes.data(), std::streamsize(damage.bytes.size()));
        // Closing flushes the damaged bytes to disk before Link opens the same path.
        out.close();
        m_Compiles = 0;
        GLuint program = Link(kVertex, kFragment);
        ASSERT_NE(program, 0u) << damage.what;
        EXPECT_EQ(m_Compiles, 1) << damage.what << ": never trusted";
        EXPECT_EQ(DrawWith(program), RGBA(0, 255, 0, 255)) << damage.what;
        EXPECT_EQ(FileLength(path), complete) << damage.what << ": rewritten whole";
        glDeleteProgram(program);
    }
}

// Entries that are not regular files are misses that never block (a FIFO would block its open
// for good) and are replaced by the fresh binary; a folder cannot be replaced and stays a miss.
TEST_F(ShaderBinaryCacheTest, EntriesThatAreNotRegularFilesAreIgnoredAndReplaced)
{
    ASSERT_TRUE(m_Caps.gles.hasBinaryShaderCache);
    const std::string path = Path(kVertex, kFragment);
    struct Case
    {
        const char* what;
        // Creates the entry at the cache path and tells whether the system call succeeded. The
        // lambdas hold `path` by reference, so it has to outlive the table.
        std::function<bool()> make;
        bool replaced;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return mkfifo(path.c_str(), 0600) == 0; }, true},
        {"a link to an endless device", [&] { return symlink("/dev/zero", path.c_str()) == 0; }, true},
        {"a folder", [&] { return mkdir(path.c_str(), 0700) == 0; }, false},
    };
    for (const Case& item : cases)
    {
        // mkfifo, symlink and mkdir all fail when the name is taken, so the entry left by the
        // previous round goes first. Removing a path that does not exist is no error, which covers
        // the first round, and for a link only the link itself is removed.
        std::filesystem::remove(path);
        ASSERT_TRUE(item.make()) << item.what;
        m_Compiles = 0;
        GLuint program = Link(kVertex, kFragment);
        ASSERT_NE(program, 0u) << item.what;
        EXPECT_EQ(m_Compiles, 1) << item.what;
        EXPECT_EQ(DrawWith(program), RGBA(0, 255, 0, 255)) << item.what;
        glDeleteProgram(program);
        struct stat info;
        // lstat looks at the entry itself. With stat, a link still in place would be followed and
        // the device behind it described instead.
        ASSERT_EQ(lstat(path.c_str(), &info), 0) << item.what;
        EXPECT_EQ(S_ISREG(info.st_mode), item.replaced) << item.what;
        if (!item.replaced)
            continue;
        m_Compiles = 0;
        glDeleteProgram(Link(kVertex, kFragment));
        EXPECT_EQ(m_Compiles, 0) << item.what << ": the replacement is loaded";
    }
    // The last case leaves its folder at the path.
    std::filesystem::remove(path);
}

TEST_F(ShaderBinaryCacheTest, DifferentProgramsAndFogVariantsNeverShareAFile)
{
    const std::string a = MakeProgramBinaryKey(kVertex, kFragment, 0);
    EXPECT_EQ(a.size(), 32u);
    // Link and Path compute the key separately, so equal inputs have to give equal keys for both
    // to reach the same file.
    EXPECT_EQ(a, MakeProgramBinaryKey(kVertex, kFragment, 0));
    EXPECT_NE(a, MakeProgramBinaryKey(kVertex, kFragment, 1));
    EXPECT_NE(a, MakeProgramBinaryKey(kFragment, kVertex, 0));
    // Both pairs join to "abc", so the key must also depend on where the vertex text ends and the
    // fragment text begins.
    EXPECT_NE(MakeProgramBinaryKey("ab", "c", 0), MakeProgramBinaryKey("a", "bc", 0));
    EXPECT_NE(a, MakeProgramBinaryKey(kVertex, "void main() { gl_FragColor = vec4(1.0); }", 0));
}

// The live driver with another renderer string.
class RenamedDriver : public GLESQueries
{
  public:
    // Keeps a reference and a bare pointer without copying, so the wrapped queries and the
    // renderer string must both outlive this object.
    RenamedDriver(GLESQueries& live, const char* renderer) : m_Live(live), m_Renderer(renderer) {}
    const char* GetString(uint32_t name) override
    {
        return name == GL_RENDERER ? m_Renderer : m_Live.GetString(name);
    }
    void GetInteger(uint32_t name, int32_t* out) override { m_Live.GetInteger(name, out); }
    void* GetProcAddress(const char* name) override { return m_Live.GetProcAddress(name); }
    bool TestRenderFormat(uint32_t internalFormat, uint32_t format, uint32_t type) override
    {
        return m_Live.TestRenderFormat(internalFormat, format, type);
    }

  private:
    GLESQueries& m_Live;
    const char* m_Renderer;
};

TEST_F(ShaderBinaryCacheTest, ExcludedRenderersAndNoFormatsDisableTheCache)
{
    for (const char* renderer : {"Vivante GC1000", "Immersion.16"})
    {
        // The live queries are fetched before the wrapper is installed, so it forwards to the
        // driver and not to itself. The reset at the end of the round comes before `driver` goes
        // out of scope; otherwise the next round would wrap a destroyed object.
        RenamedDriver driver(GetGLESQueries(), renderer);
        SetGLESQueries(&driver);
        EXPECT_FALSE(InitShaderBinaryCache()) << renderer;
        SetGLESQueries(nullptr);
    }
    SelectProgramBinaryFile(MakeProgramBinaryKey(kVertex, kFragment, 0));
    GLuint program = glCreateProgram();
    EXPECT_FALSE(LoadProgramBinary(program, 0, kVertex, nullptr, 0)) << "inactive cache";
    glDeleteProgram(program);
    // With the live driver back in place, initialising again succeeds and undoes the refusals
    // above.
    EXPECT_TRUE(InitShaderBinaryCache());
}

// A fog variant read from the cache takes its attribute bindings from the mode-0 program, not
// from its text: its channel assignments are left as they are. Mode 0 binds from the text, and
// a binding that fails is a miss.
TEST_F(ShaderBinaryCacheTest, FogVariantsTakeTheModeZeroBindings)
{
    ASSERT_TRUE(m_Caps.gles.hasBinaryShaderCache);
    const GLuint mode0 = Link(kVertex, kFragment);
    ASSERT_NE(mode0, 0u);
    const std::string variantKey = MakeProgramBinaryKey(kVertex, kFragment, 1);
    // The mode is part of the key, so selecting the variant's key makes the store below write to a
    // file separate from the one Link wrote for mode 0.
    SelectProgramBinaryFile(variantKey);
    StoreProgramBinary(mode0); // the variant's binary: the same program suffices here

    ChannelAssigns channels;
    GLuint variant = glCreateProgram();
    EXPECT_TRUE(LoadProgramBinary(variant, 1, kVertex, &channels, mode0));
    EXPECT_EQ(channels.GetSourceMap(), 0u) << "no binding from the variant's text";
    // Location 0 is what DrawWith feeds, so the draw below depends on this binding having come
    // over from mode0.
    EXPECT_EQ(glGetAttribLocation(variant, "_glesVertex"), 0);
    EXPECT_EQ(DrawWith(variant), RGBA(0, 255, 0, 255));
    glDeleteProgram(variant);

    GLuint fromText = glCreateProgram();
    // The selected file is still the variant's; only the mode argument differs. Mode 0 now parses
    // the vertex text and fills the same `channels` that the variant load left empty.
    EXPECT_TRUE(LoadProgramBinary(fromText, 0, kVertex, &channels, 0));
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    glDeleteProgram(fromText);

    const int attributes = GetGraphicsCaps().gles.maxAttributes;
    // With a budget of zero even the single attribute _glesVertex is too many, so the load fails
    // although the selected file is intact. The checks up to the restore are EXPECTs, which let
    // the test run on and put the limit back.
    GetGraphicsCaps().gles.maxAttributes = 0;
    GLuint tooMany = glCreateProgram();
    EXPECT_FALSE(LoadProgramBinary(tooMany, 0, kVertex, nullptr, 0));
    EXPECT_TRUE(m_Log.Saw("Shader uses too many vertex attributes for this platform"));
    GetGraphicsCaps().gles.maxAttributes = attributes;
    glDeleteProgram(tooMany);
    glDeleteProgram(mode0);
    std::filesystem::remove(GetProgramBinaryPath(variantKey));
}

TEST(ProgramBinaryFileTest, ParsingChecksTheLength)
{
    const uint8_t bytes[8] = {0x11, 0x22, 0x33, 0x44, 9, 8, 7, 6};
    uint32_t format = 0;
    const uint8_t* binary = nullptr;
    // Starting at -1 shows that the 0 expected after the four-byte parse was written by the
    // parser.
    int32_t length = -1;
    EXPECT_FALSE(ParseProgramBinaryFile(bytes, 3, format, binary, length));
    EXPECT_FALSE(ParseProgramBinaryFile(nullptr, 8, format, binary, length));
    ASSERT_TRUE(ParseProgramBinaryFile(bytes, 4, format, binary, length));
    EXPECT_EQ(length, 0);
    ASSERT_TRUE(ParseProgramBinaryFile(bytes, 8, format, binary, length));
    // The format is read lowest byte first: 0x11, 0x22, 0x33, 0x44 become 0x44332211.
    EXPECT_EQ(format, 0x44332211u);
    // The result points into the caller's buffer, just past the format, so that buffer must live
    // as long as the pointer is used. Of the 8 bytes, 8 - 4 = 4 remain for the binary.
    EXPECT_EQ(binary, bytes + 4);
    EXPECT_EQ(length, 4);
}
