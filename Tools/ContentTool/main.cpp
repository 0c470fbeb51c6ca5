// vantu-content: builds the engine's serialized content files from text sources and prints any
// serialized file as text. The engine's classes are set up exactly as the player sets them up,
// so what this writes is what the player reads.
#include <cstdarg>
#include <cstdio>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Classes/Registration/RegisterClasses.h"
#include "Tools/ContentTool/ContentToolCommands.h"

namespace
{
// Engine messages go with the tool's own errors, keeping standard output for dumps.
int PrintToStandardError(int, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    SetConsolePrintHook(PrintToStandardError);
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    CreateRuntimeStatics();
    InitializeEngineClasses(RegisterAllClasses);
    // The tool edits content and plays none of it: a script component whose script is not
    // loaded is reported once by the dump, not warned about as a game would.
    SetSimulationRunning(false);

    const int status = RunContentToolCommand(argc, argv, stdout, stderr);
    fflush(stdout);

    CleanupEngineClasses();
    DestroyRuntimeStatics();
    GetProcessAllocator().ThreadCleanup();
    return status;
}
