/*
 * Finds the first reason a tile set would be refused and puts it into words. The checks run from
 * the outside in: set header, entry sizes, grid parameters, then each tile entry with its block.
 * Each stage relies on the ones before it, since slots and generations can only be cut out of a
 * reference once the grid's bit counts are known to fit. An empty string means no problem was
 * found.
 */
#include "Runtime/Navigation/NavTileSetCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Navigation/NavMeshTiles.h"
#include "Runtime/Navigation/NavTileData.h"

namespace
{
std::string DescribeHeaderProblem(const uint8_t* set, size_t size, NavStatus status,
                                  const NavMeshSetHeader& header)
{
    // The same status detail covers short data and a bad tile count, so the size is tested again
    // here. The header has not been filled in this case.
    if (!set || size < sizeof(NavMeshSetHeader))
        return FormatString("the data holds %zu bytes, less than the %zu of a tile set's header",
                            set ? size : 0, sizeof(NavMeshSetHeader));
    if (status & kNavWrongMagic)
        return "the data is not a tile set";
    if (status & kNavWrongVersion)
        return FormatString("the tile set's version is %d, not %d", header.version, kNavSetVersion);
    return FormatString("the tile set lists %d tiles, more than its %zu bytes hold", header.tileCount, size);
}

std::string DescribeGridProblem(const TileGridParams& grid, int32_t tileCount)
{
    if (grid.maxTiles < 1)
        return FormatString("maxTiles is %d: at least 1", grid.maxTiles);
    if (grid.maxPolys < 1)
        return FormatString("maxPolys is %d: at least 1", grid.maxPolys);
    if (!std::isfinite(grid.tileWidth) || !(grid.tileWidth > 0.0f))
        return FormatString("tileWidth is %g: a finite number above 0", double(grid.tileWidth));
    if (!std::isfinite(grid.tileDepth) || !(grid.tileDepth > 0.0f))
        return FormatString("tileDepth is %g: a finite number above 0", double(grid.tileDepth));
    for (float axis : grid.origin)
        if (!std::isfinite(axis))
            return FormatString("the origin holds %g: finite numbers only", double(axis));
    const int32_t slotBits = NavReferenceBits(grid.maxTiles), polyBits = NavReferenceBits(grid.maxPolys);
    if (slotBits + polyBits > kNavMaxReferenceIndexBits)
        return FormatString("maxTiles %d and maxPolys %d take %d bits of a polygon reference: at most %d",
                            grid.maxTiles, grid.maxPolys, slotBits + polyBits, kNavMaxReferenceIndexBits);
    // The bound is what the slot bits can name, not maxTiles itself: 7 slot bits allow 128 tiles.
    if (int64_t(tileCount) > (int64_t(1) << slotBits))
        return FormatString("the set holds %d tiles: maxTiles %d allows at most %lld", tileCount,
                            grid.maxTiles, (long long)(int64_t(1) << slotBits));
    return {};
}
} // namespace

