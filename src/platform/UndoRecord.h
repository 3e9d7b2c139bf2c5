#pragma once

// What the last file command did, and taking it back: a delete to the trash is restored, a
// move is moved back, a copy is removed, a rename (or prefix rename) is renamed back. Undo
// never replaces anything: when a name is taken again, or a copy has changed since it was
// made, that entry is left as it is and named with the reason, and the rest is still undone.
// No widgets: the caller keeps the record of the last command and shows the outcome.

#include "core/FileIdentity.h"
#include "FileOperation.h"
#include "Trash.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

enum class UndoKind { DeleteToTrash, Move, Copy, Rename, PrefixRename };

// An entry a command moved or renamed: where it was and where it is now.
struct MovedPath
{
    std::string from;
    std::string to;
    bool operator==(const MovedPath &) const = default;
};

struct UndoRefusal
{
    std::string path;   // the entry left as it is, where it is now
    std::string reason; // "File exists", "changed since it was copied", ...
    bool operator==(const UndoRefusal &) const = default;
};

// Every entry of the record lands in `undone` or `refused`, in the record's order.
struct UndoResult
{
    std::vector<std::string> undone; // as the command found them (for a copy: the copy removed)
    std::vector<UndoRefusal> refused;
    std::vector<std::string> appeared; // paths that exist again, for the list to follow
    std::vector<std::string> vanished; // paths that exist no more
};

struct UndoTestHooks
{
    // Moves go back as between file systems (copy, then remove), through FileOperation.
    bool forceCrossDevice = false;
};

class UndoRecord
{
  public:
    static UndoRecord ForTrash(std::vector<TrashedFile> files);
    // From what FileOperation reported: each done source is now destFolder + its name.
    static UndoRecord ForMove(const FileOpResult &result, const std::string &destFolder);
    // As ForMove, and notes each copy as it is now (type, size, modification and change
    // times in ns, inode; every entry inside a copied folder): takes as long as listing the
    // copied folders, so call it where the copy ran, not on the window's thread.
    static UndoRecord ForCopy(const FileOpResult &result, const std::string &destFolder);
    // Each pair from an old path to a new one; `prefix` for a prefix rename.
    static UndoRecord ForRename(std::vector<MovedPath> renames, bool prefix);

    UndoKind kind() const { return m_kind; }
    // Whether the command changed nothing that could be taken back.
    bool empty() const;

    void setTestHooks(UndoTestHooks hooks) { m_hooks = hooks; }

    // Takes the command back on the calling thread. Moving back across file systems copies
    // the data again, so run it off the window's thread.
    UndoResult Undo() const;

  private:
    // One entry of a copy as it was made; for a folder every entry inside it too.
    struct EntryState
    {
        std::string relativePath; // "" for the copy itself
        mode_t type = 0;
        // Of a folder only device and inode: its own times change with its contents, which
        // are compared one by one. A file edited in place with its size and time put back
        // (touch -r) still has a new change time.
        TFileIdentity identity;
        bool operator==(const EntryState &) const = default;
    };
    struct CopyMade
    {
        std::string path;
        std::vector<EntryState> entries; // sorted by relativePath; none when unreadable
    };

    explicit UndoRecord(UndoKind kind) : m_kind(kind) {}
    static std::vector<EntryState> StatesOf(const std::string &path, std::error_code &error);
    void UndoTrash(UndoResult &result) const;
    void UndoMoves(UndoResult &result) const;
    void UndoCopies(UndoResult &result) const;

    UndoKind m_kind;
    std::vector<TrashedFile> m_trashed;
    std::vector<MovedPath> m_moved; // moves and renames
    std::vector<CopyMade> m_copies;
    UndoTestHooks m_hooks;
};
