#include "twins/ContentTwins.h"

#include "twins/OtherMounts.h"

#include "core/ParallelFor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
// The library's AVX2 or AVX-512 forms where the processor has them: hashing is most of the
// work when the files are in the page cache.
#include <xxh_x86dispatch.h>
#endif

namespace {

constexpr std::int64_t edgeBytes = 64 * 1024;
constexpr size_t chunkBytes = size_t(256) << 10;
// The most files of one folder a thread takes at a time: few enough that a folder of many
// files is shared among the threads, enough that opening the folder costs little a file.
constexpr size_t runFiles = 256;
// The most learned hashes handed to the cache at once.
constexpr size_t storeBatch = 4096;

enum TStage { stFirst, stLast, stWhole, stageCount };

// Why a file is nobody's twin: an errno value, or one of these.
enum TFailure : int {
    flNone = 0,
    flNotRegular = -1,
    flChangedSinceScan = -2,
    flChangedWhileCompared = -3,
    flSymbolicLink = -4, // nobody's twin, and no fault either: left out without a word
};

std::string ReasonOf(int failure)
{
    switch (failure) {
    case flNotRegular:
        return "not a regular file";
    case flChangedSinceScan:
        return "changed since the scan";
    case flChangedWhileCompared:
        return "changed while being compared";
    default:
        return std::strerror(failure);
    }
}

// The bytes a stage reads of a file of that size. A file of at most 64 KiB is wholly read by
// the first stage; the others have nothing left to tell about it.
std::uint64_t StageBytes(int stage, std::int64_t size)
{
    switch (stage) {
    case stFirst:
        return std::uint64_t(std::min(size, edgeBytes));
    case stLast:
        return size > edgeBytes ? std::uint64_t(edgeBytes) : 0;
    default:
        return size > edgeBytes ? std::uint64_t(size) : 0;
    }
}

template <typename Hashes> auto &HashOf(Hashes &hashes, int stage)
{
    return stage == stFirst ? hashes.First : stage == stLast ? hashes.Last : hashes.Whole;
}

// One candidate, then one distinct file: the path it is read through and what is known of
// it. Held in one flat array: no allocation a file.
struct TFile
{
    std::uint32_t Input = 0;
    int Failure = flNone; // set: nobody's twin
    bool Hashed = false;  // hashes were read now, worth keeping in the cache
    TFileIdentity Identity;
    TContentHashes Hashes;
};

// What a reading thread keeps from file to file.
struct TScratch
{
    std::vector<char> Buffer; // made by the first read: a cached check touches none
    std::string Folder;
    XXH3_state_t *State = nullptr;
    ~TScratch() { XXH3_freeState(State); }
};

// Where a path's name begins: past its last "/" (0 for a bare name).
size_t NameStart(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string_view FolderOf(const std::string &path)
{
    return std::string_view(path).substr(0, NameStart(path));
}

// Runs visit(folderFd, name, item, scratch) for every item, in parallel: the items (each
// naming inputs[inputOf(item)]) are cut into runs of one folder, and a worker opens the
// folder once for its run. Items in input order keep a folder's files together, as a scan
// gives them. Where the folder cannot be opened, failed(item, errno) is called instead.
template <typename Item, typename InputOf, typename Visit, typename Failed>
void VisitByFolder(const std::vector<TTwinInput> &inputs, const std::vector<Item> &items,
                   InputOf inputOf, Visit visit, Failed failed)
{
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t first = 0; first < items.size();) {
        const std::string_view folder = FolderOf(inputs[inputOf(items[first])].Path);
        size_t last = first + 1;
        while (last < items.size() && last - first < runFiles &&
               FolderOf(inputs[inputOf(items[last])].Path) == folder)
            ++last;
        runs.emplace_back(first, last);
        first = last;
    }
    const auto makeScratch = [](unsigned) { return TScratch(); };
    ParallelFor(runs.size(), makeScratch, [&](size_t r, TScratch &scratch) {
        const auto [first, last] = runs[r];
        scratch.Folder = FolderOf(inputs[inputOf(items[first])].Path);
        int folderFd = AT_FDCWD;
        if (!scratch.Folder.empty()) {
            folderFd = ::open(scratch.Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folderFd < 0) {
                const int error = errno;
                for (size_t i = first; i < last; ++i)
                    failed(items[i], error);
                return;
            }
        }
        for (size_t i = first; i < last; ++i) {
            const std::string &path = inputs[inputOf(items[i])].Path;
            visit(folderFd, path.c_str() + NameStart(path), items[i], scratch);
        }
        if (folderFd != AT_FDCWD)
            ::close(folderFd);
    });
}

// Reads want bytes at the offset, in as many calls as it takes; fewer only at an error
// (errno set) or at the end of the file (errno 0).
size_t ReadFully(int fd, char *to, size_t want, off_t at)
{
    size_t done = 0;
    while (done < want) {
        const ssize_t got = ::pread(fd, to + done, want - done, at + off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = 0;
            break;
        }
        done += size_t(got);
    }
    return done;
}

// The bytes still planned for the file after the given stage (stages cached need none).
std::uint64_t PlannedAfter(const TFile &file, int stage)
{
    std::uint64_t bytes = 0;
    for (int later = stage + 1; later < stageCount; ++later) {
        if (!HashOf(file.Hashes, later))
            bytes += StageBytes(later, file.Identity.Size);
    }
    return bytes;
}

class THasher
{
  public:
    THasher(TTwinProgress &progress, const std::atomic<bool> &cancel)
        : m_progress(progress), m_cancel(cancel)
    {
    }

