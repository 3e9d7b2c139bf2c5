#pragma once

// Copying and moving files and folders into a destination folder, on a thread of its own.
//
// Within one file system an entry is renamed; across file systems it is copied and the source
// is removed only after its copy is complete, flushed, closed and of the right size, and only
// when the source did not change meanwhile (else the source stays, the copy goes and the file
// is reported as failed: "The file changed while it was being moved."). A copy is
// written under a temporary name in the destination and renamed into place, so a replaced file
// stays whole until its replacement is, and a cancelled or failed copy leaves no partial file.
// Modification times and permissions are kept; links are copied as links.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

class QThread;
struct stat;

enum class FileOpKind { Copy, Move };

// The answer when the destination already holds a file of the same name; the question's
// buttons come in this order.
enum class ConflictChoice { Replace, Skip, ReplaceAll, SkipAll, Cancel };

// The answer when an entry cannot be copied or moved; the buttons come in this order.
enum class ErrorChoice { Skip, Cancel };

struct FileOpProgress
{
    std::string currentPath; // the source being worked on
    std::int64_t filesDone = 0;
    std::int64_t filesTotal = 0;
    std::int64_t bytesDone = 0;
    std::int64_t bytesTotal = 0;
};

// What became of each source path; every source lands in exactly one list, in the given order.
// A folder counts as done only when all of its contents are.
struct FileOpResult
{
    std::string refusal; // why nothing was done when the operation was refused as a whole
    std::vector<std::string> done;
    std::vector<std::string> skipped;   // left alone after a conflict answered Skip
    std::vector<std::string> failed;    // an error, answered Skip
    std::vector<std::string> cancelled; // cancelled while or before working on it
    // Left alone because the source check said why, with that reason.
    std::vector<std::pair<std::string, std::string>> refused;
};

// Faults that real disks give rarely, for tests.
struct FileOpTestHooks
{
    // Renames between folders fail with EXDEV, as they do between file systems.
    bool forceCrossDevice = false;
    // Files are copied in chunks of this many bytes instead of kChunkBytes.
    std::optional<std::int64_t> chunkBytes;
    // Called after each chunk of a file is copied with the bytes of that file copied so far;
    // a non-zero errno returned fails the copy with that error.
    std::function<int(std::int64_t bytesCopied)> afterChunk;
};

class FileOperation : public QObject
{
    Q_OBJECT

  public:
    // Both are called on the thread that runs the operation and may block it.
    using ConflictResolver = std::function<ConflictChoice(const std::string &target)>;
    using ErrorResolver =
        std::function<ErrorChoice(const std::string &path, const std::string &reason)>;
    // Asked of each source at the moment its turn comes: why it must stay where it is (it is
    // then left alone), or empty. A move of copies confirms here that each is still a copy.
    using SourceCheck = std::function<std::string(const std::string &source)>;

    static constexpr std::int64_t kChunkBytes = std::int64_t(8) << 20;

    // sources: files, folders (with their contents) and links; destFolder ends with "/".
    // An empty destFolder (the top node of the tree, which is no folder) does nothing.
    FileOperation(FileOpKind kind, std::vector<std::string> sources, std::string destFolder,
                  QObject *parent = nullptr);
    ~FileOperation() override;

    // Without resolvers a conflict is skipped and an error skips the entry.
    void setConflictResolver(ConflictResolver resolver);
    void setErrorResolver(ErrorResolver resolver);
    void setSourceCheck(SourceCheck check);
    void setTestHooks(FileOpTestHooks hooks);

    FileOpKind kind() const { return m_kind; }

    // Why the operation cannot run at all (a folder into itself, a destination that is no
    // folder); empty when it can.
    std::string refusal() const;

    // Does the whole operation on the calling thread.
    FileOpResult run();
    // Does it on a thread of its own; finished() follows in this object's thread.
    void start();
    // Waits until the thread of start() has ended; at once when there is none.
    void wait();
    // Complete once finished() came or wait() returned; safe from any thread.
    FileOpResult result() const;
    // The latest state of the work; safe from any thread. A window reads it on a timer of its
    // own, so the number of files sets no pace for its event loop.
    FileOpProgress progressNow() const;

    // Stops at the next file or chunk; safe from any thread.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

  signals:
    // Every change of progressNow(), on the thread that runs the operation: for observers
    // connected directly. A queued connection would post two events per file.
    void progress(const FileOpProgress &progress);
    void finished();

  private:
    enum class Outcome { Done, Skipped, Failed, Cancelled }; // in rising order of weight

    Outcome transfer(const std::string &source, const std::string &target);
    Outcome transferFolder(const std::string &source, const std::string &target,
                           const struct stat &sourceStat);
    Outcome transferFile(const std::string &source, const std::string &target,
                         const struct stat &sourceStat);
    Outcome copyEntry(const std::string &source, const std::string &target,
                      const struct stat &sourceStat, bool replace);
    Outcome copyRegularFile(const std::string &source, const std::string &target,
                            const struct stat &sourceStat, bool replace);
    Outcome copySymlink(const std::string &source, const std::string &target,
                        const struct stat &sourceStat, bool replace);
    std::error_code copyData(int in, int out, std::int64_t size);
    std::error_code placeTemporary(const std::string &temporary, const std::string &target,
                                   bool replace);
    std::error_code moveByRename(const std::string &source, const std::string &target,
                                 bool replace);
    std::optional<ConflictChoice> askConflict(const std::string &target);
    Outcome reportError(const std::string &path, const std::string &reason);
    Outcome reportError(const std::string &path, std::error_code error);
    void beginFile(const std::string &source);
    void finishFiles(std::int64_t files, std::int64_t bytes);
    void publish(const FileOpProgress &now);

    const FileOpKind m_kind;
    const std::vector<std::string> m_sources;
    const std::string m_destFolder;
    ConflictResolver m_conflictResolver;
    ErrorResolver m_errorResolver;
    SourceCheck m_sourceCheck;
    FileOpTestHooks m_hooks;
    std::atomic<bool> m_cancelled{false};
    std::optional<ConflictChoice> m_conflictForAll; // Replace or Skip after "... All"
    FileOpProgress m_progress; // the worker's own, copied to m_published at every change
    mutable std::mutex m_publishedMutex;
    FileOpProgress m_published;
    // The result of start()'s thread. Guarded by a mutex of the standard library, which every
    // tool sees, rather than only by the thread's end.
    mutable std::mutex m_resultMutex;
    FileOpResult m_result;
    QThread *m_thread = nullptr;
};
