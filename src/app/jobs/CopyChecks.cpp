/*
 * Records, per copy path, the key its content check read and the files kept of its group. Refusal
 * then judges each copy again when a command acts on it, comparing IdentityOf now with the
 * recorded keys.
 */
#include "app/jobs/CopyChecks.h"

#include <QCoreApplication>
#include <algorithm>

void TCopyChecks::Add(TCheckedFile copy, std::vector<TCheckedFile> kept)
{
    // m_keptPaths is a set, so a file kept for several copies counts once in KeptCount.
    for (const TCheckedFile &file : kept)
        m_keptPaths.insert(file.Path);
    // Adding the same copy path again replaces its entry, while the kept paths of the earlier call
    // stay in m_keptPaths.
    m_copies[std::move(copy.Path)] = {copy.Key, std::move(kept)};
}

std::string TCopyChecks::KeptPath(const std::string &copyPath) const
{
    const auto found = m_copies.find(copyPath);
    return found == m_copies.end() || found->second.Kept.empty() ? std::string()
                                                                 : found->second.Kept.front().Path;
}

std::string TCopyChecks::Refusal(const std::string &path) const
{
    const auto found = m_copies.find(path);
    if (found == m_copies.end())
        return {};
    const TCopy &copy = found->second;
    // The copy is tested first: a changed copy is refused even when its kept files are intact.
    if (IdentityOf(path) != copy.Key)
        return QCoreApplication::translate("CopyChecks", "changed since the content check")
            .toStdString();
    if (copy.Kept.empty())
        return QCoreApplication::translate("CopyChecks",
                                           "no other file of its group is sure to keep its data "
                                           "(maybe the same file seen through another mount)")
            .toStdString();
    // One kept file still matching its key is enough; e.g. kept A gone and B unchanged lets the
    // copy go.
    const bool keptAsChecked = std::ranges::any_of(
        copy.Kept, [](const TCheckedFile &kept) { return IdentityOf(kept.Path) == kept.Key; });
    if (keptAsChecked)
        return {};
    // The path's exact bytes follow the translated words.
    return QCoreApplication::translate("CopyChecks",
                                       "the file kept of its group changed or went since the "
                                       "content check: ")
               .toStdString() +
           copy.Kept.front().Path;
}
