#pragma once
// Between the managed wrapper classes (AnimationCurve, Gradient, RectOffset, GUIStyle) and the
// native value each wrapper points to. The slot holds the wrapper reference: an array element
// or a copy of a field's value, which the caller stores back or not. A null slot gets a new
// wrapper of the class, its parameterless constructor run (an exception is logged); copying
// from a null slot without create makes none and leaves the native value as it is.
#include "Runtime/Mono/MonoTypes.h"

template <class T> class AnimationCurveTpl;
typedef AnimationCurveTpl<float> AnimationCurve;
class GradientNEW;
struct RectOffset;
struct GUIStyle;

void CopyFromManagedWrapper(MonoClass* klass, MonoObject*& slot, AnimationCurve& out, bool create = true);
void CopyFromManagedWrapper(MonoClass* klass, MonoObject*& slot, GradientNEW& out, bool create = true);
void CopyFromManagedWrapper(MonoClass* klass, MonoObject*& slot, RectOffset& out, bool create = true);
void CopyFromManagedWrapper(MonoClass* klass, MonoObject*& slot, GUIStyle& out, bool create = true);
void CopyToManagedWrapper(MonoClass* klass, MonoObject*& slot, const AnimationCurve& in);
void CopyToManagedWrapper(MonoClass* klass, MonoObject*& slot, const GradientNEW& in);
void CopyToManagedWrapper(MonoClass* klass, MonoObject*& slot, const RectOffset& in);
void CopyToManagedWrapper(MonoClass* klass, MonoObject*& slot, const GUIStyle& in);
