#pragma once
// What the engine hands the physics kit when it makes the SDK: the memory the kit draws on and
// the stream its messages go to.
#include <cstddef>

#include "Platform/PhysicsKit/PhysicsKit.h"

// The kit's memory comes from the engine's memory manager under the physics label.
class NovodexAllocator : public Platform::PhysicsKit::AllocatorCallback
{
  public:
    void* Allocate(size_t size, int alignment) override;
    void Free(void* block) override;
};

// The kit's messages in the engine's log: errors (except code 206, which is dropped) with the
// kit's source file and line, violated assertions as assertions, prints as plain messages.
class ErrorStream : public Platform::PhysicsKit::OutputStreamCallback
{
  public:
    static constexpr int kDroppedErrorCode = 206;

    void ReportError(int code, const char* message, const char* file, int line) override;
    int ReportAssertViolation(const char* message, const char* file, int line) override;
    void Print(const char* message) override;
};
