#pragma once
// Filling the capability record from the OpenGL ES driver: its strings, limits, GPU family and
// extensions. Every answer comes through GetGLESQueries(), so recorded driver answers can be
// run through the same code as the live context.
#include <string>

struct GraphicsCapabilities;
struct GLESCapabilities;

// Strings, limits and GPU family; prints the GL information.
void QueryGLInfo(GraphicsCapabilities& caps);
// The OpenGL ES 2.0 fill (runs the common set-up first).
void InitGLES20Caps(GraphicsCapabilities& caps);
// The GLES part of the record the last QueryGLInfo filled; null before.
GLESCapabilities* GetGLESCapabilities();

// The driver part of a GL_VERSION text: everything after "OpenGL ES <digit...> "; "n/a" when
// the text has another form.
std::string ParseGLDriverVersion(const char* version);
// Graphics memory estimated from system memory: the next power of two, divided by 4.
float ComputeVideoMemoryMB(int systemMemoryMB);
