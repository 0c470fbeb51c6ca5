#include "Runtime/GfxDevice/GLES/CheckGLESError.h"

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"

void CheckGLESError(const char* file, int line)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        PrintConsole("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), file, line);
}
