#pragma once

// Deleting the many files left after "All" was answered: one file after another on a thread of
// its own, as a modal job (BackgroundWork.h) whose progress window counts the files and offers
// Cancel. The window keeps repainting meanwhile.

#include "app/jobs/CopyChecks.h"
#include "platform/Deletion.h"

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

class QWidget;

// The progress window's text: files handled of all.
QString DeleteProgressText(std::size_t done, std::size_t total);

// One file to delete and the way the user was told it goes.
struct DeleteItem
{
    std::string path;
    DeleteWay way;
};

// Deletes the files in order through deletion, which keeps what became of each. A copy that
// checks refuse at the moment its turn comes stays, refused with the reason. Returns how many,
// from the front, were handled: a cancel stops before the next file.
std::size_t DeleteFilesWithProgress(QWidget *parent, Deletion &deletion,
                                    const std::vector<DeleteItem> &items,
                                    const TCopyChecks &checks = TCopyChecks());
