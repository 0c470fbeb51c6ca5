#pragma once
// The per-frame timing record: raw tick-counter sums of the phases of the player loop, handed
// with the device's own statistics to the application at every present and zeroed after it.
// Ticks are the platform's raw counter (two reads per phase) and are summed unconverted; the
// receiver converts them with the counter's timebase. Main thread only.
#include <cstdint>

#include "Platform/Time/Ticks.h"

struct PlayerFrameStats
{
    uint64_t fixedBehaviourTicks; // the fixed script updates
    uint64_t physicsTicks;        // the 3D and 2D physics fixed steps
    uint64_t behaviourTicks;      // the per-frame and the late script updates
    uint64_t delayedCallTicks;    // every delayed-call pass
    uint64_t skinningTicks;       // the skinned-mesh update before rendering
    uint64_t animationTicks;      // animator and legacy animation, fixed and per frame
    uint64_t renderTicks;         // the rendering step
    uint32_t fixedStepCount;      // fixed steps run in this frame
};

PlayerFrameStats& GetPlayerFrameStats();
void ResetPlayerFrameStats();

// Adds the ticks between its construction and its destruction to one field of the record.
class PlayerFrameTimer
{
  public:
    explicit PlayerFrameTimer(uint64_t& field) : m_Field(field), m_Start(Platform::GetTicks()) {}
    ~PlayerFrameTimer() { m_Field += Platform::GetTicks() - m_Start; }
    PlayerFrameTimer(const PlayerFrameTimer&) = delete;
    PlayerFrameTimer& operator=(const PlayerFrameTimer&) = delete;

  private:
    uint64_t& m_Field;
    uint64_t m_Start;
};
