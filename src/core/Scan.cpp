#include "core/Scan.h"

#include "core/ParallelFor.h"
#include "core/StrLibs.h"
#include "core/Utf8Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor however its scope ends.
struct TFdCloser
{
    int Fd;
    ~TFdCloser() { ::close(Fd); }
};

// One folder of the walk: its records and subfolders once a thread has listed it.
struct TFolderNode
{
    explicit TFolderNode(std::string path) : Path(std::move(path)) {}

    std::string Path; // ends in "/"
    // The folder's device and inode, once opened: a folder met before by another path is
    // listed under that path.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> Identity;
    bool Listed = false;
    bool Unlistable = false;
    std::vector<TFileLists::TMadeRec> Recs;
    // In listing order, each with the number of records listed before it.
    std::vector<std::pair<size_t, std::unique_ptr<TFolderNode>>> Subfolders;
};

class TScanner
{
  public:
    TScanner(TFileLists &lists, const TFolderRec *rec, TScanWatch *watch)
        : m_lists(lists), m_rec(rec), m_filter(rec ? AsciiUpper(rec->ExtFilter) : std::string()),
          m_watch(watch)
    {
    }

    void Scan(const std::string &folder)
    {
        TFolderNode root(folder);
        m_root = &root;
        if (!m_rec || !m_rec->Recursive) {
            TFileLists::TRecordMaker maker(m_lists);
            TKnownVolumes volumes;
            List(root, maker, volumes);
            root.Listed = true;
            Merge(root);
            return;
        }
        // A walker a core, each with a record maker of its own, made here: a maker takes the
        // list's collation. This thread merges, waiting for the walkers most of the time.
        const unsigned walkers = WorkerCount();
        std::vector<std::unique_ptr<TFileLists::TRecordMaker>> makers;
        for (unsigned i = 0; i < walkers; ++i)
            makers.push_back(std::make_unique<TFileLists::TRecordMaker>(m_lists));
        m_queue.push_back(&root);
        RunWorkers(1 + walkers, [&](unsigned worker) {
            if (worker > 0) {
                Walk(*makers[worker - 1]);
                return;
            }
            // Walkers stop once the merge is through (or cancelled, or failed), which needs
            // no more listings.
            struct TStop
            {
                TScanner &Scanner;
                ~TStop()
                {
                    {
                        const std::lock_guard lock(Scanner.m_mutex);
                        Scanner.m_stop = true;
                    }
                    Scanner.m_queued.notify_all();
                }
            } stop{*this};
            Merge(root);
        });
    }

    std::vector<std::string> Unlisted; // folders that could not be listed, depth first
    // Files the extension filter left out, counted by every walker.
    mutable std::atomic<std::int64_t> FilteredOut = 0;

  private:
    // A walker: lists the folders handed out, handing out their subfolders in turn, the
    // first one listed on top, so folders come roughly in the order the merge needs them.
    void Walk(TFileLists::TRecordMaker &maker)
    {
        TKnownVolumes volumes;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_queued.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            TFolderNode *node = m_queue.back();
            m_queue.pop_back();
            lock.unlock();
            std::exception_ptr error;
            try {
                List(*node, maker, volumes);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            if (error && !m_error)
                m_error = error;
            node->Listed = true;
            for (auto sub = node->Subfolders.rbegin(); sub != node->Subfolders.rend(); ++sub)
                m_queue.push_back(sub->second.get());
            if (!node->Subfolders.empty())
                m_queued.notify_all();
            // Only the folder the merge waits for wakes it: waking it for every folder would
            // cost the walkers a core's share for nothing.
            if (node == m_awaited)
                m_listed.notify_one();
        }
    }

