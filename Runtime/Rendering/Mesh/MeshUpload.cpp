// A mesh's vertices and indices into its vertex buffer object, lazily, when a renderer asks.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

VBO* Mesh::AcquireVBO(uint32_t channels)
{
    if (!m_IsReadable && !m_KeepVertices && m_VBO && !m_VertexData.GetData())
        return m_VBO; // the CPU data is gone
    // A lost context took the buffer's contents: dynamic meshes and static ones upload again.
    if (m_VBO && m_VBO->VertexBufferLost())
        m_VerticesDirty = true;
    if (m_VBO && m_VBO->IndexBufferLost())
        m_IndicesDirty = true;
    const uint32_t requested = channels ? channels : (1u << kVertexChannelPosition);
    if ((requested & ~m_UploadedChannels) || m_VerticesDirty || m_IndicesDirty)
        UpdateVBO(requested);
    return m_VBO;
}

void Mesh::UpdateVBO(uint32_t channels)
{
    GfxDevice* device = GetGfxDevice();
    if (m_IndexBuffer.empty())
    {
        if (m_VBO && device)
            device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
        // The channels went with the buffer: a buffer made again later must upload them anew,
        // or it would hold indices and no vertices.
        m_UploadedChannels = 0;
        return;
    }
    if (!device)
        return;
    if (!m_VBO)
    {
        m_VBO = device->CreateVBO();
        if (!m_VBO)
            return;
        m_VBO->SetMeshFlags(m_InternalMesh ? 1 : 0);
        // A new buffer is empty whatever was uploaded to an earlier one: everything goes up
        // again, or the mesh would draw from a buffer without its vertices.
        m_UploadedChannels = 0;
        m_VerticesDirty = m_IndicesDirty = true;
    }
    if (m_VerticesDirty || (channels & ~m_UploadedChannels))
    {
        if (m_Dynamic)
            m_VBO->SetStreamMode(0, kStreamModeDynamic);
        VertexBufferData desc;
        FillVertexUploadDesc(desc, channels | m_UploadedChannels);
        m_VBO->SetVertexData(desc);
    }
    if (m_IndicesDirty)
    {
        if (m_Dynamic)
            m_VBO->SetDynamicIndices(true);
        IndexBufferData desc;
        FillIndexUploadDesc(desc);
        m_VBO->SetIndexData(desc);
    }
    m_VerticesDirty = m_IndicesDirty = false;
    m_UploadedChannels |= channels;
}

bool Mesh::CopyToVBO(uint32_t channels, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    FillVertexUploadDesc(vertices, channels);
    vbo.SetVertexData(vertices);
    IndexBufferData indices;
    FillIndexUploadDesc(indices);
    vbo.SetIndexData(indices);
    return true;
}

void Mesh::AddMissingColorChannel(uint32_t channels)
{
    const uint32_t color = 1u << kVertexChannelColor;
    if (m_VertexData.GetData() && GetVertexCount() > 0 && (channels & color) && !(GetAvailableChannels() & color))
    {
        ResizeVerticesDefault(GetVertexCount(), GetAvailableChannels() | color);
        FillNewVertexDefaults(0, GetVertexCount(), color);
    }
}

void Mesh::FillVertexUploadDesc(VertexBufferData& desc, uint32_t channels)
{
    AddMissingColorChannel(channels);
    for (int c = 0; c < kVertexChannelCount; ++c)
        desc.channels[c] = m_VertexData.GetChannel(c);
    for (int s = 0; s < kMaxVertexStreams; ++s)
        desc.streams[s] = m_VertexData.GetStream(s);
    // A missing second texture coordinate reads the first one's data.
    const ChannelInfo& uv0 = desc.channels[kVertexChannelTexCoord0];
    ChannelInfo& uv1 = desc.channels[kVertexChannelTexCoord1];
    if (uv0.dimension != 0 && uv1.dimension == 0)
    {
        uv1 = uv0;
        desc.streams[uv0.stream].channelMask |= 1u << kVertexChannelTexCoord1;
    }
    desc.buffer = m_VertexData.GetData();
    desc.bufferSize = int(m_VertexData.GetDataSize());
    desc.vertexCount = int(GetVertexCount());
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    DropSkinningCaches();
    RefreshVertexLayout();
    if (m_IsReadable)
    {
        if (m_Skin.empty())
            UpdateVBO(GetAvailableChannels());
        return;
    }
    // Recorded difference: a non-readable mesh with blend shapes is left as a skinned one is,
    // nothing uploaded or freed. The blend-shape pass deforms its CPU vertices every frame, and
    // freeing them would lose the data that pass reads.
    if (!m_Skin.empty() || !m_Shapes.channels.empty())
        return;
    UpdateVBO(GetAvailableChannels() | (m_KeepVertices ? 0u : (1u << kVertexChannelColor)));
    // Where a lost context takes the buffer's contents, the CPU data is what uploads them again.
    if (GetGraphicsCaps().buffersLostWithContext)
        return;
    if (!m_KeepVertices && m_VBO && !m_VBO->NeedsSourceVertices())
    {
        m_VertexData.FreeData();
        m_VBO->ReleaseSourceCopy();
    }
    if (!m_KeepIndices && m_VBO && !m_VBO->NeedsSourceIndices())
        m_IndexBuffer.clear_dealloc();
}
