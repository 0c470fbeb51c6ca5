#pragma once
// Fog code patched into GLSL program text, so that one program serves every fog mode; the
// helpers the device's uniform reflection uses; fresh GUIDs and their text form.
#include <cstddef>
#include <cstdint>
#include <string>

// GenerateGUID and GUIDToString: the player below the shader system names its folders with them.
#include "Runtime/Core/Utilities/GUID.h"

// Edits both sources in place for fog mode 1 linear, 2 exp or 3 exp2. False when a source lacks
// what the patch needs (then the strings may be partly edited: callers patch copies).
bool PatchGLSLFog(std::string& vertex, std::string& fragment, int fogMode, bool premultiplied);
// True when two more vec4 varyings fit beside the vertex source's own.
bool CanAddFogVaryings(const std::string& vertex);
// The number of a leading "#version" directive; 0 when there is none.
int GetGLSLVersion(const std::string& source);
// Just after the blanks and preprocessor lines at the top of the source.
size_t FindGLSLInsertionPoint(const std::string& source);
// The position of the "{" that opens the body of "void main(" outside comments; npos when none.
size_t FindGLSLMainBody(const std::string& source);
// Defined with the device's uniform reflection, which calls it, in the device library below
// this one.
bool IsGLSLArrayUniform(const char* name, int length, int size, bool& endsWithArrayZero);