    void List(TFolderNode &node, TFileLists::TRecordMaker &maker, TKnownVolumes &volumes)
    {
        if (Stopped())
            return;
        // The root may be reached through a link; below it a link is never followed.
        const int fd = OpenFolder(AT_FDCWD, node.Path, &node == m_root);
        if (fd < 0) {
            node.Unlistable = true;
            return;
        }
        // Closed however the listing ends: making a record can throw (no memory, too many
        // names).
        const TFdCloser closer{fd};
        if (struct stat st; ::fstat(fd, &st) == 0)
            node.Identity.emplace(st.st_dev, st.st_ino);
        if (!ListOpen(fd, node, maker, volumes)) {
            node.Recs.clear();
            node.Subfolders.clear();
            node.Unlistable = true;
        }
    }

    // Lists the folder just opened into node; false when it cannot be read to its end. With a
    // folder record, folders are never records, so an entry the file system marks a folder
    // is entered without reading its status, and one that is no folder by its type and
    // whose extension is not wanted is left unread. The status is read in batches, the
    // entries kept in their order.
    bool ListOpen(int fd, TFolderNode &node, TFileLists::TRecordMaker &maker,
                  TKnownVolumes &volumes)
    {
        TDirNames names(fd, TDirNames::TFrom::Position);
        TEntryReader reader(fd, ThreadPacker(), volumes);
        TBatchEntryReader &batch = ThreadBatchReader();
        batch.Clear();
        TDirEntry entry;
        unsigned char type = DT_UNKNOWN;
        const auto keepQueued = [&] {
            while (batch.Next(reader, entry, type))
                Keep(node, maker, entry, type != DT_UNKNOWN);
        };
        size_t done = 0;
        while (const dirent *found = names.Next()) {
            // A folder of a million entries must not hold up a cancel for long.
            if (++done % 4096 == 0 && Stopped())
                return true;
            if (m_rec && found->d_type == DT_DIR) {
                if (!m_rec->Recursive)
                    continue;
                batch.AddFolder(*found);
            } else {
                if (m_rec && found->d_type != DT_UNKNOWN && !PassesFilter(found->d_name)) {
                    ++FilteredOut;
                    continue;
                }
                batch.Add(*found);
            }
            if (batch.Full())
                keepQueued();
        }
        keepQueued();
        return !names.Failed();
    }

    // Keeps an entry whose status is read; a type not known when listed leaves the filter to
    // be asked now.
    void Keep(TFolderNode &node, TFileLists::TRecordMaker &maker, TDirEntry &entry,
              bool typeKnown) const
    {
        if (!m_rec)
            node.Recs.push_back(maker.Make(std::move(entry)));
        else if (entry.Attr & faDirectory) {
            if (m_rec->Recursive && !(entry.Attr & faSymLink))
                AddSubfolder(node, entry.Name);
        } else if (typeKnown || PassesFilter(entry.Name))
            node.Recs.push_back(maker.Make(std::move(entry)));
        else
            ++FilteredOut;
    }

    static void AddSubfolder(TFolderNode &node, std::string_view name)
    {
        node.Subfolders.emplace_back(
            node.Recs.size(), std::make_unique<TFolderNode>(node.Path + std::string(name) + "/"));
    }

    // Hands the records to the list in depth-first order, each folder as soon as it and all
    // before it are listed, freeing what is merged.
    void Merge(TFolderNode &root)
    {
        struct TStep
        {
            TFolderNode *Node;
            size_t NextSub = 0;
            size_t NextRec = 0;
            const std::string *Folder = nullptr; // the path its records are listed under
        };
        std::vector<TStep> path = {{&root}};
        WaitListed(root);
        while (!path.empty() && !Stopped()) {
            TStep &step = path.back();
            TFolderNode &node = *step.Node;
            // Asked in depth-first order, so the path met first is the same on every run.
            if (!step.Folder)
                step.Folder = node.Identity ? &m_lists.FolderMetAs(node.Path, node.Identity->first,
                                                                   node.Identity->second)
                                            : &node.Path;
            const size_t end = step.NextSub < node.Subfolders.size()
                                   ? node.Subfolders[step.NextSub].first
                                   : node.Recs.size();
            m_lists.AddRecords(*step.Folder,
                               std::span(node.Recs).subspan(step.NextRec, end - step.NextRec));
            step.NextRec = end;
            if (step.NextSub < node.Subfolders.size()) {
                TFolderNode &sub = *node.Subfolders[step.NextSub++].second;
                WaitListed(sub);
                path.push_back({&sub});
                continue;
            }
            node.Recs.clear();
            if (node.Unlistable)
                Unlisted.push_back(node.Path);
            if (m_watch)
                m_watch->Listed(m_lists.Count());
            path.pop_back();
            // The finished subfolder's node goes, with whatever it still holds.
            if (!path.empty())
                path.back().Node->Subfolders[path.back().NextSub - 1].second.reset();
        }
    }

