// Seeds for the navigation tile-set reader: the tests' kinds of meshes written by the content
// tool's tile-set writer (one tile, tiles with and without bounds trees, layers, an off-mesh
// link, a height mesh), and a set cut short.
#include <string>
#include <vector>

#include "CorpusWriter.h"
#include "Tools/ContentTool/NavMeshSource.h"

namespace
{
NavSourcePolygon Square(float x0, float z0, float x1, float z1, float y = 0)
{
    NavSourcePolygon polygon;
    polygon.vertices = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
    return polygon;
}

std::string Bytes(const NavSourceSet& set)
{
    std::vector<uint8_t> out;
    std::string error;
    WriteNavTileSet(set, out, error);
    return std::string(out.begin(), out.end());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::vector<std::string> seeds;
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 2;
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 2; ++tx)
        {
            NavSourceTile tile;
            tile.x = tx;
            tile.y = ty;
            tile.boundsTree = tx == ty;
            for (int z = 0; z < 2; ++z)
                for (int x = 0; x < 2; ++x)
                    tile.polygons.push_back(Square(float(tx * 2 + x), float(ty * 2 + z),
                                                   float(tx * 2 + x + 1), float(ty * 2 + z + 1)));
            set.tiles.push_back(tile);
        }
    seeds.push_back(Bytes(set));
    NavSourceSet one = set;
    one.tiles.resize(1);
    NavSourceTile upper;
    upper.layer = 1;
    upper.polygons.push_back(Square(0, 0.8f, 2, 1.2f, 5));
    one.tiles.push_back(upper);
    seeds.push_back(Bytes(one));
    NavSourceSet islands;
    NavSourceTile tile;
    tile.polygons = {Square(0, 0, 2, 2), Square(6, 0, 8, 2)};
    NavSourceOffMeshLink link;
    link.start = {1.8f, 0, 1};
    link.end = {6.2f, 0, 1};
    tile.offMeshLinks.push_back(link);
    tile.heightMesh = true;
    islands.tiles.push_back(tile);
    seeds.push_back(Bytes(islands));
    seeds.push_back(seeds[0].substr(0, seeds[0].size() / 2));
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