    // Hashes the stage's bytes of the file, named relative to its folder, into its hashes, or
    // sets its failure. The open file must still be the one its facts were taken of.
    void Hash(TFile &file, int stage, int folderFd, const char *name, TScratch &scratch)
    {
        const std::uint64_t length = StageBytes(stage, file.Identity.Size);
        std::uint64_t done = 0;
        const int fd = Open(folderFd, name);
        if (fd < 0)
            file.Failure = errno == ELOOP ? flChangedWhileCompared : errno;
        else {
            done = HashOpen(fd, file, stage, length, scratch);
            ::close(fd);
        }
        if (done < length) // what was not read will never be
            m_progress.BytesToRead.fetch_sub(length - done);
    }

  private:
    // O_NONBLOCK: should a pipe have taken the file's place, opening it must not hang;
    // O_NOFOLLOW: nor may a link put in its place lead elsewhere. O_NOATIME where the user
    // may ask for it (owner of the file): comparing files is no use of them.
    int Open(int folderFd, const char *name)
    {
        const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
        if (!m_noAtimeRefused.load(std::memory_order_relaxed)) {
            const int fd = ::openat(folderFd, name, flags | O_NOATIME);
            if (fd >= 0 || errno != EPERM)
                return fd;
            // Files of other owners: the next ones likely are too.
            m_noAtimeRefused.store(true, std::memory_order_relaxed);
        }
        return ::openat(folderFd, name, flags);
    }

    std::uint64_t HashOpen(int fd, TFile &file, int stage, std::uint64_t length, TScratch &scratch)
    {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || IdentityOf(st) != file.Identity) {
            file.Failure = flChangedWhileCompared;
            return 0;
        }
        const off_t start = stage == stLast ? off_t(file.Identity.Size - edgeBytes) : 0;
        std::vector<char> &buffer = scratch.Buffer;
        if (buffer.empty())
            buffer.resize(chunkBytes);
        std::uint64_t done = 0;
        XXH128_hash_t hash{};
        if (length <= buffer.size()) {
            // Read in one go and hashed at once: the case of every small file.
            done = ReadFully(fd, buffer.data(), size_t(length), start);
            m_progress.BytesRead.fetch_add(done, std::memory_order_relaxed);
            if (done == length)
                hash = XXH3_128bits(buffer.data(), size_t(length));
        } else {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            if (!scratch.State)
                scratch.State = XXH3_createState();
            XXH3_128bits_reset(scratch.State);
            while (done < length && !m_cancel.load(std::memory_order_relaxed)) {
                const size_t want = size_t(std::min<std::uint64_t>(buffer.size(), length - done));
                const size_t got = ReadFully(fd, buffer.data(), want, start + off_t(done));
                XXH3_128bits_update(scratch.State, buffer.data(), got);
                done += got;
                m_progress.BytesRead.fetch_add(got, std::memory_order_relaxed);
                if (got < want)
                    break;
            }
            // A file written to while its many chunks were read has no one set of bytes.
            if (done == length && (::fstat(fd, &st) != 0 || IdentityOf(st) != file.Identity))
                file.Failure = flChangedWhileCompared;
            hash = XXH3_128bits_digest(scratch.State);
        }
        if (done < length && !m_cancel.load(std::memory_order_relaxed))
            file.Failure = errno != 0 ? errno : flChangedWhileCompared;
        if (done == length && file.Failure == flNone) {
            XXH128_canonical_t canonical;
            XXH128_canonicalFromHash(&canonical, hash);
            THash128 bytes;
            std::memcpy(bytes.data(), canonical.digest, bytes.size());
            HashOf(file.Hashes, stage) = bytes;
            file.Hashed = true;
        }
        return done;
    }