    // Passes on what failed on a walker (no memory, too many names).
    void WaitListed(TFolderNode &node)
    {
        std::unique_lock lock(m_mutex);
        m_awaited = &node;
        m_listed.wait(lock, [&] { return node.Listed; });
        m_awaited = nullptr;
        if (m_error)
            std::rethrow_exception(m_error);
    }

    bool Stopped() const { return m_watch && m_watch->Stopped(); }

    bool PassesFilter(std::string_view name) const
    {
        if (m_filter.empty())
            return true;
        const std::string_view ext = ExtOf(name);
        return !ext.empty() && ContainsAtCharBoundary(m_filter, AsciiUpper(ext));
    }

    static TLocalTimePacker &ThreadPacker()
    {
        thread_local TLocalTimePacker packer;
        return packer;
    }

    static TBatchEntryReader &ThreadBatchReader()
    {
        thread_local TBatchEntryReader reader;
        return reader;
    }

    TFileLists &m_lists;
    const TFolderRec *m_rec;
    const std::string m_filter;
    TScanWatch *m_watch;
    const TFolderNode *m_root = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_queued;       // a folder to list, or the stop
    std::condition_variable m_listed;       // the awaited folder listed
    const TFolderNode *m_awaited = nullptr; // the folder the merge waits for
    std::vector<TFolderNode *> m_queue;
    bool m_stop = false;
    std::exception_ptr m_error;
};

} // namespace

std::vector<std::string> ScanFolder(TFileLists &lists, const TFolderRec *rec,
                                    const std::string &folder, TScanWatch *watch)
{
    if (folder.empty())
        return {};
    // Full paths are Folder + Name: a folder without its "/" would name other files.
    TScanner scanner(lists, rec, watch);
    scanner.Scan(folder.back() == '/' ? folder : folder + "/");
    if (watch)
        watch->FilteredOut(scanner.FilteredOut);
    return std::move(scanner.Unlisted);
}

std::vector<std::string> EntryFolders(const TFolderRec &rec)
{
    std::vector<std::string> folders;
    const std::string &paths = rec.Path;
    for (size_t start = 0; start <= paths.size();) {
        const size_t comma = std::min(paths.find(',', start), paths.size());
        if (comma > start)
            folders.push_back(paths.substr(start, comma - start));
        start = comma + 1;
    }
    return folders;
}

std::vector<std::string> ScanFolderEntry(TFileLists &lists, const TFolderRec &rec,
                                         TScanWatch *watch)
{
    std::vector<std::string> unlisted;
    lists.RoundSize = rec.RoundSize;
    for (const std::string &path : EntryFolders(rec)) {
        for (std::string &folder : ScanFolder(lists, &rec, path, watch))
            unlisted.push_back(std::move(folder));
    }
    return unlisted;
}

bool ScanEntry(TFileLists &lists, const std::string &path)
{
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    if (name.empty()) {
        errno = EISDIR;
        return false;
    }
    const int fd = OpenFolder(AT_FDCWD, folder.empty() ? "." : folder);
    if (fd < 0)
        return false;
    const TFdCloser closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    TLocalTimePacker packer;
    TKnownVolumes volumes;
    TEntryReader reader(fd, packer, volumes);
    TDirEntry entry;
    if (!reader.Read(name.c_str(), DT_UNKNOWN, entry))
        return false;
    lists.AddFile(std::move(entry), lists.FolderMetAs(folder, st.st_dev, st.st_ino));
    return true;
}
