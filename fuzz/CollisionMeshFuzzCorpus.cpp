// Seeds for the collision-mesh reader: meshes cooked by the kit's own cooking (a quad, a
// tetrahedron as a hull, a mirrored quad), and short or empty files it must refuse.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace Kit = Platform::PhysicsKit;

namespace
{
void Append(const void* bytes, size_t size, void* user)
{
    std::string& out = *static_cast<std::string*>(user);
    out.append(static_cast<const char*>(bytes), size);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const float quad[] = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
    const uint16_t quadTriangles[] = {0, 2, 1, 0, 3, 2};
    const float tetrahedron[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<std::string> seeds(6);
    Kit::CookTriangleMesh(quad, 4, quadTriangles, 2, false, &Append, &seeds[0]);
    Kit::CookTriangleMesh(quad, 4, quadTriangles, 2, true, &Append, &seeds[1]);
    Kit::CookConvexMesh(tetrahedron, 4, &Append, &seeds[2]);
    seeds[3] = seeds[0].substr(0, seeds[0].size() / 2);
    seeds[4] = "VKM1";
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i), std::ios::binary);
        out.write(seeds[i].data(), std::streamsize(seeds[i].size()));
        if (!out && !seeds[i].empty())
            return 1;
    }
    return 0;
}
