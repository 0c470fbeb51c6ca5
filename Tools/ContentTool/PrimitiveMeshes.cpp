#include "Tools/ContentTool/PrimitiveMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;

struct Builder
{
    MeshGeometry& g;
    uint32_t Vertex(Vector3f p, Vector3f n, Vector3f t, float u, float v)
    {
        const uint32_t index = uint32_t(g.positions.size() / 3);
        g.positions.insert(g.positions.end(), {p.x, p.y, p.z});
        g.normals.insert(g.normals.end(), {n.x, n.y, n.z});
        g.tangents.insert(g.tangents.end(), {t.x, t.y, t.z, -1.0f});
        g.uv.insert(g.uv.end(), {u, v});
        return index;
    }
    // a, b, c, d counter-clockwise seen from outside, reckoned right-handed (the cross product of
    // b - a and c - a points out): the engine's projection turns that into the clockwise front
    // faces of the target, as for the light volumes below.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        std::vector<uint32_t>& i = g.parts[0].indices;
        i.insert(i.end(), {a, b, c, a, c, d});
    }
};

Vector3f Scaled(const Vector3f& v, float s)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}

// A flat patch of `cells` x `cells` quads centred on `center`, spanning `size` along u and v.
void Patch(Builder& b, Vector3f center, Vector3f u, Vector3f v, float size, int cells)
{
    const Vector3f normal = Cross(u, v);
    const uint32_t first = uint32_t(b.g.positions.size() / 3);
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
        {
            const float fu = float(x) / float(cells), fv = float(y) / float(cells);
            const Vector3f p = center + Scaled(u, (fu - 0.5f) * size) + Scaled(v, (fv - 0.5f) * size);
            b.Vertex(p, normal, u, fu, fv);
        }
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
        {
            const uint32_t a = first + uint32_t(y * (cells + 1) + x);
            b.Quad(a, a + 1, a + uint32_t(cells) + 2, a + uint32_t(cells) + 1);
        }
}

// Rings around y: radius and height per ring from `profile`, 24 segments.
template <class Profile> void Revolve(Builder& b, int rings, Profile profile)
{
    const int segments = 24;
    const uint32_t first = uint32_t(b.g.positions.size() / 3);
    for (int r = 0; r <= rings; ++r)
    {
        float radius, height, ny, nr;
        profile(float(r) / float(rings), radius, height, nr, ny);
        for (int s = 0; s <= segments; ++s)
        {
            const float angle = 2.0f * kPi * float(s) / float(segments);
            const float c = std::cos(angle), sn = std::sin(angle);
            b.Vertex(Vector3f(radius * c, height, radius * sn), Vector3f(nr * c, ny, nr * sn),
                     Vector3f(-sn, 0, c), float(s) / float(segments), float(r) / float(rings));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const uint32_t a = first + uint32_t(r * (segments + 1) + s), up = a + uint32_t(segments) + 1;
            b.Quad(a, up, up + 1, a + 1);
        }
}

// A cap disc at height y facing up (+1) or down (-1).
void Cap(Builder& b, float y, float facing)
{
    const int segments = 24;
    const uint32_t center =
        b.Vertex(Vector3f(0, y, 0), Vector3f(0, facing, 0), Vector3f(1, 0, 0), 0.5f, 0.5f);
    const uint32_t first = uint32_t(b.g.positions.size() / 3);
    for (int s = 0; s <= segments; ++s)
    {
        const float angle = 2.0f * kPi * float(s) / float(segments);
        b.Vertex(Vector3f(0.5f * std::cos(angle), y, 0.5f * std::sin(angle)), Vector3f(0, facing, 0),
                 Vector3f(1, 0, 0), 0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle));
    }
    std::vector<uint32_t>& i = b.g.parts[0].indices;
    for (int s = 0; s < segments; ++s)
    {
        const uint32_t a = first + uint32_t(s), c = a + 1;
        if (facing > 0)
            i.insert(i.end(), {center, c, a});
        else
            i.insert(i.end(), {center, a, c});
    }
}
// The light volumes: closed shapes around the unit volume of a light, wound like the others.
// Positions only matter; normals point outwards.
void Triangle(Builder& b, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2)
{
    // p0, p1, p2 counter-clockwise seen from outside.
    const Vector3f n = Normalize(Cross(p1 - p0, p2 - p0));
    const uint32_t a = b.Vertex(p0, n, Vector3f(1, 0, 0), 0, 0);
    const uint32_t c1 = b.Vertex(p1, n, Vector3f(1, 0, 0), 1, 0);
    const uint32_t c2 = b.Vertex(p2, n, Vector3f(1, 0, 0), 0, 1);
    // Kept counter-clockwise: these are the front faces the light passes draw (they cull back
    // faces), which the pixel tests of the light volumes check.
    std::vector<uint32_t>& i = b.g.parts[0].indices;
    i.insert(i.end(), {a, c1, c2});
}

