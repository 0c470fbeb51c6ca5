#pragma once
// The result word of every navigation runtime operation and the polygon reference. The runtime
// never logs: whatever goes wrong is told by these words (and by zero references).
#include <cstdint>

typedef uint32_t NavStatus;
// A polygon of a tile, or a run-time off-mesh link: generation, slot and polygon index; 0 is none.
typedef uint32_t NavPolyRef;

constexpr NavStatus kNavFailure = 1u << 31;
constexpr NavStatus kNavSuccess = 1u << 30;
constexpr NavStatus kNavInProgress = 1u << 29;
constexpr NavStatus kNavDetailMask = 0x0FFFFFFFu;
constexpr NavStatus kNavWrongMagic = 0x1;
constexpr NavStatus kNavWrongVersion = 0x2;
constexpr NavStatus kNavOutOfMemory = 0x4;
constexpr NavStatus kNavInvalidParam = 0x8;
constexpr NavStatus kNavBufferTooSmall = 0x10;
constexpr NavStatus kNavOutOfNodes = 0x20;
constexpr NavStatus kNavPartialResult = 0x40;

inline bool NavStatusFailed(NavStatus status)
{
    return (status & kNavFailure) != 0;
}
inline bool NavStatusSucceeded(NavStatus status)
{
    return (status & kNavSuccess) != 0;
}
inline bool NavStatusInProgress(NavStatus status)
{
    return (status & kNavInProgress) != 0;
}
