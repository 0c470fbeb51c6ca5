#include "Runtime/GfxDevice/VBO.h"

int GetDynamicChannelSize(int channel)
{
    static const int kSizes[6] = {12, 12, 4, 8, 8, 16};
    return channel >= 0 && channel < 6 ? kSizes[channel] : 0;
}
