/*
 * Assigns atlas rectangles by splitting free space in two until a piece fits the request. Insert
 * walks the tree, adds child pairs where it has to cut, and marks the leaf it settles on as used;
 * Reset hands the whole subtree back to the texture memory label it came from.
 */
#include "Runtime/Shaders/Textures/AtlasNode.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <new>

namespace
{
AtlasNode* NewNode(float x, float y, float w, float h)
{
    void* memory = VANTU_MALLOC(kMemTexture, sizeof(AtlasNode));
    AtlasNode* node = new (memory) AtlasNode();
    node->x = x, node->y = y, node->width = w, node->height = h;
    return node;
}

void DeleteNode(AtlasNode* node)
{
    node->~AtlasNode();
    VANTU_FREE(kMemTexture, node);
}

int RoundUpTo4(int v)
{
    return (v + 3) & ~3;
}
} // namespace

void AtlasNode::Reset()
{
    // Deleting a child runs its destructor, which calls Reset again, so the whole subtree goes.
    // The node keeps its own rectangle.
    for (AtlasNode*& c : child)
        if (c)
        {
            DeleteNode(c);
            c = nullptr;
        }
    used = false;
}

AtlasNode* AtlasNode::Insert(float w, float h, float padding, bool align)
{
    // A negative padding would split the same size forever, and a size that is not a number
    // compares false everywhere: neither has a place.
    if (!(w >= 0 && h >= 0 && w < 1e9f && h < 1e9f))
        return nullptr;
    if (!(padding >= 0))
        padding = 0;
    // Iterative descent into the first child after a split keeps the stack flat.
    AtlasNode* node = this;
    for (;;)
    {
        if (node->child[0])
        {
            if (AtlasNode* placed = node->child[0]->Insert(w, h, padding, align))
                return placed;
            return node->child[1]->Insert(w, h, padding, align);
        }
        if (node->used)
            return nullptr;
        const float nw = node->width, nh = node->height;
        // The half pixel absorbs float rounding in w + padding.
        if (nw - padding + 0.5f < w || nh - padding + 0.5f < h)
            return nullptr;
        const float dw = nw - w, dh = nh - h;
        if ((dw <= 2 * padding && dh <= 2 * padding) || (align && dw < 4 && dh < 4))
        {
            node->used = true;
            return node;
        }
        // The axis with more spare room is cut first. For 30x20 with padding 2 in 100x100, the
        // spare is 70 and 80, so the height splits at 22; the next pass cuts the width at 32 and
        // takes that leaf.
        if (dw > dh)
        {
            int s = (int)(w + padding);
            if (align)
                s = RoundUpTo4(s);
            node->child[0] = NewNode(node->x, node->y, w + padding, nh);
            node->child[1] = NewNode(node->x + s, node->y, nw - s, nh);
        }
        else
        {
            int s = (int)(h + padding);
            if (align)
                s = RoundUpTo4(s);
            node->child[0] = NewNode(node->x, node->y, nw, h + padding);
            node->child[1] = NewNode(node->x, node->y + s, nw, nh - s);
        }
        node = node->child[0];
    }
}
