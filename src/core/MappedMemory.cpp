#include "core/MappedMemory.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr size_t hugePageSize = size_t(2) << 20;

std::atomic<size_t> g_heldBytes = 0;

} // namespace

void MapPagesAtOnce(void *memory, size_t bytes)
{
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    // The whole huge pages within go on huge pages: a virtual machine pays for the first
    // touch of every page, populated or not.
    const std::uintptr_t firstHuge = (start + hugePageSize - 1) & ~(hugePageSize - 1);
    const std::uintptr_t endHuge = (start + bytes) & ~(hugePageSize - 1);
    if (endHuge > firstHuge)
        ::madvise(reinterpret_cast<void *>(firstHuge), endHuge - firstHuge, MADV_HUGEPAGE);
    const auto pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (start + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (start + bytes) & ~(pageSize - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
}

namespace {

size_t MappedLength(size_t bytes)
{
    return bytes >= hugePageSize ? (bytes + hugePageSize - 1) & ~(hugePageSize - 1) : bytes;
}

} // namespace

TMappedMemory::TMappedMemory(size_t bytes)
{
    if (bytes == 0)
        return;
    // A huge page needs a 2 MB boundary: map more and give back the ends.
    const bool huge = bytes >= hugePageSize;
    const size_t length = MappedLength(bytes);
    const size_t mapped = huge ? length + hugePageSize : length;
    void *start =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        throw std::bad_alloc();
    auto *first = static_cast<char *>(start);
    if (huge) {
        const auto address = reinterpret_cast<std::uintptr_t>(first);
        const size_t head = ((address + hugePageSize - 1) & ~(hugePageSize - 1)) - address;
        if (head)
            ::munmap(first, head);
        const size_t tail = mapped - head - length;
        if (tail)
            ::munmap(first + head + length, tail);
        first += head;
        ::madvise(first, length, MADV_HUGEPAGE);
    }
    ::madvise(first, length, MADV_POPULATE_WRITE);
    m_data = first;
    m_mapped = length;
    g_heldBytes += length;
}

void TMappedMemory::Grow(size_t bytes)
{
    if (bytes <= m_mapped)
        return;
    if (!m_data) {
        *this = TMappedMemory(bytes);
        return;
    }
    // The pages move with the block, so a block grown step by step is mapped once. A recent
    // kernel puts a block of 2 MB and more on a 2 MB boundary, where its huge pages stay
    // whole; elsewhere they are split, and the block is only slower.
    const size_t length = MappedLength(bytes);
    void *moved = ::mremap(m_data, m_mapped, length, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        throw std::bad_alloc();
    auto *first = static_cast<char *>(moved);
    // The whole block alike: parts of different settings would be separate mappings, which
    // the next growth could not move as one.
    if (length >= hugePageSize)
        ::madvise(first, length, MADV_HUGEPAGE);
    // The old block's last page is mapped already, though its end may lie within it.
    MapPagesAtOnce(first + m_mapped, length - m_mapped);
    g_heldBytes += length - m_mapped;
    m_data = first;
    m_mapped = length;
}

TMappedMemory::~TMappedMemory()
{
    if (m_data) {
        ::munmap(m_data, m_mapped);
        g_heldBytes -= m_mapped;
    }
}

size_t TMappedMemory::HeldBytes()
{
    return g_heldBytes;
}

TMappedMemory::TMappedMemory(TMappedMemory &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_mapped(std::exchange(other.m_mapped, 0))
{
}

TMappedMemory &TMappedMemory::operator=(TMappedMemory &&other) noexcept
{
    if (this != &other) {
        TMappedMemory old(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}
