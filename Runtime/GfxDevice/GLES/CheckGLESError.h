#pragma once
// In debug builds every GL call of the devices is followed by a glGetError check that prints
// the code with the call's source file and line and otherwise goes on; release builds query
// no errors (a query costs a round trip to the driver on every call).

// Prints "OpenGLES error 0x%04X in %s:%i\n" for a pending GL error; nothing otherwise.
void CheckGLESError(const char* file, int line);

#ifndef NDEBUG
#define GLES_CHK(call)                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        call;                                                                                                \
        CheckGLESError(__FILE__, __LINE__);                                                                  \
    } while (0)
#else
#define GLES_CHK(call) call
#endif
