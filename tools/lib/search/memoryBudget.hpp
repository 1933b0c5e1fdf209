// The memory a search may take: a ceiling its large tables are charged against, the default
// ceiling, and the sizes a person writes for it.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Charges allocations against a ceiling. Going past it throws std::bad_alloc, as the system does
// when memory runs out, so that a search meets both the same way. The generator's threads share
// one.
class memoryBudget {
public:
    explicit memoryBudget(std::size_t ceiling) : ceiling(ceiling) {}
    memoryBudget(const memoryBudget&) = delete;
    memoryBudget& operator=(const memoryBudget&) = delete;

    void take(std::size_t bytes) {
        std::size_t now = held.load(std::memory_order_relaxed);
        do {
            if (bytes > ceiling - now)
                throw std::bad_alloc();
        } while (!held.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
        std::size_t top = highest.load(std::memory_order_relaxed);
        while (now + bytes > top &&
               !highest.compare_exchange_weak(top, now + bytes, std::memory_order_relaxed)) {
        }
    }
    void give(std::size_t bytes) { held.fetch_sub(bytes, std::memory_order_relaxed); }
    bool affords(std::size_t bytes) const {
        return bytes <= ceiling - held.load(std::memory_order_relaxed);
    }
    std::size_t peak() const { return highest.load(std::memory_order_relaxed); }
    std::size_t limit() const { return ceiling; }

private:
    std::size_t ceiling;
    std::atomic<std::size_t> held{0};
    std::atomic<std::size_t> highest{0};
};

template <class T> class budgetAllocator {
public:
    using value_type = T;
    explicit budgetAllocator(memoryBudget& budget) : budget(&budget) {}
    template <class U> budgetAllocator(const budgetAllocator<U>& other) : budget(other.budget) {}

    // Through the operator new that returns null when memory runs out, where some replacements
    // of the throwing one end the process: the search meets std::bad_alloc either way.
    T* allocate(std::size_t n) {
        budget->take(n * sizeof(T));
        void* p = ::operator new(n * sizeof(T), std::nothrow);
        if (p == nullptr) {
            budget->give(n * sizeof(T));
            throw std::bad_alloc();
        }
        return static_cast<T*>(p);
    }
    // Out of line: inlined into std::vector, GCC 12 takes the size it is given for a use of the
    // freed storage (-Wuse-after-free).
    __attribute__((noinline)) void deallocate(T* p, std::size_t n) {
        budget->give(n * sizeof(T));
        ::operator delete(p);
    }
    bool operator==(const budgetAllocator& other) const { return budget == other.budget; }
    bool operator!=(const budgetAllocator& other) const { return budget != other.budget; }

    memoryBudget* budget;
};

template <class T> using budgetVector = std::vector<T, budgetAllocator<T>>;

// A quarter of the machine's physical memory, never above the process's address-space limit.
std::size_t defaultMemoryCeiling();
// `asked` (0: the default), or what the address-space limit leaves beside what the process maps
// already, when that is less.
std::size_t memoryCeiling(std::size_t asked);

// "1048576", "512K", "64M", "2G" (powers of 1024); false for anything else or for 0.
bool parseMemorySize(const std::string& text, std::size_t& bytes);
// Bytes as a limit is likely given: "512 MB", "64 KB" (powers of 1024, rounded down).
std::string memoryText(std::size_t bytes);
