// Meshes against plain baselines in the same run: a 65,000-vertex mesh read from its content
// form and uploaded through the GLES 2.0 device's vertex buffer, against a hand-written
// glBufferData of the same vertex and index bytes; and a compressed mesh unpacked on reading,
// against copying the uncompressed mesh's arrays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "GfxDevice/GLESTestContext.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

namespace
{
// Builds one large grid mesh and times two ways of getting it back from serialized bytes, each
// next to a plain baseline in the same iteration. MakeBigMesh supplies the source, which is
// written to a buffer once before the loop and then read again every round. The source also stays
// alive as the baseline's data, so both sides handle the same mesh. Each benchmark sums seconds
// for its two sides, and Report turns the sums into averages and a ratio.
constexpr uint32_t kVertices = 65000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Registers the engine classes on the first call, which must happen before Produce can make a
// Mesh. The caller releases the result with Object::Delete.
Mesh* NewMesh()
{
    static const bool done = InitializeEngineClasses(RegisterAllClasses);
    (void)done;
    return static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemGeometry, kCreateObjectDefault));
}

// A grid of 65,000 vertices with normals, one texture coordinate and colours, as triangles.
Mesh* MakeBigMesh()
{
    Mesh* mesh = NewMesh();
    // 65,000 / 250 gives 260 full rows. Vertex 251 is column 1 of row 1.
    const uint32_t width = 250;
    std::vector<Vector3f> positions(kVertices), normals(kVertices);
    std::vector<Vector2f> uvs(kVertices);
    std::vector<ColorRGBA> colors(kVertices);
    for (uint32_t i = 0; i < kVertices; ++i)
    {
        const float x = float(i % width), y = float(i / width);
        positions[i] = Vector3f(x, std::sin(x * 0.1f) * std::cos(y * 0.1f), y);
        normals[i] = Vector3f(0, 1, 0);
        // Both axes are divided by the width, so u ends at 249/250 = 0.996 and v at 259/250 =
        // 1.036.
        uvs[i] = Vector2f(x / width, y / width);
        // Red and green hold the low and high byte of the index, which gives every vertex its own
        // colour: vertex 300 gets 44 and 1.
        colors[i] = ColorRGBA(uint8_t(i), uint8_t(i >> 8), 128, 255);
    }
    mesh->SetVertices(positions.data(), kVertices);
    mesh->SetNormals(normals.data(), kVertices);
    mesh->SetUVs(0, uvs.data(), kVertices);
    mesh->SetColors32(colors.data(), kVertices);
    std::vector<uint32_t> indices;
    // Stops one row and one column early, since each cell also uses the next ones: 259 * 249 cells
    // with 6 indices each make 386,946 indices.
    for (uint32_t y = 0; y + 1 < kVertices / width; ++y)
        for (uint32_t x = 0; x + 1 < width; ++x)
        {
            const uint32_t a = y * width + x;
            // Both triangles wind the same way. Cell 0 gives 0, 250, 1 and 1, 250, 251. The
            // largest index is 64,999, so all of them fit in 16 bits.
            indices.insert(indices.end(), {a, a + width, a + 1, a + 1, a + width, a + width + 1});
        }
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0);
    return mesh;
}

// Takes total seconds over all iterations, not averages; the iteration count cancels out in the
// ratio.
void Report(benchmark::State& state, double ours, double baseline)
{
    const double n = double(state.iterations());
    state.counters["ours_ms"] = 1e3 * ours / n;
    state.counters["baseline_ms"] = 1e3 * baseline / n;
    state.counters["ours_over_baseline"] = baseline > 0 ? ours / baseline : 0;
}

