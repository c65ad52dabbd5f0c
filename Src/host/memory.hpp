// The host's memory manager and the owners built on it.
//
// Every heap allocation of the plug-in goes through QZ::MemoryManager. The
// containers and owners below route std containers and single objects there,
// so that the host can count, limit and fail requests.
// Part of the base library (QZRoot).
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace QZ {

class MemoryManager {
public:
    // A block of at least `bytes` bytes aligned for any scalar, or nullptr when
    // the request cannot be served. A request of 0 bytes gives a valid block.
    static void* Allocate(std::size_t bytes) noexcept;
    // Releases a block from Allocate; nullptr is ignored.
    static void Free(void* block) noexcept;
};

// std allocator over the host memory manager; a failed request throws
// std::bad_alloc, which the entry wrappers turn into APIERR_MEMFULL.
template <class T>
struct HostAllocator {
    using value_type = T;
    HostAllocator() noexcept = default;
    template <class U>
    HostAllocator(const HostAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* block = MemoryManager::Allocate(n * sizeof(T));
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t) noexcept { MemoryManager::Free(p); }

    template <class U>
    bool operator==(const HostAllocator<U>&) const noexcept { return true; }
};

template <class T>
using HostVector = std::vector<T, HostAllocator<T>>;
using HostString = std::basic_string<char, std::char_traits<char>, HostAllocator<char>>;

// Destroys and frees an object made by make_host.
template <class T>
struct HostDelete {
    HostDelete() noexcept = default;
    template <class U>
    HostDelete(const HostDelete<U>&) noexcept {}
    void operator()(T* p) const noexcept
    {
        if (p == nullptr) return;
        p->~T();
        MemoryManager::Free(const_cast<void*>(static_cast<const void*>(p)));
    }
};

template <class T>
using HostPtr = std::unique_ptr<T, HostDelete<T>>;

// Makes one object in host memory; nullptr when memory runs out. A constructor
// that throws leaves nothing allocated.
template <class T, class... Args>
HostPtr<T> make_host(Args&&... args)
{
    void* block = MemoryManager::Allocate(sizeof(T));
    if (block == nullptr) return HostPtr<T>();
    try {
        return HostPtr<T>(::new (block) T(std::forward<Args>(args)...));
    } catch (...) {
        MemoryManager::Free(block);
        throw;
    }
}

} // namespace QZ
