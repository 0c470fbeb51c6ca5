#include "Runtime/Text/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextLayout.h"

namespace
{
std::vector<TextMeshGenerator*>& Cache()
{
    static std::vector<TextMeshGenerator*> cache;
    return cache;
}

int CurrentFrame()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetFrameCount() : 0;
}

int ColumnOfAnchor(int anchor)
{
    return anchor % 3;
}
} // namespace

Font* GetBuiltinFont()
{
    static PPtr<Font> builtin;
    Font* font = builtin;
    if (!font)
    {
        font = GetBuiltinResource<Font>("Arial.ttf");
        builtin = font;
    }
    return font;
}

TextMeshGenerator::~TextMeshGenerator()
{
    if (m_Mesh)
        DestroyObjectChecked(m_Mesh, true);
}

TextMeshGenerator* TextMeshGenerator::Get(const UTF16String& text, Font* font, int anchor, int alignment,
                                          float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                          bool pixelCorrect, ColorRGBA color, int fontSize, int fontStyle)
{
    if (!font)
        font = GetBuiltinFont();
    if (!font)
        return nullptr;
    bool overridden = false;
    if (!font->IsDynamic() && (fontSize != 0 || fontStyle != 0))
    {
        overridden = true;
        fontSize = fontStyle = 0;
    }
    if (alignment == 3)
        alignment = anchor >= 0 && anchor <= 8 ? ColumnOfAnchor(anchor) : 0;
    const int32_t fontID = font->GetInstanceID();
    for (TextMeshGenerator* generator : Cache())
    {
        if (generator->m_Font != fontID)
            continue;
        if (anchor != 9 && (generator->m_Anchor != anchor || generator->m_Alignment != alignment))
            continue;
        if (generator->m_WrapWidth != wrapWidth || generator->m_TabSize != tabSize ||
            generator->m_LineSpacing != lineSpacing)
            continue;
        if (generator->m_FontSize != fontSize || generator->m_FontStyle != fontStyle ||
            generator->m_RichText != richText || generator->m_PixelCorrect != pixelCorrect ||
            !(generator->m_Color == color))
            continue;
        if (!(generator->m_Text == text))
            continue;
        generator->m_LastUsedFrame = CurrentFrame();
        return generator;
    }
    if (overridden)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    TextMeshGenerator* generator = new TextMeshGenerator();
    generator->m_Text = text;
    generator->m_Font = fontID;
    generator->m_Anchor = anchor == 9 ? 0 : anchor;
    generator->m_Alignment = alignment;
    generator->m_WrapWidth = wrapWidth;
    generator->m_TabSize = tabSize;
    generator->m_LineSpacing = lineSpacing;
    generator->m_RichText = richText;
    generator->m_PixelCorrect = pixelCorrect;
    generator->m_Color = color;
    generator->m_FontSize = fontSize;
    generator->m_FontStyle = fontStyle;
    generator->Generate();
    Cache().push_back(generator);
    return generator;
}

Font* TextMeshGenerator::GetFont() const
{
    Font* font = ResolveTypedInstanceID<Font>(m_Font);
    return font ? font : GetBuiltinFont();
}

void TextMeshGenerator::Generate()
{
    Font* font = GetFont();
    if (!font)
        return;
    TextLayoutSettings settings;
    settings.color = m_Color;
    settings.size = m_FontSize;
    settings.extents = Vector2f(m_WrapWidth, std::numeric_limits<float>::max());
    settings.richText = m_RichText;
    settings.style = m_FontStyle;
    settings.lineSpacing = m_LineSpacing;
    settings.alignment = m_Alignment;
    // Toward zero. A size below 1 (or NaN) would make the layout divide by zero: it is 1. A size
    // beyond the int range cannot be converted (undefined): it is the largest float below it.
    settings.tabSize = m_TabSize >= 1 ? int(std::min(m_TabSize, 2147483520.0f)) : 1;
    settings.pixelCorrect = m_PixelCorrect;
    settings.scale = 1.0f;
    // The layout's scratch is temporary memory: the vertices, and material 0's indices (6 a
    // character), which stay on the stack while they fit in 1984 bytes.
    dynamic_array<TextVertex> vertices(kMemTempAlloc);
    const size_t indexCount = size_t(6) * size_t(ClampedTextLength(m_Text.Length()));
    uint16_t stackIndices[1984 / sizeof(uint16_t)];
    dynamic_array<uint16_t> temporaryIndices(kMemTempAlloc);
    uint16_t* indices = stackIndices;
    size_t indexCapacity = std::size(stackIndices);
    if (indexCount > indexCapacity)
    {
        indices = temporaryIndices.reserve(indexCount) ? temporaryIndices.data() : nullptr;
        indexCapacity = indexCount;
    }
    TextLayout layout(m_Text.Data(), m_Text.Length(), *font, settings, vertices);
    layout.Prepare();
    layout.SetIndexStorage(0, indices, indexCapacity);
    layout.Run();
    m_TextRect = layout.GetTextRect();
    BuildMesh(layout, vertices);
}

