#pragma once
// The per-class component rules: which classes a component needs beside it, which it cannot
// live with, and which may appear more than once on one game object. The tables are built
// from registered class names on the first query; a rule naming a class that is not
// registered has no effect. Main thread only.
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"

namespace Vantu
{
class GameObject;
}

// Sorted sets of class IDs; empty for a class without rules (or out of range).
const dynamic_array<int32_t>& GetRequiredComponentClasses(int32_t classID);
const dynamic_array<int32_t>& GetConflictingComponentClasses(int32_t classID);
// The exact class only: derived classes do not inherit it.
bool AllowsMultipleComponents(int32_t classID);
// False when the game object already has a component that is or derives from classID and
// the class allows no second one, or when one of its components conflicts with classID.
bool IsComponentAddable(Vantu::GameObject& gameObject, int32_t classID);

// Builds the tables once; later calls do nothing.
void InitializeComponentRules();