    TTwinProgress &m_progress;
    const std::atomic<bool> &m_cancel;
    std::atomic<bool> m_noAtimeRefused{false};
};

// The facts of each candidate as the caller gave them, else from the status of its path
// (not following a link: a symbolic link is left out).
void TakeFacts(const std::vector<TTwinInput> &inputs, std::vector<TFile> &candidates)
{
    std::vector<TFile *> toStat;
    for (TFile &file : candidates) {
        if (const std::optional<TFileIdentity> &given = inputs[file.Input].Identity)
            file.Identity = *given;
        else
            toStat.push_back(&file);
    }
    std::sort(toStat.begin(), toStat.end(),
              [](const TFile *a, const TFile *b) { return a->Input < b->Input; });
    VisitByFolder(
        inputs, toStat, [](const TFile *file) { return file->Input; },
        [&](int folderFd, const char *name, TFile *file, TScratch &) {
            struct stat st;
            if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                file->Failure = errno;
                return;
            }
            if (S_ISLNK(st.st_mode))
                file->Failure = flSymbolicLink;
            else if (!S_ISREG(st.st_mode))
                file->Failure = flNotRegular;
            else if (st.st_size != inputs[file->Input].Size)
                file->Failure = flChangedSinceScan;
            else
                file->Identity = IdentityOf(st);
        },
        [](TFile *file, int error) { file->Failure = error; });
}

} // namespace

double TTwinProgress::SecondsLeft() const
{
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
    const double read = double(BytesRead.load());
    if (read <= 0 || elapsed <= 0)
        return -1;
    const double toRead = double(BytesToRead.load());
    return std::max(0.0, toRead - read) * elapsed / read;
}