// An icosahedron subdivided `levels` times, scaled so that every face lies at least one unit
// from the centre: the unit sphere of a point light's range fits inside.
void Icosphere(Builder& b, int levels)
{
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vector3f> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3f& p : v)
        p = Normalize(p);
    std::vector<std::array<Vector3f, 3>> faces;
    const int f[20][3] = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                          {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                          {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (const auto& face : f)
        faces.push_back({v[size_t(face[0])], v[size_t(face[1])], v[size_t(face[2])]});
    for (int l = 0; l < levels; ++l)
    {
        std::vector<std::array<Vector3f, 3>> finer;
        for (const auto& face : faces)
        {
            const Vector3f a = Normalize(face[0] + face[1]), bb = Normalize(face[1] + face[2]),
                           c = Normalize(face[2] + face[0]);
            finer.push_back({face[0], a, c});
            finer.push_back({face[1], bb, a});
            finer.push_back({face[2], c, bb});
            finer.push_back({a, bb, c});
        }
        faces.swap(finer);
    }
    float inner = 1.0f;
    for (const auto& face : faces)
    {
        const Vector3f n = Normalize(Cross(face[1] - face[0], face[2] - face[0]));
        inner = std::min(inner, std::fabs(Dot(n, face[0])));
    }
    const float scale = 1.0f / inner;
    for (const auto& face : faces)
    {
        // Outwards whatever order the table lists the corners in.
        const bool outwards = Dot(Cross(face[1] - face[0], face[2] - face[0]), face[0]) > 0;
        Triangle(b, Scaled(face[0], scale), Scaled(face[outwards ? 1 : 2], scale),
                 Scaled(face[outwards ? 2 : 1], scale));
    }
}

// The apex at the origin, the square base at z = 1 spanning -1 to 1: a spot light's cone at
// its range fits inside once x and y are scaled by the cone's radius there.
void Pyramid(Builder& b)
{
    const Vector3f apex(0, 0, 0);
    const Vector3f c[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (int i = 0; i < 4; ++i)
        Triangle(b, apex, c[(i + 1) % 4], c[i]);
    Triangle(b, c[0], c[1], c[2]);
    Triangle(b, c[0], c[2], c[3]);
}
} // namespace

bool GeneratePrimitiveMesh(const std::string& name, MeshGeometry& out)
{
    out = MeshGeometry();
    out.parts.resize(1);
    Builder b{out};
    if (name == "quad")
    {
        // Vertices bottom left, top right, bottom right, top left: scripts write a quad's four
        // texture coordinates in this order.
        const Vector3f n(0, 0, 1), t(1, 0, 0);
        const uint32_t bl = b.Vertex(Vector3f(-0.5f, -0.5f, 0), n, t, 0, 0);
        const uint32_t tr = b.Vertex(Vector3f(0.5f, 0.5f, 0), n, t, 1, 1);
        const uint32_t br = b.Vertex(Vector3f(0.5f, -0.5f, 0), n, t, 1, 0);
        const uint32_t tl = b.Vertex(Vector3f(-0.5f, 0.5f, 0), n, t, 0, 1);
        b.Quad(bl, br, tr, tl);
    }
    else if (name == "plane")
        Patch(b, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1), 10.0f, 10);
    else if (name == "cube")
    {
        const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        for (int a = 0; a < 3; ++a)
            for (float sign : {1.0f, -1.0f})
            {
                const Vector3f n = Scaled(axes[a], sign);
                const Vector3f u = Scaled(axes[(a + 1) % 3], sign), v = axes[(a + 2) % 3];
                Patch(b, Scaled(n, 0.5f), u, v, 1.0f, 1);
            }
    }
    else if (name == "sphere")
        Revolve(b, 16,
                [](float t, float& radius, float& height, float& nr, float& ny)
                {
                    const float polar = kPi * (t - 0.5f);
                    nr = std::cos(polar), ny = std::sin(polar);
                    radius = 0.5f * nr, height = 0.5f * ny;
                });
    else if (name == "cylinder")
    {
        Revolve(b, 1,
                [](float t, float& radius, float& height, float& nr, float& ny)
                {
                    radius = 0.5f, height = 2.0f * t - 1.0f;
                    nr = 1.0f, ny = 0.0f;
                });
        Cap(b, 1.0f, 1.0f);
        Cap(b, -1.0f, -1.0f);
    }
    else if (name == "capsule")
        Revolve(b, 18,
                [](float t, float& radius, float& height, float& nr, float& ny)
                {
                    // Half a sphere below, the straight part, half a sphere above.
                    const float polar = t < 0.5f ? kPi * (std::min(t, 0.45f) / 0.45f * 0.5f - 0.5f)
                                                 : kPi * ((std::max(t, 0.55f) - 0.55f) / 0.45f * 0.5f);
                    nr = std::cos(polar), ny = std::sin(polar);
                    radius = 0.5f * nr;
                    height = 0.5f * ny + (t < 0.5f ? -0.5f : 0.5f);
                });
    else if (name == "icosahedron")
        Icosphere(b, 0);
    else if (name == "icosphere")
        Icosphere(b, 2);
    else if (name == "pyramid")
        Pyramid(b);
    else
        return false;
    return true;
}

