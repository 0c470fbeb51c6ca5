#pragma once
// A fixed stack of transformation matrices for the scripts' immediate-mode drawing: room for
// sixteen matrices and the current depth. A new stack holds the identity at depth 1.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

struct MatrixStack
{
    static constexpr int kCapacity = 16;

    Matrix4x4f m_Matrices[kCapacity]; // each starts as the identity
    int32_t m_Depth = 1;
};
