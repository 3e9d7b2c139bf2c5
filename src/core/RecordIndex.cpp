/*
 * Keeps a set of record pointers in one open-addressed table, keyed by the folder pointer and the
 * name, with a parallel tag array that holds a 32-bit hash per slot. Insert probes from the home
 * slot, which is the tag's low bits. Grow doubles the table and re-places entries by their stored
 * tags, so it never reads a record. Erase finds a record by its pointer. RemoveAt shifts later
 * entries back so every probe run stays unbroken.
 */
#include "core/RecordIndex.h"

#include "core/FileRec.h"

#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>

std::uint64_t TRecordIndex::HashOf(const TFileRec *rec)
{
    // The folder enters by its address, not its text, so two equal folder strings held in
    // different objects hash apart.
    const std::uint64_t name = std::hash<std::string_view>()(rec->Name);
    const auto folder = std::uint64_t(reinterpret_cast<std::uintptr_t>(rec->Folder));
    // The tag is the low 32 bits of this result, which are bits 16 to 47 of the product.
    return (name ^ (folder * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull >> 16;
}

bool TRecordIndex::Insert(TFileRec *rec)
{
    // Grows before this insert would fill more than 70% of the slots, so a free slot always ends
    // the probe. With 1024 slots and 716 records, 717 * 10 = 7170 > 7168, so the table doubles
    // first. An empty table (size 0) always grows to 1024 here.
    if ((m_count + 1) * 10 > m_recs.size() * 7)
        Grow();
    const auto tag = std::uint32_t(HashOf(rec));
    size_t slot = tag & Mask();
    for (; m_recs[slot]; slot = (slot + 1) & Mask()) {
        const TFileRec *held = m_recs[slot];
        // The tag is compared first, so a record is read only when its tag matches.
        if (m_tags[slot] == tag && held->Folder == rec->Folder && held->Name == rec->Name)
            return false;
    }
    m_recs[slot] = rec;
    m_tags[slot] = tag;
    ++m_count;
    return true;
}

bool TRecordIndex::Erase(const TFileRec *rec)
{
    // This also keeps an empty table from being probed, where Mask() would wrap to SIZE_MAX.
    if (m_count == 0)
        return false;
    // The probe starts at the home slot of the record's current folder and name, and matches by
    // pointer only.
    for (size_t slot = std::uint32_t(HashOf(rec)) & Mask(); m_recs[slot];
         slot = (slot + 1) & Mask()) {
        if (m_recs[slot] == rec) {
            RemoveAt(slot);
            return true;
        }
    }
    // Indexed under a name it no longer has.
    for (size_t slot = 0; slot < m_recs.size(); ++slot) {
        if (m_recs[slot] == rec) {
            RemoveAt(slot);
            return true;
        }
    }
    return false;
}

void TRecordIndex::Clear()
{
    m_recs = {};
    m_tags = {};
    m_count = 0;
}

void TRecordIndex::Grow()
{
    const size_t size = m_recs.empty() ? 1024 : m_recs.size() * 2;
    // A slot index must fit in the tag's low bits, because Grow and RemoveAt find a home slot from
    // the tag alone.
    if (size > (size_t(1) << 32))
        throw std::length_error("too many records");
    TMappedArray<TFileRec *> recs(size);
    TMappedArray<std::uint32_t> tags(size);
    for (size_t old = 0; old < m_recs.size(); ++old) {
        if (!m_recs[old])
            continue;
        // The stored tag gives the new home slot, so no record is touched while rehashing.
        size_t slot = m_tags[old] & (size - 1);
        while (recs[slot])
            slot = (slot + 1) & (size - 1);
        recs[slot] = m_recs[old];
        tags[slot] = m_tags[old];
    }
    m_recs = std::move(recs);
    m_tags = std::move(tags);
}

void TRecordIndex::RemoveAt(size_t slot)
{
    // Moves later members of the probe run back into the gap, so that no lookup stops early.
    size_t gap = slot;
    for (size_t next = (gap + 1) & Mask(); m_recs[next]; next = (next + 1) & Mask()) {
        const size_t home = m_tags[next] & Mask();
        // Moves the entry when the gap lies on its path from its home slot. With 8 slots and the
        // gap at 2, an entry at 4 whose home is 1 moves (3 >= 2). One whose home is 3 stays (1 <
        // 2), because at slot 2 it would sit before its home.
        if (((next - home) & Mask()) >= ((next - gap) & Mask())) {
            m_recs[gap] = m_recs[next];
            m_tags[gap] = m_tags[next];
            gap = next;
        }
    }
    // Only the pointer is cleared; a null pointer marks a slot free whatever tag it keeps.
    m_recs[gap] = nullptr;
    --m_count;
}
