// Internal calls of VantuEngine.Time: the time manager's clocks, read as floats. Before the
// time manager exists every clock reads 0 and the scale 1.
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

namespace
{
// Each call fetches the time manager anew and falls back to a neutral value while there is none,
// so scripts can read the clocks at any point of startup. Nothing is cached here, and the time
// scale is the one value that can be written.
float Time_Get_Custom_PropTime()
{
    TimeManager* time = GetTimeManager();
    // Narrowing to float costs precision as the clock grows: near 100000 seconds neighbouring
    // floats lie about 0.008 seconds apart.
    return time ? float(time->GetCurTime()) : 0.0f;
}

float Time_Get_Custom_PropDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetDeltaTime() : 0.0f;
}

// The frame clock's own time, which the time scale does not stretch.
float Time_Get_Custom_PropUnscaledTime()
{
    TimeManager* time = GetTimeManager();
    return time ? float(time->GetRealtimeSinceStartupAtFrameStart()) : 0.0f;
}

float Time_Get_Custom_PropUnscaledDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time ? float(time->GetUnscaledDeltaTime()) : 0.0f;
}

float Time_Get_Custom_PropTimeScale()
{
    TimeManager* time = GetTimeManager();
    // The fallback is 1 and not 0, so a script that multiplies by the scale sees normal speed.
    return time ? time->GetTimeScale() : 1.0f;
}

void Time_Set_Custom_PropTimeScale(float scale)
{
    // Without a time manager the new scale is dropped, not remembered for later.
    if (TimeManager* time = GetTimeManager())
        time->SetTimeScale(scale);
}

int32_t Time_Get_Custom_PropFrameCount()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetFrameCount() : 0;
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    TimeManager* time = GetTimeManager();
    // Not the frame-start reading that the unscaled time uses, so two reads within one frame can
    // differ.
    return time ? float(time->GetRealtimeSinceStartup()) : 0.0f;
}
} // namespace

#define TIME_CALL(name, function)                                                                            \
    VANTU_INTERNAL_CALL(VantuEngine_Time_##name, "VantuEngine.Time::" #name, function)
TIME_CALL(get_time, Time_Get_Custom_PropTime)
TIME_CALL(get_deltaTime, Time_Get_Custom_PropDeltaTime)
TIME_CALL(get_unscaledTime, Time_Get_Custom_PropUnscaledTime)
TIME_CALL(get_unscaledDeltaTime, Time_Get_Custom_PropUnscaledDeltaTime)
TIME_CALL(get_timeScale, Time_Get_Custom_PropTimeScale)
TIME_CALL(set_timeScale, Time_Set_Custom_PropTimeScale)
TIME_CALL(get_frameCount, Time_Get_Custom_PropFrameCount)
TIME_CALL(get_realtimeSinceStartup, Time_Get_Custom_PropRealtimeSinceStartup)
