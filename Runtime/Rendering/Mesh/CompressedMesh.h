#pragma once
// The packed form of a mesh with mesh compression 1, 2 or 3: eleven packed bit vectors instead of
// the raw index buffer, vertex data and skin. Lossy: positions, texture coordinates, normals and
// tangents are quantised; skin weights are stored in steps of 1/31.
#include "Runtime/Rendering/Mesh/PackedBitVector.h"

class Mesh;

struct CompressedMesh
{
    PackedBitVectorFloat m_Vertices, m_UV, m_BindPoses, m_Normals, m_Tangents;
    PackedBitVectorInt m_Weights, m_NormalSigns, m_TangentSigns, m_BoneIndices, m_Triangles, m_Colors;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};

// Bit sizes of positions, texture coordinates and normals/tangents for a compression level.
struct MeshCompressionBits
{
    int positions, uvs, normals;
};
MeshCompressionBits GetMeshCompressionBits(int level);

void PackCompressedMesh(CompressedMesh& out, const Mesh& mesh, int level);
// Replaces the mesh's index buffer, vertex data, bind poses (when stored) and skin. A packed form
// whose vectors disagree with each other (counts, bit sizes, data) is refused with a log line and
// leaves the mesh without vertices and indices; false then.
bool UnpackCompressedMesh(const CompressedMesh& in, Mesh& mesh);
