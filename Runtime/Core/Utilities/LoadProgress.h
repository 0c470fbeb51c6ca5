#pragma once
// The progress record of a loading operation: work items are added to its total as they become
// known and counted off as they finish; the operation's visible progress is written through
// the output pointer. Plain data, used by the thread that runs the operation.
#include <cstdint>

struct LoadProgress
{
    // Receives done * scale / total after each advance; may be null.
    float* output = nullptr;
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;

    void AddToTotal(int32_t count) { total += float(count); }
    // Counts items off (back when count is negative), never beyond the total.
    void Advance(int32_t count);
};