void BM_LoadAndUploadMesh65k(benchmark::State& state)
{
    GLESTestContext* context = GLESTestContext::Get();
    if (!context || !context->MakeFramebuffer(16, 16))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const char* temporary = getenv("TMPDIR");
    Platform::SetUserDomainRoot(std::string(temporary ? temporary : "/tmp") + "/vantu-bench-mesh-upload");
    std::unique_ptr<GfxDevice> device(CreateGLES20GfxDevice());
    // Set before any mesh is made, because meshes upload through the current device.
    SetGfxDevice(device.get());
    Mesh* source = MakeBigMesh();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes, kReadWriteFromSerializedFile);
    // A reference into source, used by the baseline and again for the byte counter, so source is
    // deleted only after both.
    const VertexData& vertexData = source->GetVertexData();
    double ours = 0, baseline = 0;
    // Interleaved, so that the ratio does not depend on the machine's load.
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        Mesh* mesh = NewMesh();
        ReadObjectFromBuffer(*mesh, bytes, kReadWriteFromSerializedFile);
        mesh->AwakeAfterLoad(0);
        // GL may only have queued the upload. Waiting for it here, as the baseline does too, puts
        // the transfer itself inside the timed span.
        glFinish();
        ours += Seconds(start);
        // Without a vertex buffer the upload would be missing from the time and the ratio would
        // mean nothing.
        if (!mesh->GetVBO())
        {
            state.SkipWithError("the mesh made no vertex buffer");
            return;
        }
        Object::Delete(mesh);

        start = std::chrono::steady_clock::now();
        GLuint buffers[2];
        // New buffers every round, because the engine side also starts from a new mesh.
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexData.GetDataSize()), vertexData.GetData(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        // Two bytes per index: 386,946 indices make 773,892 bytes.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(source->GetIndexCount() * 2),
                     source->GetIndexBuffer(), GL_STATIC_DRAW);
        glFinish();
        baseline += Seconds(start);
        // Unbinding and deleting come after the clock has stopped, so cleanup is not counted, just
        // as the mesh's deletion is not.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, buffers);
    }
    Report(state, ours, baseline);
    state.counters["vertex_bytes"] = double(vertexData.GetDataSize());
    Object::Delete(source);
    SetGfxDevice(nullptr);
    device.reset();
    Platform::SetUserDomainRoot("");
}
BENCHMARK(BM_LoadAndUploadMesh65k)->Unit(benchmark::kMillisecond);

// Needs no GL context: only the read is timed, without AwakeAfterLoad or an upload.
void BM_DecompressMesh65k(benchmark::State& state)
{
    Mesh* source = MakeBigMesh();
    // Has to be set before the write below, which produces the packed form. The arrays in source
    // then serve as the uncompressed baseline.
    source->m_MeshCompression = 2;
    dynamic_array<uint8_t> packed(kMemTempAlloc);
    WriteObjectToBuffer(*source, packed, kReadWriteFromSerializedFile);
    // One target is read into again every round, so creating the object is not part of the time.
    Mesh* target = NewMesh();
    double ours = 0, baseline = 0;
    // Declared outside the loop to keep their capacity: after the first round, assign copies
    // without allocating.
    std::vector<uint8_t> vertices, indices;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        ReadObjectFromBuffer(*target, packed, kReadWriteFromSerializedFile);
        ours += Seconds(start);
        // Checks the vertex count only, not the unpacked values.
        if (target->GetVertexCount() != kVertices)
        {
            state.SkipWithError("the compressed mesh did not unpack");
            return;
        }
        start = std::chrono::steady_clock::now();
        const VertexData& data = source->GetVertexData();
        vertices.assign(data.GetData(), data.GetData() + data.GetDataSize());
        const uint8_t* index = reinterpret_cast<const uint8_t*>(source->GetIndexBuffer());
        indices.assign(index, index + source->GetIndexCount() * 2);
        // Marks the copies as used, so the compiler cannot drop them.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        baseline += Seconds(start);
    }
    Report(state, ours, baseline);
    state.counters["packed_bytes"] = double(packed.size());
    Object::Delete(target);
    Object::Delete(source);
}
BENCHMARK(BM_DecompressMesh65k)->Unit(benchmark::kMillisecond);
} // namespace