void TextMeshGenerator::BuildMesh(const TextLayout& layout, const dynamic_array<TextVertex>& vertices)
{
    if (m_Mesh)
        m_Mesh->Clear(false);
    else
    {
        m_Mesh = CreateMeshFromCode(4, kMemGeometry);
        if (!m_Mesh)
            return;
        m_Mesh->SetHideFlags(13);
        m_Mesh->MarkDynamic();
    }
    // Asked each time: a device made again after the mesh may read colours the other way.
    m_Mesh->SetVertexColorsBGRA(GetGraphicsCaps().vertexColorsBGRA);
    const uint32_t count = uint32_t(vertices.size());
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<ColorRGBA> colors(kMemTempAlloc);
    dynamic_array<Vector2f> uvs(kMemTempAlloc);
    if (!positions.resize(count) || !colors.resize(count) || !uvs.resize(count))
        return;
    for (uint32_t k = 0; k < count; ++k)
    {
        positions[k] = Vector3f(vertices[k].x, vertices[k].y, vertices[k].z);
        colors[k] = vertices[k].color;
        uvs[k] = Vector2f(vertices[k].u, vertices[k].v);
    }
    m_Mesh->SetVertices(positions.data(), count);
    m_Mesh->SetColors32(colors.data(), count);
    m_Mesh->SetUVs(0, uvs.data(), count);
    m_Mesh->SetSubMeshCount(uint32_t(std::max(1, layout.GetMaterialCount())));
    for (int material = 0; material < layout.GetMaterialCount(); ++material)
    {
        const dynamic_array<uint16_t>& indices = layout.GetIndices(material);
        if (!indices.empty())
            m_Mesh->SetTriangles(indices.data(), uint32_t(indices.size()), material, kMeshTopologyTriangles,
                                 kSetTrianglesIndices16);
    }
    MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    box.Encapsulate(Vector3f(m_TextRect.x, m_TextRect.y, 0));
    box.Encapsulate(Vector3f(m_TextRect.x + m_TextRect.width, m_TextRect.y + m_TextRect.height, 0));
    m_Mesh->SetBounds(AABB::FromMinMax(box));
    m_Mesh->SetChannelsDirty(m_Mesh->GetAvailableChannels(), true);
    const std::vector<Vector2f>& cursors = layout.GetCursorPositions();
    m_CursorPositions.assign(cursors.data(), cursors.data() + cursors.size());
}

void TextMeshGenerator::GarbageCollect()
{
    std::vector<TextMeshGenerator*>& cache = Cache();
    const int frame = CurrentFrame();
    for (size_t k = cache.size(); k-- > 0;)
    {
        if (frame - cache[k]->m_LastUsedFrame < 6)
            continue;
        delete cache[k];
        cache.erase(cache.begin() + std::ptrdiff_t(k));
    }
}

void TextMeshGenerator::Flush()
{
    std::vector<TextMeshGenerator*> dropped;
    dropped.swap(Cache());
    for (TextMeshGenerator* generator : dropped)
        delete generator;
}

size_t TextMeshGenerator::GetCacheSize()
{
    return Cache().size();
}

