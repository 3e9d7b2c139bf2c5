#pragma once

// The duplicate test of the file list: the set of records by folder and name.

#include "core/MappedMemory.h"

#include <cstddef>
#include <cstdint>

struct TFileRec;

// Open addressing with linear probing over record pointers, with a 32-bit hash tag per slot
// so that a probe rarely touches a record other than its match, and no allocation per record
// (a node-based set costs the scan of a large tree a quarter of its time). At most 70% of
// the slots are used: about 20 bytes a record.
class TRecordIndex
{
  public:
    // Adds rec unless a record of the same folder (the same shared text) and the same name
    // is there; false then. Constant time on average.
    bool Insert(TFileRec *rec);
    // Removes this very record; false when it is not indexed. Constant time on average,
    // linear when the record's name was changed since it was indexed.
    bool Erase(const TFileRec *rec);
    void Clear();

  private:
    static std::uint64_t HashOf(const TFileRec *rec);
    size_t Mask() const { return m_recs.size() - 1; }
    void Grow();
    void RemoveAt(size_t slot);

    // In mapped memory: a scan grows them a dozen times, and their slots are met at random.
    TMappedArray<TFileRec *> m_recs;    // null: free; the size is a power of two
    TMappedArray<std::uint32_t> m_tags; // low bits of the hash; their low bits the home slot
    size_t m_count = 0;
};
