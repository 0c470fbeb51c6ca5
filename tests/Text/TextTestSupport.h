#pragma once
// Fonts for the text tests: a static font of box glyphs with chosen advances (so layouts can
// be worked out by hand), and dynamic fonts made from the system's font files with a texture
// of their own.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextLayout.h"

namespace TextTest
{
constexpr const char* kSansPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

inline std::vector<char> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<UTF16> Units(const char* text)
{
    UTF16String s(text);
    return std::vector<UTF16>(s.Data(), s.Data() + s.Length());
}

template <class T> dynamic_array<uint8_t> WriteToBytes(T& data)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(0);
    transfer.GetWriter().Begin(sink);
    data.Transfer(transfer);
    transfer.GetWriter().End();
    return bytes;
}

template <class T> void ReadFromBytes(T& data, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(0);
    transfer.GetReader().Begin(source, 0, source.GetLength());
    data.Transfer(transfer);
    transfer.GetReader().End();
}

// What one layout gave.
struct Laid
{
    dynamic_array<TextVertex> vertices{kMemUTF16String};
    std::vector<Vector2f> cursors;
    std::vector<int> lineStarts;
    std::vector<float> lineHeights;
    Rectf rect;
    int vertexCount = 0;
    bool complete = false;
};

inline Laid Layout(Font& font, const char* text, const TextLayoutSettings& settings)
{
    Laid out;
    UTF16String units(text);
    TextLayout layout(units.Data(), units.Length(), font, settings, out.vertices);
    out.complete = layout.LayoutText(false);
    out.cursors = layout.GetCursorPositions();
    out.lineStarts = layout.GetLineStarts();
    out.lineHeights = layout.GetLineHeights();
    out.rect = layout.GetTextRect();
    out.vertexCount = layout.GetVertexCount();
    return out;
}
} // namespace TextTest

struct TextFixture : ObjectFixture
{
    void SetUp() override;
    void TearDown() override;

    // Box glyphs 10 pixels high: lower-case letters and most others advance 10, '.' 5, ','
    // 4, 'W' 101, space 5; line spacing 12, the font's own size 0 (no overrides).
    Font* BoxFont();
    // A dynamic font of the file's data with a 256 x 256 texture, awoken as from code.
    Font* DynamicFont(const char* path = TextTest::kSansPath, int fontSize = 16);

    // Some log line holds the text.
    bool Logged(const char* text) const
    {
        for (const std::string& line : log.GetLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    LogCapture log;
};
