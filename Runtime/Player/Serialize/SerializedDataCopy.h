#pragma once
// Copying an object's state through its serialized form: the source writes its fields into a
// byte array with the binary write transfer and the destination reads them back, the way
// meshes and animation clips are duplicated. Both halves are also offered on their own.
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;

// Replaces the array's content with the object's binary form. A write that could not finish,
// or whose length disagrees with the array, is reported; the array keeps what was written.
void WriteObjectToBuffer(Object& object, dynamic_array<uint8_t>& bytes, uint32_t transferFlags);
// Reads the object's binary form from the array. Reading past the array is reported (the
// fields past the end read as zeros); reading fewer bytes than the array holds is not.
void ReadObjectFromBuffer(Object& object, dynamic_array<uint8_t>& bytes, uint32_t transferFlags);
// Makes the destination's serialized state equal to the source's and wakes it as copied. The
// classes must match, and for objects whose layout depends on the instance (script
// components) so must their type trees; otherwise nothing is copied. The links between game
// objects, components and transforms are not copied.
void CopySerializedData(Object& source, Object& destination);
