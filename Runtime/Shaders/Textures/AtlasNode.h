#pragma once
// One node of the space-partition tree that assigns atlas rectangles: every inner node has two
// children; a leaf is free space or the space of one texture. Coordinates are floats holding
// whole atlas pixels.
struct AtlasNode
{
    AtlasNode* child[2] = {nullptr, nullptr}; // owned; both null for a leaf
    float x = 0, y = 0, width = 0, height = 0;
    bool used = false;

    AtlasNode() = default;
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;
    ~AtlasNode() { Reset(); }

    // Places a w x h rectangle with the padding; align keeps splits on multiples of 4 for block
    // formats. Answers the leaf that now holds it, or null when it fits nowhere.
    AtlasNode* Insert(float w, float h, float padding, bool align);
    // Frees both subtrees and makes this a free leaf again.
    void Reset();
};