Vector2f TextMeshGenerator::GetRawTextOffset(const Rectf& rect) const
{
    const float h = m_TextRect.height;
    float x = 0, y = 0;
    switch (m_Anchor)
    {
    case 0: x = rect.x, y = rect.y; break;
    case 1: x = rect.x + rect.width / 2, y = rect.y; break;
    case 2: x = rect.x + rect.width, y = rect.y; break;
    case 3: x = rect.x, y = (rect.y + (rect.y + rect.height) - h) / 2; break;
    case 4: x = rect.x + rect.width / 2, y = (rect.y + (rect.y + rect.height) - h) / 2; break;
    case 5: x = rect.x + rect.width, y = (rect.y + (rect.y + rect.height) - h) / 2; break;
    case 6: x = rect.x, y = rect.y + rect.height - h; break;
    case 7: x = (rect.x + (rect.x + rect.width)) / 2, y = rect.y + rect.height - h; break;
    case 8: x = rect.x + rect.width, y = rect.y + rect.height - h; break;
    default: return Vector2f(0, 0);
    }
    if (m_PixelCorrect)
        x = std::floor(x + 0.5f), y = std::floor(y + 0.5f);
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator::GetCursorPosition(const Rectf& rect, int index) const
{
    if (index < 0)
        index = 0;
    index = std::min(index, m_Text.Length());
    if (4 * int64_t(index) + 4 > 65535)
        index = 16382;
    const Vector2f offset = GetRawTextOffset(rect);
    if (m_CursorPositions.empty())
        return offset;
    const Vector2f& cursor = m_CursorPositions[std::min(size_t(index), m_CursorPositions.size() - 1)];
    return Vector2f(offset.x + cursor.x, offset.y + cursor.y);
}

int TextMeshGenerator::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    if (m_CursorPositions.empty())
        return 0;
    const Vector2f offset = GetRawTextOffset(rect);
    const Vector2f p(point.x - offset.x, point.y - offset.y);
    Font* font = GetFont();
    float lineHeight = font ? font->GetLineSpacing(m_FontSize) : 0;
    if (m_PixelCorrect)
        lineHeight = std::floor(lineHeight + 0.5f);
    const dynamic_array<Vector2f>& c = m_CursorPositions;
    int low = 0, high = int(c.size()) - 1;
    while (low <= high)
    {
        const int mid = (low + high) / 2;
        if (p.y >= c[size_t(mid)].y + lineHeight)
        {
            low = mid + 1;
            continue;
        }
        if (p.y < c[size_t(mid)].y)
        {
            high = mid - 1;
            continue;
        }
        const float x = c[size_t(mid)].x;
        float nextX = x, previousX = x;
        if (mid + 1 < int(c.size()))
            nextX = c[size_t(mid + 1)].y == c[size_t(mid)].y ? c[size_t(mid + 1)].x : 10000.0f;
        if (mid > 0)
            previousX = c[size_t(mid - 1)].y == c[size_t(mid)].y ? c[size_t(mid - 1)].x : -10000.0f;
        if (p.x > (x + nextX) / 2)
            low = mid + 1;
        else if (p.x < (x + previousX) / 2)
            high = mid - 1;
        else
            return mid;
    }
    return std::max(high, 0);
}

void TextMeshGenerator::RenderRaw(const ChannelAssigns& channels)
{
    GfxDevice* device = GetGfxDevice();
    if (m_Mesh && device)
    {
        const uint32_t vertexCount = m_Mesh->GetVertexCount();
        const uint32_t indexCount = m_Mesh->GetIndexCount();
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
        void* vertices = nullptr;
        void* indices = nullptr;
        DynamicVBO& vbo = device->GetDynamicVBO();
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        dynamic_array<ColorRGBA> colors(kMemTempAlloc);
        dynamic_array<Vector2f> uvs(kMemTempAlloc);
        if (vertexCount > 0 && indexCount > 0 && positions.resize(vertexCount) &&
            colors.resize(vertexCount) && uvs.resize(vertexCount) &&
            vbo.AcquireChunk(mask, vertexCount, indexCount, kDrawIndexedTriangles, &vertices, &indices))
        {
            m_Mesh->CopyVertices(positions.data());
            m_Mesh->CopyColors32(colors.data());
            m_Mesh->CopyUVs(0, uvs.data());
            TextVertex* out = static_cast<TextVertex*>(vertices);
            for (uint32_t k = 0; k < vertexCount; ++k)
                out[k] = TextVertex{positions[k].x, positions[k].y, positions[k].z, colors[k], uvs[k].x, uvs[k].y};
            memcpy(indices, m_Mesh->GetIndexBuffer(), sizeof(uint16_t) * indexCount);
            vbo.CommitChunk(vertexCount, indexCount);
            vbo.DrawChunk(channels);
        }
    }
    m_LastUsedFrame = CurrentFrame();
}
