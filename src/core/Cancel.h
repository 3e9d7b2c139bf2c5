#pragma once

// The cancel of a long computation over the records: a request's flag, looked at every few
// thousand items by the loops and sorts that take long on millions of records. The loop that
// sees it set throws TCancelled up to the function that began the computation, which drops
// what it made, leaves its inputs as they were and tells its caller it was cancelled.

#include <atomic>
#include <cstddef>
#include <exception>

class TCancelled : public std::exception
{
  public:
    const char *what() const noexcept override { return "cancelled"; }
};

class TCancel
{
  public:
    // Never set: a computation nobody cancels.
    TCancel() = default;
    explicit TCancel(const std::atomic<bool> &flag) : m_flag(&flag) {}

    bool IsSet() const { return m_flag && m_flag->load(std::memory_order_relaxed); }
    void ThrowIfSet() const
    {
        if (IsSet())
            throw TCancelled();
    }
    // For the item at index i of a loop: looks at the flag every itemsBetweenLooks items, so
    // that a loop over millions of records ends within milliseconds and costs nothing more.
    void Poll(size_t i) const
    {
        if (i % itemsBetweenLooks == 0)
            ThrowIfSet();
    }
    static constexpr size_t itemsBetweenLooks = 4096;

  private:
    const std::atomic<bool> *m_flag = nullptr;
};
