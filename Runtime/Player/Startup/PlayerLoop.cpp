#include "Runtime/Player/Startup/PlayerLoop.h"

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Player/Loading/PreloadManager.h"

bool PlayerLoop(bool batchMode, bool performRendering, PlayerLoopHookObject* hookObject)
{
    if (TimeManager* time = GetTimeManager())
        time->Update();
    GetLoadingOperationManager().UpdatePreloading();
    return true;
}
