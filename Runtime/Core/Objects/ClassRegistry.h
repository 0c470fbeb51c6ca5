#pragma once
// The class registry: class IDs with their registered names, bases, factories and abstract
// flag; the derivation matrix that answers every class test with one bit read; and the
// per-class hooks that run at fixed points of start-up and shutdown, in ascending class ID.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Runtime/Core/Objects/Object.h"

struct ClassRecord
{
    const ClassRecord* base; // null for Object and when the base was not registered before
    ObjectFactory factory;   // null when the class has none
    const char* name;
    int32_t classID;
    size_t size;
    bool isAbstract;
};

typedef void (*ClassHook)();

// Any hook may be null. A second registration of the same class ID is reported; the later
// hooks win.
void RegisterClassCallbacks(int32_t classID, ClassHook registration, ClassHook initialization,
                            ClassHook postInitialization, ClassHook cleanup);
// Runs every registration hook, then builds the registered bits and the derivation matrix.
void InitializeAllClasses();
void CallClassInitializationHooks();
void CallClassPostInitializationHooks();
// Runs every clean-up hook, then frees the hook table.
void CallClassCleanupHooks();

// Declares what the registry needs of an engine class: its base, its class ID and registered
// name (from the class-ID table) and its GetClassID.
#define VANTU_OBJECT_CLASS(ClassName, BaseClassName)                                                         \
  public:                                                                                                    \
    typedef BaseClassName Super;                                                                             \
    static constexpr int32_t kClassID = ClassID_##ClassName;                                                 \
    static const char* GetClassStringStatic()                                                                \
    {                                                                                                        \
        return #ClassName;                                                                                   \
    }                                                                                                        \
    int32_t GetClassID() const override                                                                      \
    {                                                                                                        \
        return kClassID;                                                                                     \
    }                                                                                                        \
    static_assert(ClassIDTableHasBase(ClassID_##ClassName, BaseClassName::kClassID),                         \
                  "class and base must match the class-ID table");

// True for the classes the class-ID table marks abstract: their factory yields nothing.
template <class T> constexpr bool IsAbstractObjectClass()
{
    return ClassIDTableIsAbstract(T::kClassID);
}

// The factory of a concrete class: an instance of its size under the label, 16-byte aligned.
template <class T> Object* ProduceObjectOfClass(MemoryLabel label, int32_t creationMode)
{
    void* memory = MemoryAllocateNoOptions(sizeof(T), label, 16, __FILE__, __LINE__);
    if (!memory)
        return nullptr;
    return new (memory) T(label);
}

inline Object* ProduceAbstractClass(MemoryLabel, int32_t)
{
    return nullptr;
}

// The registration function of a class: registers its base first when that is missing.
template <class T> void RegisterObjectClass()
{
    if constexpr (std::is_same_v<T, Object>)
    {
        Object::RegisterClass(ClassID_Object, -1, "Object", sizeof(Object), nullptr, true);
    }
    else
    {
        typedef typename T::Super Base;
        if (!Object::LookupClassInfo(Base::kClassID))
            RegisterObjectClass<Base>();
        constexpr bool isAbstract = IsAbstractObjectClass<T>();
        ObjectFactory factory;
        if constexpr (isAbstract)
            factory = &ProduceAbstractClass;
        else
            factory = &ProduceObjectOfClass<T>;
        Object::RegisterClass(T::kClassID, Base::kClassID, T::GetClassStringStatic(), sizeof(T), factory,
                              isAbstract);
    }
}
