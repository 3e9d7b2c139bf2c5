/*
 * Deletes each path by the chosen way and files it under deleted or failed, keeping trash records
 * for undo.
 */
#include "Deletion.h"

#include "FileNames.h"

std::error_code Deletion::Delete(const std::string &path, DeleteWay way)
{
    std::error_code error;
    if (way == DeleteWay::ToTrash) {
        Trash::Outcome outcome = m_trash.MoveToTrash(path);
        error = outcome.error;
        // Only a successful move to the trash keeps its record, so trashed() lists just what can
        // be taken back.
        if (!error)
            m_trashed.push_back(std::move(outcome.file));
    } else {
        error = FileNames::DeleteFile(path);
    }
    if (error)
        m_failures.push_back({path, error.message()});
    else
        m_deleted.push_back(path);
    return error;
}

void Deletion::Refuse(const std::string &path, const std::string &reason)
{
    m_failures.push_back({path, reason});
}
