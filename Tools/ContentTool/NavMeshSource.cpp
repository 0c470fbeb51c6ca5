/*
 * Turns a JSON description of navigation tiles into the binary tile set the runtime loads.
 * ExpandNavMeshSource drives the work: it reads the JSON into a NavSourceSet, checks that set,
 * writes it as bytes, has the runtime's own rules judge those bytes, and only then stores them in
 * the object's fields. The set writer emits one header and then, for each tile, a reference, a
 * size and a block built by the tile writer. The order matters, because the writers narrow counts
 * and indices to 16 and 32 bits and lean partly on the earlier checks. Each stage reports failure
 * by returning false with a message.
 */
#include "Tools/ContentTool/NavMeshSource.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Navigation/NavGeometry.h"
#include "Runtime/Navigation/NavMeshTiles.h"
#include "Runtime/Navigation/NavTileSetCheck.h"
#include "Runtime/Navigation/NavTileData.h"

namespace
{
// Three packed floats. Points are copied out as 12 raw bytes and passed to the runtime's geometry
// functions through data(), so the type has to stay this plain.
typedef std::array<float, 3> Point;

// Copies the value's memory as it stands, in the tool's own byte order, so T must be a plain
// struct or number. The exact type decides how many bytes are written, which is why callers cast
// sizes first.
template <class T> void Append(std::vector<uint8_t>& out, const T& value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

bool Near(const Point& a, const Point& b)
{
    return std::fabs(a[0] - b[0]) < 1e-4f && std::fabs(a[1] - b[1]) < 1e-4f && std::fabs(a[2] - b[2]) < 1e-4f;
}

// Welds corners: the first stored vertex within tolerance is reused, otherwise the point is
// appended. The neighbour search compares these indices and not positions, so two polygons share
// an edge only if their corners were merged here. The result is cut to 16 bits; the tile writer
// rejects more than 65535 vertices before it uses any index.
uint16_t VertexIndex(std::vector<Point>& vertices, const Point& p)
{
    for (size_t i = 0; i < vertices.size(); ++i)
        if (Near(vertices[i], p))
            return uint16_t(i);
    vertices.push_back(p);
    return uint16_t(vertices.size() - 1);
}

// The quantized box of one ground polygon, with the polygon's index in the tile. Sorting moves the
// items about, so the index has to travel with the box.
struct TreeItem
{
    int32_t polygon;
    uint16_t bmin[3], bmax[3];
};

// Writes the tree over items lo to hi depth first, each parent ahead of its children. The range
// must not be empty: only a single item ends the recursion, and an empty range would split into
// itself for ever. N items give 2N - 1 nodes.
void Subdivide(std::vector<TreeItem>& items, size_t lo, size_t hi, std::vector<BoundsTreeNode>& nodes)
{
    const size_t index = nodes.size();
    // The slot is reserved before the recursion so the parent comes first. The node is filled in a
    // local copy and stored by index at the end, since the recursive calls may reallocate the
    // vector and a reference into it would dangle.
    nodes.push_back(BoundsTreeNode{});
    BoundsTreeNode node{};
    // The box starts inside out, so the first item sets both ends on each axis.
    for (int a = 0; a < 3; ++a)
    {
        node.quantMin[a] = 0xFFFF;
        node.quantMax[a] = 0;
    }
    for (size_t i = lo; i < hi; ++i)
        for (int a = 0; a < 3; ++a)
        {
            node.quantMin[a] = std::min(node.quantMin[a], items[i].bmin[a]);
            node.quantMax[a] = std::max(node.quantMax[a], items[i].bmax[a]);
        }
    if (hi - lo == 1)
    {
        // A leaf holds a polygon index, zero or above; inner nodes hold a negative number, and the
        // sign tells the two apart.
        node.item = items[lo].polygon;
        nodes[index] = node;
        return;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (node.quantMax[a] - node.quantMin[a] > node.quantMax[axis] - node.quantMin[axis])
            axis = a;
    // Minimum plus maximum is twice the box's centre, which orders items by centre without a
    // division. The sum is done in int, so two values near 65535 do not wrap.
    std::sort(items.begin() + long(lo), items.begin() + long(hi),
              [axis](const TreeItem& a, const TreeItem& b)
              { return a.bmin[axis] + a.bmax[axis] < b.bmin[axis] + b.bmax[axis]; });
    const size_t mid = lo + (hi - lo) / 2;
    Subdivide(items, lo, mid, nodes);
    Subdivide(items, mid, hi, nodes);
    // The negated number of nodes in this subtree, itself included, so a reader that misses the
    // box can skip the whole subtree. With three items, the root is node 0, its left leaf node 1,
    // and the right half nodes 2 to 4: node 2 gets -3 and the root -5.
    node.item = -int32_t(nodes.size() - index);
    nodes[index] = node;
}

// Polygons are stored in the winding the runtime's inside tests expect.
std::vector<Point> Wound(const std::vector<Point>& vertices)
{
    // Sums the signed areas of the fan around vertex 0. A negative total reverses the polygon; a
    // total of zero leaves the order as given. One common winding is also what makes a shared edge
    // run in opposite directions in its two polygons.
    float area = 0;
    for (size_t i = 1; i + 1 < vertices.size(); ++i)
        area += NavTriArea2D(vertices[0].data(), vertices[i].data(), vertices[i + 1].data());
    std::vector<Point> result = vertices;
    if (area < 0)
        std::reverse(result.begin(), result.end());
    return result;
}
} // namespace

// Ground polygons come first and each off-mesh link follows as a polygon of two vertices; the
// vertex array has the same order. All refusals happen before the output is touched, so on failure
// it keeps its former content.
bool WriteNavTileBlock(const NavSourceSet& set, const NavSourceTile& tile, std::vector<uint8_t>& out,
                       std::string& error)
{
    const size_t groundCount = tile.polygons.size();
    const size_t polygonCount = groundCount + tile.offMeshLinks.size();
    // A neighbour code is a polygon index plus one, in 16 bits that also carry the border marks.
    // This limit keeps the plain codes at or below 32767.
    if (polygonCount > 0x7FFF)
        return error = "a tile holds at most 32767 polygons", false;
    // In x and z the bounds are the tile's grid cell, whatever its polygons cover: with origin 0
    // and width 10, tile x = 2 spans 20 to 30. Height starts inside out and grows with the ground
    // points.
    float bmin[3] = {set.origin[0] + float(tile.x) * set.tileWidth, FLT_MAX,
                     set.origin[2] + float(tile.y) * set.tileDepth};
    float bmax[3] = {bmin[0] + set.tileWidth, -FLT_MAX, bmin[2] + set.tileDepth};

    std::vector<Point> vertices;
    std::vector<std::vector<Point>> wound;
    std::vector<std::vector<uint16_t>> indices;
    for (const NavSourcePolygon& polygon : tile.polygons)
    {
        if (polygon.vertices.size() < 3 || polygon.vertices.size() > 6)
            return error = "a polygon has 3 to 6 vertices", false;
        // The area is also the shift that makes the polygon's flag bit, and a shift of 32 or more
        // is undefined for a 32-bit value.
        if (polygon.area > 31)
            return error = "an area is 0 to 31", false;
        wound.push_back(Wound(polygon.vertices));
        std::vector<uint16_t> ids;
        for (const Point& p : wound.back())
        {
            ids.push_back(VertexIndex(vertices, p));
            bmin[1] = std::min(bmin[1], p[1]);
            bmax[1] = std::max(bmax[1], p[1]);
        }
        indices.push_back(ids);
        // A detail surface may rise above or dip below its polygon, so its corners widen the
        // height range too.
        for (const auto& tri : polygon.detailTriangles)
            for (const Point& p : tri)
            {
                bmin[1] = std::min(bmin[1], p[1]);
                bmax[1] = std::max(bmax[1], p[1]);
            }
    }
    // Without ground polygons nothing has set the height, and the FLT_MAX start values would
    // otherwise reach the side test of the links and the header.
    if (groundCount == 0)
        bmin[1] = bmax[1] = 0;
    const size_t groundVertexCount = vertices.size();
    for (const NavSourceOffMeshLink& link : tile.offMeshLinks)
    {
        if (link.area > 31)
            return error = "an area is 0 to 31", false;
        // Link ends are appended without welding, so that each link owns two consecutive vertices.
        // The link polygons compute their indices from this: with 8 ground vertices, link 1 uses
        // vertices 10 and 11.
        vertices.push_back(link.start);
        vertices.push_back(link.end);
    }
    if (vertices.size() > 0xFFFF)
        return error = "a tile holds at most 65535 vertices", false;

    // Polygons with neighbours from shared edges and border sides from the tile's cell.
    std::vector<NavPolygon> polys(polygonCount);
    size_t edgeCount = 0;
    for (size_t i = 0; i < groundCount; ++i)
    {
        NavPolygon& poly = polys[i];
        memset(&poly, 0, sizeof(poly));
        // The memset leaves zero here, which is not the mark for having no links, so the mark is
        // set explicitly.
        poly.linkHead = kNavNoLink;
        const size_t n = indices[i].size();
        edgeCount += n;
        poly.vertexCount = uint8_t(n);
        poly.areaAndType = tile.polygons[i].area;
        poly.polyFlags = 1u << tile.polygons[i].area;
        for (size_t v = 0; v < n; ++v)
        {
            poly.vertexIndices[v] = indices[i][v];
            const Point& a = vertices[indices[i][v]];
            const Point& b = vertices[indices[i][(v + 1) % n]];
            uint16_t code = 0;
            // Looks for a polygon that has this edge reversed, and stops at the lowest index that
            // does. Zero means no neighbour, hence the index plus one: if polygon 0 runs from
            // vertex 1 to 2 and polygon 4 from 2 to 1, polygon 0 stores 5. Every edge is compared
            // with those of the other polygons, so the time grows with the square of the tile's
            // size.
            for (size_t k = 0; k < groundCount && !code; ++k)
            {
                if (k == i)
                    continue;
                const size_t m = indices[k].size();
                for (size_t w = 0; w < m; ++w)
                    if (indices[k][w] == indices[i][(v + 1) % n] && indices[k][(w + 1) % m] == indices[i][v])
                        code = uint16_t(k + 1);
            }
            // An edge without a neighbour is a border side when both ends lie within 0.01 of the
            // same side of the cell. The low bits name the side: 0 for maximum x, 2 for maximum z,
            // 4 for minimum x, 6 for minimum z. An open edge inside the cell keeps code 0.
            if (!code)
            {
                if (std::fabs(a[0] - bmax[0]) < 0.01f && std::fabs(b[0] - bmax[0]) < 0.01f)
                    code = kNavBorderEdge | 0;
                else if (std::fabs(a[2] - bmax[2]) < 0.01f && std::fabs(b[2] - bmax[2]) < 0.01f)
                    code = kNavBorderEdge | 2;
                else if (std::fabs(a[0] - bmin[0]) < 0.01f && std::fabs(b[0] - bmin[0]) < 0.01f)
                    code = kNavBorderEdge | 4;
                else if (std::fabs(a[2] - bmin[2]) < 0.01f && std::fabs(b[2] - bmin[2]) < 0.01f)
                    code = kNavBorderEdge | 6;
            }
            poly.neighbours[v] = code;
        }
    }
    std::vector<TileOffMeshLink> links;
    for (size_t i = 0; i < tile.offMeshLinks.size(); ++i)
    {
        const NavSourceOffMeshLink& source = tile.offMeshLinks[i];
        NavPolygon& poly = polys[groundCount + i];
        memset(&poly, 0, sizeof(poly));
        poly.linkHead = kNavNoLink;
        poly.vertexCount = 2;
        poly.vertexIndices[0] = uint16_t(groundVertexCount + i * 2);
        poly.vertexIndices[1] = uint16_t(groundVertexCount + i * 2 + 1);
        // The polygon type goes into the top two bits; an area of at most 31 stays clear of them.
        poly.areaAndType = uint8_t(source.area | (kNavPolyOffMesh << 6));
        poly.polyFlags = 1u << source.area;
        TileOffMeshLink link{};
        memcpy(link.startPos, source.start.data(), 12);
        memcpy(link.endPos, source.end.data(), 12);
        link.radius = source.radius;
        link.costOverride = source.costOverride;
        link.polygonIndex = uint16_t(groundCount + i);
        link.linkFlags = source.bidirectional ? kNavOffMeshBidirectional : 0;
        // The bounds are final by now. Link ends do not widen them, so an end may well lie outside
        // the tile.
        link.endSide = sideOfBounds(source.end.data(), bmin, bmax);
        link.userValue = source.userValue;
        links.push_back(link);
    }

    // Detail sub-meshes: the polygon's own fan, or the triangles given, as detail points.
    std::vector<DetailSubMesh> subs;
    std::vector<Point> detailPoints;
    std::vector<DetailTriangle> detailTris;
    for (size_t i = 0; i < groundCount; ++i)
    {
        DetailSubMesh sub{};
        // The bases are positions in the arrays shared by the whole tile, while the indices inside
        // a triangle count from the polygon's own start.
        sub.pointBase = uint32_t(detailPoints.size());
        sub.triangleBase = uint32_t(detailTris.size());
        const uint16_t n = polys[i].vertexCount;
        // Indices below n name the polygon's own vertices, so the fan needs no detail points. Five
        // vertices give the triangles 0 1 2, 0 2 3 and 0 3 4.
        if (tile.polygons[i].detailTriangles.empty())
            for (uint16_t v = 1; v + 1 < n; ++v)
                detailTris.push_back(DetailTriangle{{0, v, uint16_t(v + 1)}, 0});
        else
            for (const auto& tri : tile.polygons[i].detailTriangles)
            {
                DetailTriangle t{{0, 0, 0}, 0};
                for (int c = 0; c < 3; ++c)
                {
                    // Indices from n on name this polygon's detail points. For a quad, the first
                    // triangle gets 4, 5, 6 and the second 7, 8, 9; corners shared by triangles
                    // are stored again. The index is taken before the push, while the size still
                    // equals the new point's position.
                    t.vertices[c] = uint16_t(n + (detailPoints.size() - sub.pointBase));
                    detailPoints.push_back(tri[c]);
                }
                detailTris.push_back(t);
            }
        sub.pointCount = uint16_t(detailPoints.size() - sub.pointBase);
        sub.triangleCount = uint16_t(detailTris.size() - sub.triangleBase);
        subs.push_back(sub);
    }

    // Scales the longest side to 1000 steps, but never finer than 1000 steps per unit. A tile 10
    // wide and less than 10 high gets a factor of 100; one whose longest side is 0.5 would get
    // 2000 and is held at 1000. The lower limit on the extent avoids a division by zero.
    const float extent = std::max({bmax[0] - bmin[0], bmax[1] - bmin[1], bmax[2] - bmin[2], 1e-3f});
    const float quantFactor = std::min(1000.0f / extent, 1000.0f);
    std::vector<BoundsTreeNode> nodes;
    // The test for ground polygons keeps an empty range away from Subdivide.
    if (tile.boundsTree && groundCount > 0)
    {
        std::vector<TreeItem> items;
        for (size_t i = 0; i < groundCount; ++i)
        {
            TreeItem item{int32_t(i), {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}};
            for (uint16_t id : indices[i])
                for (int a = 0; a < 3; ++a)
                {
                    // The minimum is rounded down and the maximum up, so a quantized box never
                    // cuts into its polygon. At factor 100, an offset of 1.234 becomes 123 and
                    // 124. The clamp keeps points outside the cell within 16 bits.
                    const float q = (vertices[id][a] - bmin[a]) * quantFactor;
                    item.bmin[a] =
                        std::min(item.bmin[a], uint16_t(std::clamp(std::floor(q), 0.0f, 65535.0f)));
                    item.bmax[a] = std::max(item.bmax[a], uint16_t(std::clamp(std::ceil(q), 0.0f, 65535.0f)));
                }
            items.push_back(item);
        }
        Subdivide(items, 0, items.size(), nodes);
    }

    NavTileHeader header{};
    header.magic = kNavTileMagic;
    header.version = kNavTileVersion;
    header.tileX = tile.x;
    header.tileY = tile.y;
    header.layer = tile.layer;
    header.polygonCount = int32_t(polygonCount);
    header.vertexCount = int32_t(vertices.size());
    // Links: one per inner edge, up to four per border edge, and those of the off-mesh links.
    header.linkCapacity = int32_t(edgeCount * 4 + tile.offMeshLinks.size() * 4 + 8);
    header.subMeshCount = int32_t(groundCount);
    header.detailPointCount = int32_t(detailPoints.size());
    header.detailTriangleCount = int32_t(detailTris.size());
    header.boundsNodeCount = int32_t(nodes.size());
    header.offMeshLinkCount = int32_t(links.size());
    // Must match the order in which the polygons were laid out above: the links' polygons start
    // right after the ground.
    header.offMeshFirstPoly = int32_t(groundCount);
    header.tileFlags = tile.heightMesh ? kNavTileHeightMesh : 0;
    header.agentHeight = tile.agentHeight;
    header.agentRadius = tile.agentRadius;
    header.maxClimb = tile.maxClimb;
    memcpy(header.boundsMin, bmin, 12);
    memcpy(header.boundsMax, bmax, 12);
    header.quantFactor = quantFactor;

    // From here the order of the appends is the format. The sections carry no marks of their own,
    // so the counts in the header have to agree with what each loop writes.
    out.clear();
    Append(out, header);
    for (const Point& p : vertices)
        Append(out, p);
    for (const NavPolygon& poly : polys)
        Append(out, poly);
    // The links are written as empty records that only reserve room. Two quads and one off-mesh
    // link give 8 * 4 + 4 + 8 = 44 of them.
    const PolyLink emptyLink{0, kNavNoLink, 0, 0, 0, 0};
    for (int32_t i = 0; i < header.linkCapacity; ++i)
        Append(out, emptyLink);
    for (const DetailSubMesh& sub : subs)
        Append(out, sub);
    for (const Point& p : detailPoints)
        Append(out, p);
    for (const DetailTriangle& tri : detailTris)
        Append(out, tri);
    for (const BoundsTreeNode& node : nodes)
        Append(out, node);
    for (const TileOffMeshLink& link : links)
        Append(out, link);
    return true;
}

// Expects a set that CheckNavSourceSet has passed. When a tile fails, the output already holds the
// header and the tiles before it, so the caller must discard it.
bool WriteNavTileSet(const NavSourceSet& set, std::vector<uint8_t>& out, std::string& error)
{
    NavMeshSetHeader header{};
    header.magic = kNavSetMagic;
    header.version = kNavSetVersion;
    header.tileCount = int32_t(set.tiles.size());
    memcpy(header.params.origin, set.origin.data(), 12);
    header.params.tileWidth = set.tileWidth;
    header.params.tileDepth = set.tileDepth;
    header.params.maxTiles = set.maxTiles;
    header.params.maxPolys = set.maxPolys;
    out.clear();
    Append(out, header);
    // Finds the fewest bits that can number maxTiles slots: 64 takes 6, 65 takes 7, and 1 takes
    // none. The stop at 30 keeps the shift inside an int. The polygon bits below work the same
    // way.
    int slotBits = 0;
    while ((1 << slotBits) < set.maxTiles && slotBits < 30)
        ++slotBits;
    int polyBits = 0;
    while ((1 << polyBits) < set.maxPolys && polyBits < 30)
        ++polyBits;
    for (size_t i = 0; i < set.tiles.size(); ++i)
    {
        std::vector<uint8_t> block;
        if (!WriteNavTileBlock(set, set.tiles[i], block, error))
            return false;
        // Generation 1 in slot i (bits beyond the 32 of a grid the player refuses are dropped).
        const uint32_t tileRef = uint32_t((uint64_t(1) << (slotBits + polyBits)) | (uint64_t(i) << polyBits));
        // The low bits stay zero, leaving room for a polygon index. With 64 tiles and 1024
        // polygons, slot 2 gives 65536 + 2048 = 67584.
        Append(out, tileRef);
        // The cast fixes the field at four bytes; a bare size_t would write eight on a 64-bit
        // build and shift all that follows.
        Append(out, int32_t(block.size()));
        out.insert(out.end(), block.begin(), block.end());
    }
    return true;
}

namespace
{
// Takes exactly three numbers. On failure the point may be half written, so callers give up at
// once.
bool ReadPoint(const Json& value, Point& out)
{
    if (!value.is_array() || value.size() != 3)
        return false;
    for (int a = 0; a < 3; ++a)
    {
        if (!value[size_t(a)].is_number())
            return false;
        out[size_t(a)] = value[size_t(a)].get<float>();
    }
    return true;
}

// A missing key counts as success and leaves the value alone, which is how the defaults in the
// source structs take effect. A key that is present must have the right kind: switches accept only
// true or false, and numbers do not accept them.
template <class T> bool ReadNumber(const Json& object, const char* key, T& out)
{
    const auto found = object.find(key);
    if (found == object.end())
        return true;
    if constexpr (std::is_same_v<T, bool>)
    {
        if (!found->is_boolean())
            return false;
    }
    else if (!found->is_number())
        return false;
    out = found->get<T>();
    return true;
}
} // namespace

// Checks only the shape of the JSON; ranges are left to CheckNavSourceSet and the tile writer. The
// set is filled along the way, so after a failure it holds whatever was read until then.
bool ReadNavMeshSource(const Json& source, NavSourceSet& set, std::string& error)
{
    if (!source.is_object())
        return error = "expected an object", false;
    if (source.contains("origin") && !ReadPoint(source["origin"], set.origin))
        return error = "\"origin\" is [x, y, z]", false;
    if (!ReadNumber(source, "tileWidth", set.tileWidth) || !ReadNumber(source, "tileDepth", set.tileDepth) ||
        !ReadNumber(source, "maxTiles", set.maxTiles) || !ReadNumber(source, "maxPolys", set.maxPolys))
        return error = "the grid's values are numbers", false;
    const auto tiles = source.find("tiles");
    if (tiles == source.end() || !tiles->is_array())
        return error = "\"tiles\" is a list of tiles", false;
    for (const Json& entry : *tiles)
    {
        NavSourceTile tile;
        if (!entry.is_object() || !ReadNumber(entry, "x", tile.x) || !ReadNumber(entry, "y", tile.y) ||
            !ReadNumber(entry, "layer", tile.layer) || !ReadNumber(entry, "boundsTree", tile.boundsTree) ||
            !ReadNumber(entry, "heightMesh", tile.heightMesh) ||
            !ReadNumber(entry, "agentHeight", tile.agentHeight) ||
            !ReadNumber(entry, "agentRadius", tile.agentRadius) ||
            !ReadNumber(entry, "maxClimb", tile.maxClimb))
            return error = "a tile's values are numbers and switches", false;
        const auto polygons = entry.find("polygons");
        if (polygons == entry.end() || !polygons->is_array())
            return error = "a tile's \"polygons\" is a list", false;
        for (const Json& p : *polygons)
        {
            NavSourcePolygon polygon;
            int area = 0;
            if (!p.is_object() || !p.contains("vertices") || !p["vertices"].is_array() ||
                !ReadNumber(p, "area", area))
                return error = "a polygon has \"vertices\" and an \"area\"", false;
            // The area is read as an int and clamped so that a large value cannot wrap into the
            // valid range: 256 would become 0 in a byte, but is clamped to 255, which the tile
            // writer then refuses. Negative values become 0.
            polygon.area = uint8_t(std::clamp(area, 0, 255));
            for (const Json& v : p["vertices"])
            {
                Point point;
                if (!ReadPoint(v, point))
                    return error = "a vertex is [x, y, z]", false;
                polygon.vertices.push_back(point);
            }
            if (p.contains("detailTriangles"))
            {
                if (!p["detailTriangles"].is_array())
                    return error = "\"detailTriangles\" is a list of triangles", false;
                for (const Json& t : p["detailTriangles"])
                {
                    std::array<Point, 3> tri;
                    if (!t.is_array() || t.size() != 3 || !ReadPoint(t[0], tri[0]) ||
                        !ReadPoint(t[1], tri[1]) || !ReadPoint(t[2], tri[2]))
                        return error = "a detail triangle is three points", false;
                    polygon.detailTriangles.push_back(tri);
                }
            }
            tile.polygons.push_back(polygon);
        }
        if (entry.contains("offMeshLinks"))
        {
            if (!entry["offMeshLinks"].is_array())
                return error = "\"offMeshLinks\" is a list", false;
            for (const Json& l : entry["offMeshLinks"])
            {
                NavSourceOffMeshLink link;
                int area = 0;
                if (!l.is_object() || !l.contains("start") || !l.contains("end") ||
                    !ReadPoint(l["start"], link.start) || !ReadPoint(l["end"], link.end) ||
                    !ReadNumber(l, "radius", link.radius) ||
                    !ReadNumber(l, "bidirectional", link.bidirectional) || !ReadNumber(l, "area", area) ||
                    !ReadNumber(l, "costOverride", link.costOverride) ||
                    !ReadNumber(l, "userValue", link.userValue))
                    return error = "an off-mesh link has \"start\", \"end\" and numbers", false;
                link.area = uint8_t(std::clamp(area, 0, 255));
                tile.offMeshLinks.push_back(link);
            }
        }
        set.tiles.push_back(tile);
    }
    return true;
}

namespace
{
// A detail point is named by a 16-bit index past the polygon's own vertices.
constexpr size_t kNavMaxDetailIndex = 0xFFFF;

bool Finite(const Point& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}
} // namespace

// Catches what would overflow or collide in the written form, and names the tile in question. The
// grid's own values come first because the limits for the tiles are derived from them. Vertex
// counts and areas are checked by the tile writer.
bool CheckNavSourceSet(const NavSourceSet& set, std::string& error)
{
    if (set.maxTiles < 1)
        return error = "\"maxTiles\" is " + std::to_string(set.maxTiles) + ": at least 1", false;
    if (set.maxPolys < 1)
        return error = "\"maxPolys\" is " + std::to_string(set.maxPolys) + ": at least 1", false;
    for (const auto& [name, value] :
         {std::pair("tileWidth", set.tileWidth), std::pair("tileDepth", set.tileDepth)})
        if (!std::isfinite(value) || !(value > 0.0f))
            return error = std::string("\"") + name + "\" is " + FormatString("%g", double(value)) +
                           ": a finite number above 0",
                   false;
    if (!Finite(set.origin))
        return error = "\"origin\" holds finite numbers only", false;
    const int32_t slotBits = NavReferenceBits(set.maxTiles), polyBits = NavReferenceBits(set.maxPolys);
    if (slotBits + polyBits > kNavMaxReferenceIndexBits)
        return error = "\"maxTiles\" " + std::to_string(set.maxTiles) + " and \"maxPolys\" " +
                       std::to_string(set.maxPolys) + " take " + std::to_string(slotBits + polyBits) +
                       " bits of a polygon reference: at most " + std::to_string(kNavMaxReferenceIndexBits),
               false;
    // The bound is the power of two that the slot bits can number, not maxTiles itself. The shift
    // is done in 64 bits.
    if (int64_t(set.tiles.size()) > (int64_t(1) << slotBits))
        return error = std::to_string(set.tiles.size()) + " tiles: \"maxTiles\" " +
                       std::to_string(set.maxTiles) + " allows at most " +
                       std::to_string(int64_t(1) << slotBits),
               false;
    for (size_t i = 0; i < set.tiles.size(); ++i)
    {
        const NavSourceTile& tile = set.tiles[i];
        const std::string name = "tile (" + std::to_string(tile.x) + ", " + std::to_string(tile.y) +
                                 ") of layer " + std::to_string(tile.layer);
        // Comparing with earlier tiles only tests each pair once and reports the second
        // occurrence.
        for (size_t k = 0; k < i; ++k)
            if (set.tiles[k].x == tile.x && set.tiles[k].y == tile.y && set.tiles[k].layer == tile.layer)
                return error = name + " is given twice", false;
        // Off-mesh links count here because each is written as a polygon of its own.
        const size_t polygons = tile.polygons.size() + tile.offMeshLinks.size();
        if (int64_t(polygons) > (int64_t(1) << polyBits))
            return error = name + " holds " + std::to_string(polygons) +
                           " polygons with its off-mesh links: \"maxPolys\" " + std::to_string(set.maxPolys) +
                           " allows at most " + std::to_string(int64_t(1) << polyBits),
                   false;
        for (const NavSourcePolygon& polygon : tile.polygons)
        {
            // Each triangle given brings its three corners as detail points, named from the
            // polygon's vertex count on.
            const size_t most =
                (kNavMaxDetailIndex + 1 - std::min(polygon.vertices.size(), kNavMaxDetailIndex)) / 3;
            // For a quad the limit is (65536 - 4) / 3 = 21844 triangles. The vertex count has not
            // been limited to 6 yet at this point, so the min above keeps the subtraction from
            // going below zero.
            if (polygon.detailTriangles.size() > most)
                return error = "a polygon of " + name + " has " +
                               std::to_string(polygon.detailTriangles.size()) +
                               " detail triangles: at most " + std::to_string(most) + " with its " +
                               std::to_string(polygon.vertices.size()) + " vertices",
                       false;
        }
    }
    return true;
}

// The fields are changed only in the last step, after every check has passed, so a failed source
// leaves them as they were.
bool ExpandNavMeshSource(const Json& source, Json& fields, std::string& error)
{
    NavSourceSet set;
    std::vector<uint8_t> bytes;
    // The short circuit keeps the order: an unread set is never checked, and an unchecked one
    // never written.
    if (!ReadNavMeshSource(source, set, error) || !CheckNavSourceSet(set, error) ||
        !WriteNavTileSet(set, bytes, error))
        return false;
    // What the player would still refuse (the same rules, on the bytes it reads).
    const std::string problem = DescribeTileSetProblem(bytes.data(), bytes.size());
    if (!problem.empty())
        return error = problem, false;
    // A value given by hand is refused and not silently overwritten.
    if (fields.contains("m_MeshData"))
        return error = "\"m_MeshData\" comes from the nav mesh source and cannot be given beside it", false;
    // The bytes are stored as a JSON array of numbers from 0 to 255, one element per byte.
    Json data = Json::array();
    for (uint8_t b : bytes)
        data.push_back(b);
    fields["m_MeshData"] = data;
    return true;
}
