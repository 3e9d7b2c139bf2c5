#pragma once

// The plain pairwise rules of the marks and of the name order, every record against every
// other: slow, and plainly right, for checking the fast ones on random records.

#include "core/Collation.h"
#include "core/FileClass.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Name stems that are twins in every way the marks know: letter case, blanks (an ideographic
// one too), accents, and names of Japanese letters.
inline const std::vector<std::string> &TwinNameStems()
{
    static const std::vector<std::string> stems = {"clip",
                                                   "Clip",
                                                   "CLIP",
                                                   "clip 1",
                                                   "Clip1",
                                                   "clip  1",
                                                   "clip\xE3\x80\x80"
                                                   "1",
                                                   " clip1",
                                                   "movie",
                                                   "Movie",
                                                   "mo vie",
                                                   "m ovie",
                                                   "movie 2",
                                                   "\xC3\xA9t\xC3\xA9",
                                                   "\xC3\x89T\xC3\x89",
                                                   "et e",
                                                   "\xE3\x81\x82 \xE3\x81\x84",
                                                   "\xE3\x81\x82\xE3\x81\x84",
                                                   "a"};
    return stems;
}

inline const std::vector<std::string> &TwinNameExtensions()
{
    static const std::vector<std::string> exts = {".avi", ".AVI", ".mp4", ""};
    return exts;
}

// The marks by the plain pairwise rules, every record against every other.
inline std::vector<std::uint16_t> PairwiseMarks(const TFileLists &lists,
                                                const std::string &partName)
{
    const TCollator collator;
    auto stripped = [](std::string name) {
        for (size_t pos; (pos = name.find("\xE3\x80\x80")) != std::string::npos;)
            name.erase(pos, 3);
        std::erase(name, ' ');
        return name;
    };
    // Few distinct names: each record gets the number of its name and of its blankless
    // name, and the comparisons are made once per pair of distinct texts.
    std::vector<std::string> texts;
    auto textId = [&](const std::string &text) {
        const auto found = std::find(texts.begin(), texts.end(), text);
        if (found != texts.end())
            return size_t(found - texts.begin());
        texts.push_back(text);
        return texts.size() - 1;
    };
    std::vector<size_t> nameIds, strippedIds;
    for (int n = 0; n < lists.Count(); ++n) {
        nameIds.push_back(textId(lists.GetRec(n)->Name));
        strippedIds.push_back(textId(stripped(lists.GetRec(n)->Name)));
    }
    std::vector<std::vector<bool>> equalTexts(texts.size(), std::vector<bool>(texts.size()));
    for (size_t a = 0; a < texts.size(); ++a) {
        for (size_t b = 0; b < texts.size(); ++b)
            equalTexts[a][b] = collator.Compare(texts[a], texts[b]) == 0;
    }
    const std::int64_t round = std::max(lists.RoundSize, 1);
    std::vector<std::uint16_t> marks(size_t(lists.Count()), 0);
    for (int n = 0; n < lists.Count(); ++n) {
        const TFileRec &a = *lists.GetRec(n);
        std::uint16_t m = 0;
        if (!(a.Attr & (faDirectory | faNeverTwin))) {
            for (int i = 0; i < lists.Count(); ++i) {
                const TFileRec &b = *lists.GetRec(i);
                if (i == n || (b.Attr & faNeverTwin))
                    continue;
                if (equalTexts[nameIds[size_t(n)]][nameIds[size_t(i)]])
                    m |= mkSameName;
                else if (equalTexts[strippedIds[size_t(n)]][strippedIds[size_t(i)]])
                    m |= mkSpaceName;
                if (std::abs(std::int64_t(a.Time) - std::int64_t(b.Time)) < 2)
                    m |= mkSameDate;
                const std::int64_t d = std::abs(a.Size - b.Size);
                if (d == 0)
                    m |= mkSameSize;
                else if (d / round == 0)
                    m |= mkNearSize;
            }
        }
        if (!partName.empty() && !(a.Attr & faNeverTwin) &&
            a.Name.find(partName) != std::string::npos)
            m |= mkPartName;
        marks[size_t(n)] = m;
    }
    return marks;
}

// The first index at which two neighbours of a list sorted by skName are out of the order the
// pairwise comparisons give (folders first, then name, then folder in the collation, then
// the bytes of name and folder), or -1 when every neighbour is in order.
inline int FirstOutOfNameOrder(const TFileLists &lists)
{
    const TCollator collator;
    for (int i = 1; i < lists.Count(); ++i) {
        const TFileRec &a = *lists.GetRec(i - 1);
        const TFileRec &b = *lists.GetRec(i);
        const bool aFile = !(a.Attr & faDirectory), bFile = !(b.Attr & faDirectory);
        int order = int(aFile) - int(bFile);
        if (order == 0)
            order = collator.Compare(a.Name, b.Name);
        if (order == 0)
            order = collator.Compare(*a.Folder, *b.Folder);
        if (order == 0)
            order = a.Name.compare(b.Name);
        if (order == 0)
            order = a.Folder->compare(*b.Folder);
        if (order > 0)
            return i;
    }
    return -1;
}
