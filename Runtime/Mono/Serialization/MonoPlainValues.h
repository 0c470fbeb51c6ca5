#pragma once
// The value types whose managed layout is their stream form (the math types, numbers,
// booleans): how many 4-byte words or single bytes each takes. They are read and written in
// place, and arrays of them in one block.
#include <cstdint>

#include "Runtime/Mono/Serialization/MonoTransferCommandList.h"

// 4-byte words of a plain value; 0 for a type that is not one (bytes, doubles, matrices,
// strings, references, wrappers).
inline int32_t MonoPlainWordCount(MonoFieldValueType type)
{
    switch (type)
    {
    case kMonoValueInt:
    case kMonoValueFloat:
    case kMonoValueColor32:
    case kMonoValueLayerMask:
        return 1;
    case kMonoValueVector2:
        return 2;
    case kMonoValueVector3:
        return 3;
    case kMonoValueVector4:
    case kMonoValueRect:
    case kMonoValueQuaternion:
    case kMonoValueColor:
        return 4;
    case kMonoValueBounds:
        return 6;
    default:
        return 0;
    }
}

// Stream bytes of one element of an array read or written in one block; 0 for elements that
// go one by one.
inline int32_t MonoBlockElementBytes(MonoFieldValueType type)
{
    if (type == kMonoValueBool || type == kMonoValueByte)
        return 1;
    if (type == kMonoValueDouble)
        return 8;
    return 4 * MonoPlainWordCount(type);
}
