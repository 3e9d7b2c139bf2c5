#pragma once

// What the user is told after an archive was extracted, when its folder does not show every
// member under the member's own name: members left out and why, members shown under a
// numbered name, and why reading stopped before the end of the archive.

#include "Archive.h"

#include <QCoreApplication>
#include <QString>
#include <string>

class TArchiveNotice
{
    Q_DECLARE_TR_FUNCTIONS(TArchiveNotice)

  public:
    // Names listed in one sentence at most; more are only counted ("and 3 more").
    static constexpr int kNamesShown = 10;

    // The notice on the extraction of the archive at path, its paragraphs separated by an
    // empty line; "" when the result holds nothing to tell (every member extracted under its
    // own name, or the extraction stopped by the user).
    static QString Text(const std::string &path, const TExtractResult &result);
};