TTwinResult FindContentTwins(const std::vector<TTwinInput> &inputs, const TTwinOptions &options,
                             TTwinProgress &progress, const std::atomic<bool> &cancel)
{
    TTwinResult result;

    // Sizes: only files that share theirs with another go on.
    std::vector<std::uint32_t> bySize(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
        bySize[i] = std::uint32_t(i);
    std::sort(bySize.begin(), bySize.end(),
              [&](std::uint32_t a, std::uint32_t b) { return inputs[a].Size < inputs[b].Size; });
    std::vector<TFile> files;
    for (size_t first = 0; first < bySize.size();) {
        size_t last = first + 1;
        while (last < bySize.size() && inputs[bySize[last]].Size == inputs[bySize[first]].Size)
            ++last;
        for (size_t i = first; last - first >= 2 && i < last; ++i)
            files.emplace_back().Input = bySize[i];
        first = last;
    }
    bySize = {};

    // Who each candidate is: hard links to one file share device and inode.
    TakeFacts(inputs, files);
    for (const TFile &file : files) {
        if (file.Failure != flNone && file.Failure != flSymbolicLink)
            result.Unreadable.push_back({file.Input, ReasonOf(file.Failure)});
    }
    std::erase_if(files, [](const TFile &file) { return file.Failure != flNone; });
    std::sort(files.begin(), files.end(), [](const TFile &a, const TFile &b) {
        return std::tuple(a.Identity.Size, a.Identity.Device, a.Identity.Inode, a.Input) <
               std::tuple(b.Identity.Size, b.Identity.Device, b.Identity.Inode, b.Input);
    });
    std::vector<std::pair<std::uint32_t, std::uint32_t>> otherNames; // file, input
    {
        size_t kept = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            if (kept > 0 && files[kept - 1].Identity.Device == files[i].Identity.Device &&
                files[kept - 1].Identity.Inode == files[i].Identity.Inode)
                otherNames.emplace_back(std::uint32_t(kept - 1), files[i].Input);
            else
                files[kept++] = files[i];
        }
        files.resize(kept);
    }
    // The other names of a file, which come in file order.
    const auto namesOf = [&](std::uint32_t f) {
        const auto names =
            std::equal_range(otherNames.begin(), otherNames.end(), std::pair(f, std::uint32_t(0)),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
        return std::span(names.first, names.second);
    };
    // Files alike so far: runs of `order`, each of two or more files.
    std::vector<std::uint32_t> order;
    std::vector<std::pair<size_t, size_t>> buckets;
    for (size_t first = 0; first < files.size();) {
        size_t last = first + 1;
        while (last < files.size() && files[last].Identity.Size == files[first].Identity.Size)
            ++last;
        if (last - first >= 2) {
            buckets.emplace_back(order.size(), order.size() + (last - first));
            for (size_t f = first; f < last; ++f)
                order.push_back(std::uint32_t(f));
        }
        first = last;
    }

    // What the cache knows, and what is left to read at most.
    if (options.Cache && options.Cache->IsOpen() && !order.empty()) {
        // In input order a folder's files come together: each folder is named once.
        std::vector<std::uint32_t> byInput(order);
        std::sort(byInput.begin(), byInput.end(), [&](std::uint32_t a, std::uint32_t b) {
            return files[a].Input < files[b].Input;
        });
        std::vector<std::string> folders;
        for (const std::uint32_t f : byInput) {
            const std::string_view folder = FolderOf(inputs[files[f].Input].Path);
            if (folders.empty() || folders.back() != folder)
                folders.emplace_back(folder);
        }
        // The candidates by device and inode, each its own file.
        std::vector<std::uint32_t> &byFile = byInput;
        const auto fileOf = [&](std::uint32_t f) {
            return std::pair(files[f].Identity.Device, files[f].Identity.Inode);
        };
        std::sort(byFile.begin(), byFile.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return fileOf(a) < fileOf(b); });
        options.Cache->VisitHashes(folders, [&](const TFileIdentity &identity,
                                                const TContentHashes &hashes) {
            const auto at = std::lower_bound(byFile.begin(), byFile.end(), identity,
                                             [&](std::uint32_t f, const TFileIdentity &to) {
                                                 return fileOf(f) < std::pair(to.Device, to.Inode);
                                             });
            if (at != byFile.end() && files[*at].Identity == identity)
                files[*at].Hashes = hashes;
        });
    }
    {
        std::uint64_t planned = 0;
        for (const std::uint32_t f : order)
            planned += PlannedAfter(files[f], -1);
        progress.BytesToRead.fetch_add(planned);
        progress.FilesToCheck.fetch_add(std::uint32_t(order.size()));
    }

    // The stages: each splits the buckets by one more hash.
    THasher hasher(progress, cancel);
    std::vector<std::uint32_t> nextOrder;
    std::vector<std::pair<size_t, size_t>> nextBuckets;
    for (int stage = stFirst; stage < stageCount && !cancel; ++stage) {
        std::vector<std::uint32_t> toHash;
        for (const std::uint32_t f : order) {
            if (StageBytes(stage, files[f].Identity.Size) > 0 && !HashOf(files[f].Hashes, stage))
                toHash.push_back(f);
        }
        std::sort(toHash.begin(), toHash.end(), [&](std::uint32_t a, std::uint32_t b) {
            return files[a].Input < files[b].Input;
        });
        VisitByFolder(
            inputs, toHash, [&](std::uint32_t f) { return files[f].Input; },
            [&](int folderFd, const char *name, std::uint32_t f, TScratch &scratch) {
                if (!cancel.load(std::memory_order_relaxed))
                    hasher.Hash(files[f], stage, folderFd, name, scratch);
            },
            [&](std::uint32_t f, int error) {
                files[f].Failure = error;
                progress.BytesToRead.fetch_sub(StageBytes(stage, files[f].Identity.Size));
            });
        if (cancel)
            break;

        auto settle = [&](std::uint32_t f) {
            progress.BytesToRead.fetch_sub(PlannedAfter(files[f], stage));
            progress.FilesDone.fetch_add(1);
        };
        nextOrder.clear();
        nextBuckets.clear();
        for (const auto &[begin, end] : buckets) {
            const auto first = order.begin() + long(begin), last = order.begin() + long(end);
            const auto readable = std::partition(first, last, [&](std::uint32_t f) {
                if (files[f].Failure == flNone)
                    return true;
                settle(f);
                result.Unreadable.push_back({files[f].Input, ReasonOf(files[f].Failure)});
                for (const auto &[file, input] : namesOf(f))
                    result.Unreadable.push_back({input, ReasonOf(files[f].Failure)});
                return false;
            });
            // A stage that reads nothing of this size tells nothing new: all stay alike.
            const auto hashOf = [&](std::uint32_t f) {
                return StageBytes(stage, files[f].Identity.Size) == 0
                           ? THash128{}
                           : *HashOf(files[f].Hashes, stage);
            };
            std::sort(first, readable,
                      [&](std::uint32_t a, std::uint32_t b) { return hashOf(a) < hashOf(b); });
            for (auto run = first; run != readable;) {
                auto runEnd = run + 1;
                while (runEnd != readable && hashOf(*runEnd) == hashOf(*run))
                    ++runEnd;
                if (runEnd - run >= 2) {
                    nextBuckets.emplace_back(nextOrder.size(), nextOrder.size() + (runEnd - run));
                    nextOrder.insert(nextOrder.end(), run, runEnd);
                } else
                    settle(*run);
                run = runEnd;
            }
        }
        order.swap(nextOrder);
        buckets.swap(nextBuckets);
    }

    if (options.Cache && options.Cache->IsOpen()) {
        // In input order, a folder's files together: one row written a folder.
        std::vector<std::uint32_t> hashed;
        for (size_t f = 0; f < files.size(); ++f) {
            if (files[f].Hashed)
                hashed.push_back(std::uint32_t(f));
        }
        std::sort(hashed.begin(), hashed.end(), [&](std::uint32_t a, std::uint32_t b) {
            return files[a].Input < files[b].Input;
        });
        // A few thousand at a time: a copy of every file's hashes would outweigh the files'.
        std::vector<TKeptHashes> learned;
        for (size_t first = 0; first < hashed.size(); first += storeBatch) {
            learned.clear();
            for (size_t i = first; i < std::min(hashed.size(), first + storeBatch); ++i) {
                const TFile &file = files[hashed[i]];
                learned.push_back({FolderOf(inputs[file.Input].Path), file.Identity, file.Hashes});
            }
            options.Cache->StoreHashes(learned);
        }
    }

    std::sort(result.Unreadable.begin(), result.Unreadable.end(),
              [](const TUnreadable &a, const TUnreadable &b) { return a.Input < b.Input; });
    if (cancel) {
        result.Cancelled = true;
        return result;
    }
    auto pathOf = [&](const TTwinFile &file) -> const std::string & {
        return inputs[file.Paths.front()].Path;
    };
    for (const auto &[begin, end] : buckets) {
        TTwinGroup &group = result.Groups.emplace_back();
        group.Size = files[order[begin]].Identity.Size;
        std::vector<TFileIdentity> identities;
        for (size_t i = begin; i < end; ++i) {
            identities.push_back(files[order[i]].Identity);
        }
        const std::vector<bool> maybeSame = MaybeSameFiles(identities);
        for (size_t i = begin; i < end; ++i) {
            const std::uint32_t f = order[i];
            TTwinFile &file = group.Files.emplace_back();
            file.Identity = files[f].Identity;
            file.MaybeSameFile = maybeSame[i - begin];
            file.Paths.push_back(files[f].Input);
            for (const auto &[same, input] : namesOf(f))
                file.Paths.push_back(input);
            std::sort(file.Paths.begin(), file.Paths.end(),
                      [&](size_t a, size_t b) { return inputs[a].Path < inputs[b].Path; });
            progress.FilesDone.fetch_add(1);
        }
        std::sort(group.Files.begin(), group.Files.end(),
                  [&](const TTwinFile &a, const TTwinFile &b) { return pathOf(a) < pathOf(b); });
        result.BytesToGain += std::uint64_t(group.Size) * (DistinctFiles(identities) - 1);
    }
    std::sort(result.Groups.begin(), result.Groups.end(),
              [&](const TTwinGroup &a, const TTwinGroup &b) {
                  return a.Size != b.Size ? a.Size < b.Size
                                          : pathOf(a.Files.front()) < pathOf(b.Files.front());
              });
    return result;
}