std::string DescribeTileSetProblem(const uint8_t* set, size_t size)
{
    NavMeshSetHeader header{};
    const NavStatus status = NavReadTileSetHeader(set, size, header);
    if (NavStatusFailed(status))
        return DescribeHeaderProblem(set, size, status, header);
    // A set without tiles passes here, before its grid parameters are looked at.
    if (header.tileCount == 0)
        return {};
    // The visitor accepts everything, so only the walk's own checks can fail. The header has
    // already passed, which leaves the entry sizes as the cause.
    if (NavStatusFailed(NavWalkTileSet(set, size, header,
                                       [](int32_t, uint32_t, const uint8_t*, int32_t) { return true; })))
        return "a tile entry runs past the end of the data";
    std::string problem = DescribeGridProblem(header.params, header.tileCount);
    if (!problem.empty())
        return problem;
    const int32_t slotBits = NavReferenceBits(header.params.maxTiles);
    const int32_t polyBits = NavReferenceBits(header.params.maxPolys);
    const int64_t maxPolygons = int64_t(1) << polyBits;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> cells;
    std::vector<uint32_t> slots;
    // The generation takes the bits above polygon and slot: 14 polygon and 10 slot bits leave 8, a
    // mask of 0xFF. The cap at 31 keeps the shift below the width of the type.
    const int32_t generationBits = std::min(31, 32 - slotBits - polyBits);
    const uint32_t generationMask = (1u << generationBits) - 1;
    std::vector<uint32_t> aligned;
    NavWalkTileSet(set, size, header,
                   [&](int32_t index, uint32_t tileRef, const uint8_t* data, int32_t dataSize)
                   {
                       // Entries without a reference or data are passed over and claim neither a
                       // slot nor a cell.
                       if (tileRef == 0 || dataSize == 0)
                           return true;
                       // The reference the tile had: its generation and slot come back.
                       const uint32_t slot = (tileRef >> polyBits) & ((1u << slotBits) - 1);
                       // With 14 polygon and 10 slot bits, 0x01008000 is generation 1, slot 2.
                       // Generation 0 is refused, and the slot must lie below the set's tile
                       // count, which can be a tighter bound than the slot bits give.
                       if (((tileRef >> (polyBits + slotBits)) & generationMask) == 0 ||
                           int64_t(slot) >= header.tileCount)
                       {
                           problem = FormatString("tile entry %d names slot %u of a set of %d", index, slot,
                                                  header.tileCount);
                           return false;
                       }
                       for (uint32_t taken : slots)
                           if (taken == slot)
                           {
                               problem =
                                   FormatString("tile entry %d names slot %u, taken before it", index, slot);
                               return false;
                           }
                       slots.push_back(slot);
                       // Blocks are used in place from memory of their own, aligned as their
                       // fields are.
                       aligned.assign((size_t(dataSize) + 3) / 4, 0);
                       // The buffer is rounded up to whole words, so 10 bytes get 3 words. The
                       // check below is still given the true dataSize, so the padding does not
                       // count as data.
                       memcpy(aligned.data(), data, size_t(dataSize));
                       const uint8_t* block = reinterpret_cast<const uint8_t*>(aligned.data());
                       // Stays all zero when the block is shorter than a header. The block check
                       // refuses such a block, so the cell below is built from real fields only.
                       NavTileHeader tile{};
                       if (size_t(dataSize) >= sizeof(tile))
                           memcpy(&tile, block, sizeof(tile));
                       // The block check would refuse this too, but without saying why. Magic and
                       // version are compared first so that polygonCount is known to be a count.
                       if (size_t(dataSize) >= sizeof(tile) && tile.magic == kNavTileMagic &&
                           tile.version == kNavTileVersion && tile.polygonCount > maxPolygons)
                           problem = FormatString("tile (%d, %d) holds %d polygons with its off-mesh links: "
                                                  "maxPolys %d allows at most %lld",
                                                  tile.tileX, tile.tileY, tile.polygonCount,
                                                  header.params.maxPolys, (long long)maxPolygons);
                       else if (NavStatusFailed(NavValidateTileBlock(block, size_t(dataSize), maxPolygons)))
                           problem = FormatString("tile entry %d is damaged", index);
                       else
                       {
                           // Two tiles may share x and y as long as their layers differ.
                           const auto cell = std::make_tuple(tile.tileX, tile.tileY, tile.layer);
                           for (const auto& seen : cells)
                               if (seen == cell)
                                   problem = FormatString("tile (%d, %d) of layer %d is given twice",
                                                          tile.tileX, tile.tileY, tile.layer);
                           cells.push_back(cell);
                       }
                       // The first problem ends the walk, so the message names the earliest bad
                       // entry. The walk's status can be ignored here because the same bytes
                       // passed it above.
                       return problem.empty();
                   });
    return problem;
}
