#pragma once
// Meshes in the content sources. An object of class Mesh may carry, beside its fields,
//   "mesh": {"positions": [[x, y, z], ...], "normals": [[x, y, z], ...],
//            "tangents": [[x, y, z, w], ...], "colors": [[r, g, b, a], ...] (bytes),
//            "uv": [[u, v], ...], "uv2": [[u, v], ...],
//            "boneWeights": [{"weights": [w0, w1, w2, w3], "bones": [b0, b1, b2, b3]}, ...],
//            "bindPoses": [[16 floats, column-major], ...],
//            "subMeshes": [{"topology": "triangles", "indices": [...]}, ...]}
// (only "positions" is required; every per-vertex array has one entry per position; topologies
// are "triangles", "strip", "quads", "lines", "lineStrip" and "points"), or
//   "mesh": {"primitive": "cube"}
// for one of the built-in shapes (quad, cube, sphere, cylinder, capsule, plane), whose vertex
// data the tool generates. The builder makes the mesh through the engine's Mesh class, with the
// source's "m_MeshCompression" and "m_StreamCompression" fields applied, and fills the mesh's
// fields (vertex data, index buffer, submeshes, skin, bind poses, bounds, packed form) from it.
#include <cstdint>
#include <string>

#include "Tools/ContentTool/TypeTreeJson.h"

constexpr const char* kMeshSourceMember = "mesh";

// Lays the mesh's fields over the source's fields; false with a message naming the problem.
bool ExpandMeshSource(const Json& mesh, Json& fields, std::string& error);

// Whether a submesh's index count fits its topology (whole triangles, quads and lines); false
// with a message naming the submesh. Every mesh the tool builds is checked, from a mesh source or
// from its fields.
bool CheckSubMeshIndexCount(int submesh, int topology, uint64_t indexCount, std::string& error);
