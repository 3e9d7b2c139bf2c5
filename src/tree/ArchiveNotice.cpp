/*
 * Turns one TExtractResult into the user's notice, built as up to three paragraphs joined by an
 * empty line. The first says how reading ended and is absent when everything was read. The second
 * lists the members left out, each with its reason. The third lists the numbered names. A stopped
 * extraction returns "" before any list is built, and a whole extraction yields no paragraph, so
 * it gives "" too. NameList keeps each list short.
 */
#include "ArchiveNotice.h"

#include "platform/PathParts.h"
#include "platform/Text.h"

#include <QStringList>
#include <vector>

namespace {

// "a.mp4 (encrypted), b.mp4 (damaged)": the first TArchiveNotice::kNamesShown, then how many
// more there are.
template <typename Item, typename Describe>
QString NameList(const std::vector<Item> &items, Describe describe)
{
    QStringList shown;
    for (const Item &item : items) {
        // The check comes before the append, so at most kNamesShown names are joined: 13 items
        // give 10 names and "and 3 more".
        if (shown.size() == TArchiveNotice::kNamesShown)
            break;
        shown << describe(item);
    }
    const QString list = shown.join(QStringLiteral(", "));
    // When every item fit, no count is added.
    if (items.size() == size_t(shown.size()))
        return list;
    return TArchiveNotice::tr("%1 and %2 more").arg(list).arg(items.size() - size_t(shown.size()));
}

} // namespace

QString TArchiveNotice::Text(const std::string &path, const TExtractResult &result)
{
    const QString archive = ToDisplay(path);
    // The full path opens the ending paragraph; member sentences use only the archive's base name.
    const QString name = ToDisplay(PathParts::BaseName(path));
    QStringList paragraphs;
    switch (result.Ending) {
    case TExtractResult::AllRead:
        break;
    // Returns at once, so left-out and renamed members of a stopped extraction are never
    // mentioned; its files were removed anyway.
    case TExtractResult::Stopped:
        return {};
    case TExtractResult::NotOpened:
        paragraphs << tr("The archive\n%1\ncould not be opened.").arg(archive);
        break;
    case TExtractResult::ReaderFailed:
        paragraphs << tr("The archive\n%1\ncould not be read: %2.")
                          .arg(archive, ToDisplay(result.CutShort));
        break;
    case TExtractResult::NoArchive:
        paragraphs
            << tr("The file\n%1\nis not an archive of a format that can be read.").arg(archive);
        break;
    case TExtractResult::OutOfRoom:
    case TExtractResult::RestDamaged:
    case TExtractResult::RestEncrypted:
        // Only OutOfRoom takes its reason from CutShort, which carries the limit or free-space
        // figures; the two other endings have fixed wording.
        paragraphs << tr("Only part of the archive\n%1\nwas extracted: %2.")
                          .arg(archive, result.Ending == TExtractResult::OutOfRoom
                                            ? ToDisplay(result.CutShort)
                                        : result.Ending == TExtractResult::RestDamaged
                                            ? tr("the rest of it is damaged")
                                            : tr("the rest of its member list is encrypted"));
        break;
    }
    if (!result.LeftOut.empty()) {
        const QString names = NameList(result.LeftOut, [](const TMemberLeftOut &member) {
            // Any reason not tested here, NotWritten, falls through to "could not be written".
            const QString why = member.Why == TMemberLeftOut::Encrypted      ? tr("encrypted")
                                : member.Why == TMemberLeftOut::Damaged      ? tr("damaged")
                                : member.Why == TMemberLeftOut::OverTheLimit ? tr("over the limit")
                                : member.Why == TMemberLeftOut::NotReached
                                    ? tr("not reached")
                                    : tr("could not be written");
            // An empty name stands for a member whose header could not be read.
            return (member.Name.empty() ? tr("a member whose name cannot be read")
                                        : ToDisplay(member.Name)) +
                   " (" + why + ")";
        });
        // Singular and plural are separate strings, so each can be translated whole.
        paragraphs << (result.LeftOut.size() == 1
                           ? tr("1 member of %1 was not extracted: %2.").arg(name, names)
                           : tr("%1 members of %2 were not extracted: %3.")
                                 .arg(QString::number(result.LeftOut.size()), name, names));
    }
    if (!result.Renamed.empty()) {
        const QString names =
            NameList(result.Renamed, [](const std::string &renamed) { return ToDisplay(renamed); });
        paragraphs << (result.Renamed.size() == 1
                           ? tr("1 member of %1 has the name of an earlier one and shows as %2.")
                                 .arg(name, names)
                           : tr("%1 members of %2 have the name of an earlier one and show under "
                                "new names: %3.")
                                 .arg(QString::number(result.Renamed.size()), name, names));
    }
    // AllRead with both lists empty joins nothing and gives "".
    return paragraphs.join(QStringLiteral("\n\n"));
}
