#include "Runtime/Core/Utilities/LoadProgress.h"

#include <algorithm>

void LoadProgress::Advance(int32_t count)
{
    done = std::min(done + float(count), total);
    if (output)
        *output = total == 0.0f ? 1.0f : done * scale / total;
}
