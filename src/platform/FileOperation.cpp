/*
 * Copies or moves each source into one destination folder, walking folders recursively and sending
 * every entry through transfer, which hands folders to transferFolder and everything else to
 * transferFile. run first checks refusal and counts the files and bytes to do, then records each
 * source in one result list. A move tries a rename first and falls back to a copy only on EXDEV; a
 * copy goes through a temporary name that placeTemporary renames into place. The worker keeps
 * m_progress to itself and publishes copies under a mutex, while m_cancelled, the resolvers and
 * m_conflictForAll decide how conflicts and errors end.
 */
#include "FileOperation.h"

#include "FileNames.h"
#include "PathParts.h"
#include "core/DirList.h"

#include <QThread>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed reasons passed to reportError, which shows them to the error resolver as they stand.
const char *const kSameFile = "The source and the destination are the same.";
const char *const kFolderInTheWay = "The destination holds a folder of the same name.";
const char *const kFileInTheWay = "The destination holds a file of the same name.";
const char *const kNotCopyable = "Only files, folders and links can be copied.";

// The failures of a copy that the system does not name: the source got shorter meanwhile, or
// the source of a move changed while it was copied (the copy would lack the change).
enum class CopyError { SizeChanged = 1, ChangedWhileMoved };

// message() maps the code back to CopyError; any code other than ChangedWhileMoved reads as a
// change during a copy.
class CopyErrorCategory : public std::error_category
{
  public:
    const char *name() const noexcept override { return "copy"; }
    std::string message(int code) const override
    {
        return CopyError(code) == CopyError::ChangedWhileMoved
                   ? "The file changed while it was being moved."
                   : "The file changed while it was being copied.";
    }
};

std::error_code copyError(CopyError error)
{
    // One static instance, because std::error_category objects compare by address: every code made
    // here then equals every other code of the same value.
    static const CopyErrorCategory category;
    return std::error_code(int(error), category);
}

std::error_code sizeChanged()
{
    return copyError(CopyError::SizeChanged);
}

// Both fields must match; equal seconds with different nanoseconds count as a change.
bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the path still names the file as it was when it was opened: the same inode, size,
// modification and change time. Any write, truncation or replacement meanwhile shows.
bool unchangedSince(const std::string &path, const struct stat &opened)
{
    struct stat now;
    return ::lstat(path.c_str(), &now) == 0 && now.st_dev == opened.st_dev &&
           now.st_ino == opened.st_ino && now.st_size == opened.st_size &&
           sameTime(now.st_mtim, opened.st_mtim) && sameTime(now.st_ctim, opened.st_ctim);
}

std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

