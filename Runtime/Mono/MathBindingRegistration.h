#pragma once
// The internal calls of the scripting interface's math and geometry values: Quaternion,
// Matrix4x4, Mathf, Random, LayerMask and GeometryUtility.
void RegisterMathInternalCalls();
