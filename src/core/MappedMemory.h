#pragma once

// Large blocks that a pass over a million records fills or reads at once.

#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>

// Maps the whole pages within the memory (from the heap or elsewhere) in one call instead of
// a page fault a page, which a virtual machine makes dear, and the whole huge pages within on
// huge pages; where the kernel cannot, the pages come by faults as usual.
void MapPagesAtOnce(void *memory, size_t bytes);

// Zero-filled memory of at least the given size with all its pages mapped at once. A block
// of 2 MB or more lies on huge pages where the system allows: one TLB entry for 2 MB instead
// of 512, which random access over millions of items feels (the duplicate test, the sort's
// record reads).
class TMappedMemory
{
  public:
    TMappedMemory() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit TMappedMemory(size_t bytes);
    ~TMappedMemory();
    TMappedMemory(TMappedMemory &&other) noexcept;
    TMappedMemory &operator=(TMappedMemory &&other) noexcept;

    // Grows the block to at least the given size, its contents kept and the new pages mapped
    // at once (on huge pages from 2 MB); the block may move. Throws std::bad_alloc.
    void Grow(size_t bytes);

    void *Data() const { return m_data; }
    size_t Size() const { return m_mapped; }
    // The bytes all blocks of the process map now: the memory figures of the benchmarks,
    // which count the heap themselves.
    static size_t HeldBytes();

  private:
    void *m_data = nullptr;
    size_t m_mapped = 0;
};

// A zero-filled array of plain values in mapped memory.
template <typename T> class TMappedArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    TMappedArray() = default;
    explicit TMappedArray(size_t count) : m_memory(count * sizeof(T)), m_count(count) {}
    // A moved-from array is empty.
    TMappedArray(TMappedArray &&other) noexcept
        : m_memory(std::move(other.m_memory)), m_count(std::exchange(other.m_count, 0))
    {
    }
    TMappedArray &operator=(TMappedArray &&other) noexcept
    {
        m_memory = std::move(other.m_memory);
        m_count = std::exchange(other.m_count, 0);
        return *this;
    }

    // Holds count items, the first ones kept: a larger count maps more (the items may move),
    // a smaller one keeps the memory for a later larger one.
    void Resize(size_t count)
    {
        if (count * sizeof(T) > m_memory.Size())
            m_memory.Grow(count * sizeof(T));
        m_count = count;
    }

    T &operator[](size_t index) const { return Items()[index]; }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    std::span<T> Items() const { return {static_cast<T *>(m_memory.Data()), m_count}; }

  private:
    TMappedMemory m_memory;
    size_t m_count = 0;
};
