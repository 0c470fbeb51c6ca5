#include <cstdint>

#include "Classes/RegisterMonoModules.h"

bool gyroscopeEnabled = true;
bool aheadOfTimeOnly = false;
int32_t useCompiledMethodPointers = 0;

void RegisterMonoModules()
{
    gyroscopeEnabled = false;
    aheadOfTimeOnly = false;
    useCompiledMethodPointers = 0;
}

int GetRegisteredMonoModuleCount()
{
    return 0;
}