// realpath allocates its result with malloc, so it is freed through std::free; nullopt when the
// path does not resolve, e.g. when it does not exist.
std::optional<std::string> canonical(const std::string &path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

bool isSameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names in a folder, without "." and "..".
std::optional<std::vector<std::string>> listFolder(const std::string &folder, int &error)
{
    // When the folder cannot be opened, error receives errno and the caller decides what that
    // means.
    const int fd = OpenFolder(AT_FDCWD, folder);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    std::vector<std::string> names;
    TDirNames entries(fd);
    while (const dirent *entry = entries.Next())
        names.push_back(entry->d_name);
    ::close(fd);
    return names;
}

struct Totals
{
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

// Files and bytes below path, links not followed; what cannot be read counts as one file.
void addTotals(const std::string &path, Totals &totals, const std::atomic<bool> &cancelled)
{
    // Checked on every entry, so a cancel stops even a deep count.
    if (cancelled)
        return;
    struct stat st;
    const bool readable = ::lstat(path.c_str(), &st) == 0;
    // A folder adds no file of its own; only what is not a folder counts. A folder holding files
    // of 100 and 50 bytes and a link gives 3 files and 150 bytes, since a link adds no bytes.
    if (!readable || !S_ISDIR(st.st_mode)) {
        ++totals.files;
        totals.bytes += readable && S_ISREG(st.st_mode) ? st.st_size : 0;
        return;
    }
    int error = 0;
    // A folder that cannot be listed adds nothing at all.
    if (const auto names = listFolder(path, error))
        for (const std::string &name : *names)
            addTotals(path + "/" + name, totals, cancelled);
}

void setTimes(const std::string &path, const struct stat &from)
{
    // utimensat takes access time first, then modification time; AT_SYMLINK_NOFOLLOW sets a link's
    // own times, not those of what it points to.
    const struct timespec times[2] = {from.st_atim, from.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A temporary name in the target's folder, so the final rename stays on one file system.
std::string temporaryPattern(const std::string &target)
{
    // The six X are what mkstemp and mkostemp replace with a unique suffix.
    return PathParts::ParentFolder(target) + ".pelmora-copy-XXXXXX";
}

// Reads and writes up to `count` bytes; for file pairs that copy_file_range refuses.
ssize_t readWrite(int in, int out, std::int64_t count, std::vector<char> &buffer)
{
    // A short read is returned as it is; copyData adds up whatever comes back and asks again for
    // the rest.
    const ssize_t got = ::read(in, buffer.data(),
                               size_t(std::min<std::int64_t>(count, std::int64_t(buffer.size()))));
    // write can take fewer bytes than asked, so the loop goes on until all got bytes are out; an
    // interrupted write (EINTR) adds nothing and is tried again.
    for (ssize_t written = 0; got > 0 && written < got;) {
        const ssize_t n = ::write(out, buffer.data() + written, size_t(got - written));
        if (n < 0 && errno != EINTR)
            return -1;
        written += std::max<ssize_t>(n, 0);
    }
    return got;
}

bool copyFileRangeUnsupported(int error)
{
    // Errors that mean this pair of descriptors cannot use copy_file_range at all, such as EXDEV
    // for files on two file systems, rather than a failure of the data.
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

// A slash is appended when missing, so that m_destFolder + BaseName is a path: "/tmp" becomes
// "/tmp/", while an empty string stays empty and makes run do nothing.
FileOperation::FileOperation(FileOpKind kind, std::vector<std::string> sources,
                             std::string destFolder, QObject *parent)
    : QObject(parent), m_kind(kind), m_sources(std::move(sources)),
      m_destFolder(destFolder.empty() || destFolder.back() == '/' ? destFolder : destFolder + "/")
{
}

FileOperation::~FileOperation()
{
    // The thread's lambda uses this object, so it is cancelled and joined before the members it
    // reads go away.
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

void FileOperation::setConflictResolver(ConflictResolver resolver)
{
    m_conflictResolver = std::move(resolver);
}

void FileOperation::setSourceCheck(SourceCheck check)
{
    m_sourceCheck = std::move(check);
}

void FileOperation::setErrorResolver(ErrorResolver resolver)
{
    m_errorResolver = std::move(resolver);
}

void FileOperation::setTestHooks(FileOpTestHooks hooks)
{
    m_hooks = std::move(hooks);
}

std::string FileOperation::refusal() const
{
    if (m_destFolder.empty())
        return {};
    struct stat destStat;
    const std::optional<std::string> dest = canonical(m_destFolder);
    // The destination must exist, be a folder and resolve; otherwise nothing is copied.
    if (::stat(m_destFolder.c_str(), &destStat) != 0 || !S_ISDIR(destStat.st_mode) || !dest)
        return "The destination is not a folder:\n" + m_destFolder;
    for (const std::string &source : m_sources) {
        struct stat st;
        // Only sources that are folders themselves, not links to folders, can contain the
        // destination.
        if (::lstat(PathParts::WithoutTrailingSlashes(source).c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode))
            continue;
        const std::optional<std::string> folder = canonical(source);
        if (!folder)
            continue;
        const std::string folderWithSlash = PathParts::WithSlash(*folder);
        // The slash keeps a sibling apart: with folder "/a/b" the destination "/a/b/c" starts with
        // "/a/b/" and is refused, but "/a/bc" is not.
        if (*dest == *folder || dest->starts_with(folderWithSlash))
            return "A folder cannot be copied or moved into itself:\n" + source;
    }
    return {};
}

FileOpResult FileOperation::run()
{
    FileOpResult result;
    // With no destination every result list stays empty.
    if (m_destFolder.empty())
        return result;
    result.refusal = refusal();
    if (!result.refusal.empty())
        return result;

    // The totals are counted before any work, so filesTotal and bytesTotal are fixed for the whole
    // run.
    Totals totals;
    for (const std::string &source : m_sources)
        addTotals(PathParts::WithoutTrailingSlashes(source), totals, m_cancelled);
    m_progress = FileOpProgress{};
    m_progress.filesTotal = totals.files;
    m_progress.bytesTotal = totals.bytes;
    publish(m_progress);

    for (const std::string &source : m_sources) {
        const std::string path = PathParts::WithoutTrailingSlashes(source);
        // Once cancelled, the check is no longer asked, so every remaining source lands in
        // cancelled rather than refused.
        if (!m_cancelled && m_sourceCheck) {
            if (std::string reason = m_sourceCheck(source); !reason.empty()) {
                result.refused.emplace_back(source, std::move(reason));
                continue;
            }
        }
        // The target keeps the source's last name inside the destination folder; trailing slashes
        // are stripped first so BaseName sees the name.
        const Outcome outcome = m_cancelled
                                    ? Outcome::Cancelled
                                    : transfer(path, m_destFolder + PathParts::BaseName(path));
        switch (outcome) {
        case Outcome::Done:
            result.done.push_back(source);
            break;
        case Outcome::Skipped:
            result.skipped.push_back(source);
            break;
        case Outcome::Failed:
            result.failed.push_back(source);
            break;
        case Outcome::Cancelled:
            result.cancelled.push_back(source);
            break;
        }
    }
    return result;
}

void FileOperation::start()
{
    // The lambda runs on the new thread and stores its result under m_resultMutex, which result()
    // takes as well.
    m_thread = QThread::create([this] {
        FileOpResult result = run();
        const std::lock_guard lock(m_resultMutex);
        m_result = std::move(result);
    });
    // Connected with this as context, so finished() is emitted in this object's thread, after the
    // result is stored.
    connect(m_thread, &QThread::finished, this, &FileOperation::finished);
    m_thread->start();
}

void FileOperation::wait()
{
    if (m_thread)
        m_thread->wait();
}

FileOpResult FileOperation::result() const
{
    const std::lock_guard lock(m_resultMutex);
    return m_result;
}

FileOpProgress FileOperation::progressNow() const
{
    const std::lock_guard lock(m_publishedMutex);
    return m_published;
}

FileOperation::Outcome FileOperation::transfer(const std::string &source, const std::string &target)
{
    struct stat st;
    // beginFile comes before reportError so the progress shows the path that failed.
    if (::lstat(source.c_str(), &st) != 0) {
        const std::error_code error = lastError();
        beginFile(source);
        return reportError(source, error);
    }
    return S_ISDIR(st.st_mode) ? transferFolder(source, target, st)
                               : transferFile(source, target, st);
}

FileOperation::Outcome FileOperation::transferFolder(const std::string &source,
                                                     const std::string &target,
                                                     const struct stat &sourceStat)
{
    struct stat targetStat;
    const bool targetExists = ::lstat(target.c_str(), &targetStat) == 0;
    // Copying a folder onto itself, e.g. through a link to the same folder, would list and write
    // the same entries.
    if (targetExists && isSameEntry(sourceStat, targetStat))
        return reportError(source, kSameFile);
    if (targetExists && !S_ISDIR(targetStat.st_mode))
        return reportError(source, kFileInTheWay);
    // A move into a free name tries one rename of the whole folder; on success its contents are
    // counted under the new name so filesDone still reaches filesTotal.
    if (m_kind == FileOpKind::Move && !targetExists) {
        const std::error_code renamed = moveByRename(source, target, false);
        if (!renamed) {
            Totals totals;
            addTotals(target, totals, m_cancelled);
            finishFiles(totals.files, totals.bytes);
            return Outcome::Done;
        }
        // Only EXDEV falls through to copying; any other rename error is reported for the whole
        // folder.
        if (renamed != std::errc::cross_device_link)
            return reportError(source, renamed);
    }
    // An existing folder is merged with. A new one stays owner-writable until filled, so a
    // read-only source folder can be copied.
    if (!targetExists && ::mkdir(target.c_str(), 0700) != 0)
        return reportError(source, lastError());

    int listError = 0;
    const auto names = listFolder(source, listError);
    if (!names)
        return reportError(source, std::error_code(listError, std::generic_category()));
    Outcome outcome = Outcome::Done;
    for (const std::string &name : *names) {
        if (m_cancelled)
            return Outcome::Cancelled;
        // Outcome values rise in weight, so the folder takes the worst outcome of its entries:
        // children Done, Skipped and Failed give Failed.
        outcome = std::max(outcome, transfer(source + "/" + name, target + "/" + name));
    }

    // Mode and times are applied only to a folder made here, after its contents: adding entries
    // would change its modification time, and a read-only mode set earlier would block the copy. A
    // folder merged into keeps its own.
    if (!targetExists) {
        ::chmod(target.c_str(), sourceStat.st_mode & 07777);
        setTimes(target, sourceStat);
    }
    // A moved folder is removed only when every entry in it moved; otherwise the source keeps what
    // stayed behind.
    if (m_kind == FileOpKind::Move && outcome == Outcome::Done && ::rmdir(source.c_str()) != 0)
        return reportError(source, lastError());
    return outcome;
}

FileOperation::Outcome FileOperation::transferFile(const std::string &source,
                                                   const std::string &target,
                                                   const struct stat &sourceStat)
{
    beginFile(source);
    // Only regular files count bytes, matching addTotals.
    const std::int64_t bytes = S_ISREG(sourceStat.st_mode) ? sourceStat.st_size : 0;
    bool replace = false;
    struct stat targetStat;
    if (::lstat(target.c_str(), &targetStat) == 0) {
        if (isSameEntry(sourceStat, targetStat))
            return reportError(source, kSameFile);
        if (S_ISDIR(targetStat.st_mode))
            return reportError(source, kFolderInTheWay);
        const std::optional<ConflictChoice> choice = askConflict(target);
        if (!choice)
            return Outcome::Cancelled;
        if (*choice == ConflictChoice::Skip) {
            // A skipped file still counts as finished, so filesDone reaches filesTotal.
            finishFiles(1, bytes);
            return Outcome::Skipped;
        }
        replace = true;
    }

    if (m_kind == FileOpKind::Move) {
        // With replace, the rename overwrites the target the user agreed to replace; without it, a
        // target that appeared since the check makes it fail.
        const std::error_code renamed = moveByRename(source, target, replace);
        if (!renamed) {
            finishFiles(1, bytes);
            return Outcome::Done;
        }
        if (renamed != std::errc::cross_device_link)
            return reportError(source, renamed);
    }

    const Outcome copied = copyEntry(source, target, sourceStat, replace);
    if (copied != Outcome::Done)
        return copied;
    // The source is removed only after copyEntry put a complete copy in place.
    if (m_kind == FileOpKind::Move && ::unlink(source.c_str()) != 0)
        return reportError(source, "The copy is complete, but the original cannot be removed: " +
                                       lastError().message());
    finishFiles(1, bytes);
    return Outcome::Done;
}

FileOperation::Outcome FileOperation::copyEntry(const std::string &source,
                                                const std::string &target,
                                                const struct stat &sourceStat, bool replace)
{
    // Only regular files and links can be copied; devices, sockets and pipes are refused.
    if (S_ISREG(sourceStat.st_mode))
        return copyRegularFile(source, target, sourceStat, replace);
    if (S_ISLNK(sourceStat.st_mode))
        return copySymlink(source, target, sourceStat, replace);
    return reportError(source, kNotCopyable);
}

FileOperation::Outcome FileOperation::copyRegularFile(const std::string &source,
                                                      const std::string &target,
                                                      const struct stat &sourceStat, bool replace)
{
    // Without waiting: should a pipe have taken the file's place since, it is not copied.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0)
        return reportError(source, lastError());
    struct stat inStat;
    // The opened descriptor is checked again, since the entry may have changed since transfer's
    // lstat.
    if (::fstat(in, &inStat) != 0) {
        const std::error_code error = lastError();
        ::close(in);
        return reportError(source, error);
    }
    if (!S_ISREG(inStat.st_mode)) {
        ::close(in);
        return reportError(source, kNotCopyable);
    }
    std::string temporary = temporaryPattern(target);
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        const std::error_code error = lastError();
        ::close(in);
        return reportError(source, error);
    }

    // The size comes from fstat of the opened file, not from the earlier lstat.
    std::error_code error = copyData(in, out, inStat.st_size);
    ::close(in);
    if (!error) {
        const struct timespec times[2] = {inStat.st_atim, inStat.st_mtim};
        struct stat outStat;
        // Flushed only when something else is lost once the copy is in place: the source of a
        // move or the file it replaces. A plain copy leaves that to the kernel, as cp does.
        const bool mustFlush = replace || m_kind == FileOpKind::Move;
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type bits.
        if (::fchmod(out, sourceStat.st_mode & 07777) != 0 || ::futimens(out, times) != 0 ||
            (mustFlush && ::fsync(out) != 0) || ::fstat(out, &outStat) != 0)
            error = lastError();
        else if (outStat.st_size != inStat.st_size)
            error = sizeChanged();
        // The source of a move goes once its copy is in place, so bytes written to it during
        // the copy would be lost: then the source stays and the copy goes.
        else if (m_kind == FileOpKind::Move && !unchangedSince(source, inStat))
            error = copyError(CopyError::ChangedWhileMoved);
    }
    // A failing close can report a write error of its own, so it counts when nothing failed
    // before.
    if (::close(out) != 0 && !error)
        error = lastError();
    if (!error)
        error = placeTemporary(temporary, target, replace);
    if (!error)
        return Outcome::Done;
    ::unlink(temporary.c_str());
    // A cancel from copyData ends the entry as Cancelled without asking the error resolver.
    if (error == std::errc::operation_canceled)
        return Outcome::Cancelled;
    return reportError(source, error);
}

FileOperation::Outcome FileOperation::copySymlink(const std::string &source,
                                                  const std::string &target,
                                                  const struct stat &sourceStat, bool replace)
{
    // Some file systems give links a size of 0; PATH_MAX covers them.
    std::string linkTarget(size_t(std::max<off_t>(sourceStat.st_size, PATH_MAX)) + 1, '\0');
    // readlink writes no terminating NUL and returns the number of bytes it wrote, so the string
    // is cut to that length.
    const ssize_t length = ::readlink(source.c_str(), linkTarget.data(), linkTarget.size());
    if (length < 0)
        return reportError(source, lastError());
    linkTarget.resize(size_t(length));
    // symlink(2) cannot make a unique name itself: take one from a placeholder file.
    std::string temporary = temporaryPattern(target);
    // The placeholder only reserves a unique name; it is removed again so that symlink can create
    // that name.
    const int placeholder = ::mkstemp(temporary.data());
    if (placeholder < 0)
        return reportError(source, lastError());
    ::close(placeholder);
    ::unlink(temporary.c_str());
    if (::symlink(linkTarget.c_str(), temporary.c_str()) != 0)
        return reportError(source, lastError());
    setTimes(temporary, sourceStat);
    const std::error_code error = placeTemporary(temporary, target, replace);
    if (!error)
        return Outcome::Done;
    ::unlink(temporary.c_str());
    return reportError(source, error);
}

std::error_code FileOperation::copyData(int in, int out, std::int64_t size)
{
    // The test hook can shrink the chunk; with kChunkBytes a 10 MiB file goes as 8 MiB, then 2
    // MiB.
    const std::int64_t chunkBytes = m_hooks.chunkBytes.value_or(kChunkBytes);
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (std::int64_t copied = 0; copied < size;) {
        if (m_cancelled)
            return std::make_error_code(std::errc::operation_canceled);
        const std::int64_t chunk = std::min(chunkBytes, size - copied);
        ssize_t n;
        if (kernelCopy) {
            // Null offsets make copy_file_range use and advance both file offsets, so a switch to
            // readWrite continues where the copy stopped.
            n = ::copy_file_range(in, nullptr, out, nullptr, size_t(chunk), 0);
            // Only a refusal before any byte was copied falls back to read and write; the same
            // chunk is then tried again with a 1 MiB buffer.
            if (n < 0 && copied == 0 && copyFileRangeUnsupported(errno)) {
                kernelCopy = false;
                buffer.resize(size_t(1) << 20);
                continue;
            }
        } else {
            n = readWrite(in, out, chunk, buffer);
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return lastError();
        // Nothing more to read before size bytes means the source got shorter since fstat.
        if (n == 0)
            return sizeChanged();
        copied += n;
        // m_progress keeps its value from before this file; the bytes of the running file are
        // added to a copy only, and finishFiles adds the whole file once, so nothing is counted
        // twice.
        FileOpProgress now = m_progress;
        now.bytesDone += copied;
        publish(now);
        if (m_hooks.afterChunk)
            if (const int injected = m_hooks.afterChunk(copied))
                return std::error_code(injected, std::generic_category());
    }
    return {};
}

std::error_code FileOperation::placeTemporary(const std::string &temporary,
                                              const std::string &target, bool replace)
{
    // After the user chose Replace, a plain rename overwrites the target in one step; otherwise
    // RenameNoReplace fails with EEXIST when a file appeared meanwhile.
    if (replace)
        return ::rename(temporary.c_str(), target.c_str()) == 0 ? std::error_code() : lastError();
    return FileNames::RenameNoReplace(temporary, target);
}

std::error_code FileOperation::moveByRename(const std::string &source, const std::string &target,
                                            bool replace)
{
    // The test hook makes every move take the copy path.
    if (m_hooks.forceCrossDevice)
        return std::make_error_code(std::errc::cross_device_link);
    return placeTemporary(source, target, replace);
}

std::optional<ConflictChoice> FileOperation::askConflict(const std::string &target)
{
    // After Replace All or Skip All, every later conflict of this operation gets that answer
    // without asking.
    if (m_conflictForAll)
        return m_conflictForAll;
    // Without a resolver a conflict is skipped.
    ConflictChoice choice = ConflictChoice::Skip;
    if (m_cancelled)
        choice = ConflictChoice::Cancel;
    else if (m_conflictResolver)
        choice = m_conflictResolver(target);
    switch (choice) {
    case ConflictChoice::ReplaceAll:
        m_conflictForAll = ConflictChoice::Replace;
        return ConflictChoice::Replace;
    case ConflictChoice::SkipAll:
        m_conflictForAll = ConflictChoice::Skip;
        return ConflictChoice::Skip;
    case ConflictChoice::Cancel:
        // Cancel stops the whole operation; nullopt tells transferFile to end with Cancelled.
        cancel();
        return std::nullopt;
    default:
        return choice;
    }
}

FileOperation::Outcome FileOperation::reportError(const std::string &path,
                                                  const std::string &reason)
{
    // After a cancel, failures are not asked about and count as Cancelled.
    if (m_cancelled)
        return Outcome::Cancelled;
    // Without a resolver, or when it answers Skip, the entry counts as Failed and the work goes
    // on.
    if (m_errorResolver && m_errorResolver(path, reason) == ErrorChoice::Cancel) {
        cancel();
        return Outcome::Cancelled;
    }
    return Outcome::Failed;
}

FileOperation::Outcome FileOperation::reportError(const std::string &path, std::error_code error)
{
    return reportError(path, error.message());
}

void FileOperation::beginFile(const std::string &source)
{
    // Changes m_progress itself, since the current path holds until the next file begins.
    m_progress.currentPath = source;
    publish(m_progress);
}

void FileOperation::finishFiles(std::int64_t files, std::int64_t bytes)
{
    m_progress.filesDone += files;
    m_progress.bytesDone += bytes;
    publish(m_progress);
}

void FileOperation::publish(const FileOpProgress &now)
{
    {
        // The mutex is released before emitting, so a directly connected slot can call progressNow
        // without deadlocking.
        const std::lock_guard lock(m_publishedMutex);
        m_published = now;
    }
    emit progress(now);
}
