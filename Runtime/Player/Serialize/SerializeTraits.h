#pragma once
// How the transfers see a field's C++ type: plain values (stored at their natural width),
// strings, arrays (std::vector, dynamic_array, std::map, std::multimap, std::set), pairs, and class types
// that transfer their own fields through Transfer(transfer). Class types name their type
// through GetTypeString(); types that cannot carry one (the math types) are named here.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

// Type names of the plain values as they appear in type trees.
template <class T> constexpr const char* BasicTypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_same_v<T, signed char>)
        return "SInt8";
    else if constexpr (std::is_same_v<T, unsigned char>)
        return "UInt8";
    else if constexpr (std::is_same_v<T, int16_t>)
        return "SInt16";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return "UInt16";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, long long>)
        return "SInt64";
    else if constexpr (std::is_same_v<T, uint64_t> || std::is_same_v<T, unsigned long long>)
        return "UInt64";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else
        static_assert(sizeof(T) == 0, "no serialized type name for this value type");
}

template <class T> constexpr bool kIsBasicSerializeType = std::is_arithmetic_v<T> && sizeof(T) <= 8;

// Arrays: the container's type name, its element, and whether its elements lie contiguously.
template <class T> struct SerializeArrayTraits
{
    static constexpr bool kIsArray = false;
};
template <class T, class A> struct SerializeArrayTraits<std::vector<T, A>>
{
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no contiguous storage");
    static constexpr bool kIsArray = true;
    static constexpr bool kContiguous = true;
    static constexpr bool kAssociative = false;
    typedef T Element;
    static const char* TypeName() { return "vector"; }
};
template <class T, size_t Align> struct SerializeArrayTraits<dynamic_array<T, Align>>
{
    static constexpr bool kIsArray = true;
    static constexpr bool kContiguous = true;
    static constexpr bool kAssociative = false;
    typedef T Element;
    static const char* TypeName() { return "vector"; }
};
template <class K, class V, class C, class A> struct SerializeArrayTraits<std::map<K, V, C, A>>
{
    static constexpr bool kIsArray = true;
    static constexpr bool kContiguous = false;
    static constexpr bool kAssociative = true;
    typedef std::pair<K, V> Element;
    static const char* TypeName() { return "map"; }
};
// Several values per key: equal keys keep the order in which they were read.
template <class K, class V, class C, class A> struct SerializeArrayTraits<std::multimap<K, V, C, A>>
{
    static constexpr bool kIsArray = true;
    static constexpr bool kContiguous = false;
    static constexpr bool kAssociative = true;
    typedef std::pair<K, V> Element;
    static const char* TypeName() { return "map"; }
};
template <class T, class C, class A> struct SerializeArrayTraits<std::set<T, C, A>>
{
    static constexpr bool kIsArray = true;
    static constexpr bool kContiguous = false;
    static constexpr bool kAssociative = true;
    typedef T Element;
    static const char* TypeName() { return "set"; }
};

// Resizes an array read from a file; false (and the array emptied) when the memory could not
// be had.
template <class Container> bool ResizeSerializeArray(Container& data, size_t count)
{
    if constexpr (std::is_same_v<decltype(data.resize(count)), bool>)
    {
        if (data.resize(count))
            return true;
    }
    else
    {
        data.resize(count);
        if (data.size() == count)
            return true;
    }
    data.clear();
    return false;
}

template <class T> struct IsSerializePair : std::false_type
{
};
template <class A, class B> struct IsSerializePair<std::pair<A, B>> : std::true_type
{
};

// Type names of class types.
template <class T> struct SerializeTypeName
{
    static const char* Get() { return T::GetTypeString(); }
};
template <> struct SerializeTypeName<Vector2f>
{
    static const char* Get() { return "Vector2f"; }
};
template <> struct SerializeTypeName<Vector3f>
{
    static const char* Get() { return "Vector3f"; }
};
template <> struct SerializeTypeName<Quaternionf>
{
    static const char* Get() { return "Quaternionf"; }
};
template <> struct SerializeTypeName<Matrix4x4f>
{
    static const char* Get() { return "Matrix4x4f"; }
};

// Fewest bytes one value of the type takes in the binary form. A count read from a file is
// checked against the bytes left times this before anything is allocated; class types count
// as one byte.
template <class T> constexpr uint64_t MinimumSerializedSize()
{
    if constexpr (kIsBasicSerializeType<T>)
        return sizeof(T);
    else if constexpr (std::is_same_v<T, std::string> || SerializeArrayTraits<T>::kIsArray)
        return 4;
    else if constexpr (IsSerializePair<T>::value)
        return MinimumSerializedSize<typename T::first_type>() +
               MinimumSerializedSize<typename T::second_type>();
    else
        return 1;
}

// True for types whose values hold no object reference: the remap pass skips them.
template <class T> constexpr bool HoldsNoReferences()
{
    if constexpr (kIsBasicSerializeType<T> || std::is_same_v<T, std::string>)
        return true;
    else if constexpr (SerializeArrayTraits<T>::kIsArray)
        return HoldsNoReferences<typename SerializeArrayTraits<T>::Element>();
    else if constexpr (IsSerializePair<T>::value)
        return HoldsNoReferences<typename T::first_type>() && HoldsNoReferences<typename T::second_type>();
    else if constexpr (std::is_same_v<T, Vector2f> || std::is_same_v<T, Vector3f> ||
                       std::is_same_v<T, Quaternionf> || std::is_same_v<T, Matrix4x4f>)
        return true;
    else
        return false;
}
