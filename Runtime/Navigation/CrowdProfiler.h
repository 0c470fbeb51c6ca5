#pragma once
// dtContext: what the crowd reports its timings to. The crowd starts and stops a timer around
// its path work (label 6: move requests, path searches and the topology pass) and around the
// build of its agent grid (label 4) when the context's timers are enabled. CrowdProfiler, the
// manager's context, has both switches on and measures nothing: a debugging build can put a
// measuring context in its place.
#include <cstdint>

class dtContext
{
  public:
    enum TimerLabel : int32_t
    {
        kTimerGridBuild = 4,
        kTimerPathRequests = 6,
    };

    dtContext() = default;
    virtual ~dtContext() = default;

    virtual void resetTimer(int32_t) {}
    virtual void startTimer(int32_t) {}
    virtual void stopTimer(int32_t) {}
    virtual void pauseTimer(int32_t) {}
    virtual void resumeTimer(int32_t) {}
    // The time accumulated under a label; -1 when nothing is measured.
    virtual int32_t accumulatedTime(int32_t) const { return -1; }

    bool logEnabled = false;
    bool timerEnabled = false;
};

class CrowdProfiler : public dtContext
{
  public:
    CrowdProfiler()
    {
        logEnabled = true;
        timerEnabled = true;
    }
    ~CrowdProfiler() override = default;

    void resetTimer(int32_t) override {}
    void startTimer(int32_t) override {}
    void stopTimer(int32_t) override {}
    void pauseTimer(int32_t) override {}
    void resumeTimer(int32_t) override {}
    int32_t accumulatedTime(int32_t) const override { return -1; }
};
