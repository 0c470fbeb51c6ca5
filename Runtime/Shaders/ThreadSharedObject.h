#pragma once
// A reference-counted object that several owners share: the count starts at 1 with the creator,
// and releasing the last reference destroys it. The count is atomic so that owners on the
// render thread may hold one too.
#include <atomic>
#include <cstdint>

class ThreadSharedObject
{
  public:
    ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) : m_RefCount(1) {}
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;
    virtual ~ThreadSharedObject() = default;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

  private:
    std::atomic<int32_t> m_RefCount{1};
};