bool BuildMeshFromGeometry(const MeshGeometry& g, Mesh& mesh)
{
    const uint32_t n = uint32_t(g.positions.size() / 3);
    mesh.SetVertices(reinterpret_cast<const Vector3f*>(g.positions.data()), n);
    if (mesh.GetVertexCount() != n)
        return false;
    if (!g.normals.empty())
        mesh.SetNormals(reinterpret_cast<const Vector3f*>(g.normals.data()), n);
    if (!g.tangents.empty())
        mesh.SetTangents(reinterpret_cast<const Vector4f*>(g.tangents.data()), n);
    if (!g.colors.empty())
        mesh.SetColors32(g.colors.data(), n);
    if (!g.uv.empty())
        mesh.SetUVs(0, reinterpret_cast<const Vector2f*>(g.uv.data()), n);
    if (!g.uv2.empty())
        mesh.SetUVs(1, reinterpret_cast<const Vector2f*>(g.uv2.data()), n);
    if (!g.skin.empty() && !mesh.SetBoneWeights(g.skin.data(), n))
        return false;
    mesh.SetBindposes(g.bindPoses.data(), uint32_t(g.bindPoses.size()));
    mesh.SetSubMeshCount(uint32_t(std::max<size_t>(g.parts.size(), 1)));
    for (size_t i = 0; i < g.parts.size(); ++i)
        if (!mesh.SetTriangles(g.parts[i].indices.data(), uint32_t(g.parts[i].indices.size()), int(i),
                               g.parts[i].topology, 0))
            return false;
    mesh.RecalculateBounds();
    return true;
}
