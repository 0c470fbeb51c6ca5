#pragma once
// The OpenGL ES API as the devices use it: the 2.0 headers with the extension enums, and the
// 3.0 header for the core enums of 3.0 contexts.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>
