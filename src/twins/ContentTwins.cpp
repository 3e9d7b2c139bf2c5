#include "twins/ContentTwins.h"

#include "twins/OtherMounts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <thread>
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

enum TStage { stFirst, stLast, stWhole, stageCount };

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

// One distinct file: every input path that names it, and what is known of its contents.
struct TFile
{
    std::vector<size_t> Paths;
    TFileIdentity Identity;
    TFileKey Key; // of Paths.front()
    TContentHashes Hashes;
    bool Hashed = false; // hashes were read now, worth keeping in the cache
    std::string Error;   // set: unreadable, nobody's twin
};

// Runs job(index, buffer) for every index below count on the given number of threads. The
// buffer of each thread starts empty: a job that reads sizes it (a check answered by the
// cache then touches no memory for buffers at all).
template <typename Job> void RunParallel(size_t count, unsigned threads, Job job)
{
    if (count == 0)
        return;
    std::atomic<size_t> next{0};
    auto work = [&] {
        std::vector<char> buffer;
        for (size_t i; (i = next.fetch_add(1)) < count;)
            job(i, buffer);
    };
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < std::min<size_t>(threads, count); ++t)
        pool.emplace_back(work);
    work();
}

// The bytes still planned for the file after the given stage (stages cached need none).
std::uint64_t PlannedAfter(const TFile &file, int stage)
{
    std::uint64_t bytes = 0;
    for (int later = stage + 1; later < stageCount; ++later) {
        if (!HashOf(file.Hashes, later))
            bytes += StageBytes(later, file.Key.Size);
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

    // Hashes the stage's bytes of the file into its hashes, or sets its error. The open file
    // must still be the one the key was taken of, and must be as long as it was.
    void Hash(TFile &file, int stage, std::vector<char> &buffer)
    {
        const std::uint64_t length = StageBytes(stage, file.Key.Size);
        std::uint64_t done = 0;
        // O_NONBLOCK: should a pipe have taken the file's place, opening it must not hang;
        // O_NOFOLLOW: nor may a link put in its place lead elsewhere.
        const int fd = ::open(file.Key.Path.c_str(),
                              O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0)
            file.Error = std::strerror(errno);
        else {
            done = HashOpen(fd, file, stage, length, buffer);
            ::close(fd);
        }
        if (done < length) // what was not read will never be
            m_progress.BytesToRead.fetch_sub(length - done);
    }

  private:
    std::uint64_t HashOpen(int fd, TFile &file, int stage, std::uint64_t length,
                           std::vector<char> &buffer)
    {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            !(FileKeyOf(file.Key.Path, st) == file.Key)) {
            file.Error = "changed while being compared";
            return 0;
        }
        const off_t start = stage == stLast ? off_t(file.Key.Size - edgeBytes) : 0;
        if (buffer.empty())
            buffer.resize(chunkBytes);
        if (stage == stWhole)
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        XXH3_state_t *state = XXH3_createState();
        XXH3_128bits_reset(state);
        std::uint64_t done = 0;
        while (done < length && !m_cancel.load(std::memory_order_relaxed)) {
            const size_t want = size_t(std::min<std::uint64_t>(buffer.size(), length - done));
            const ssize_t got = ::pread(fd, buffer.data(), want, start + off_t(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                file.Error = got < 0 ? std::strerror(errno) : "changed while being compared";
                break;
            }
            XXH3_128bits_update(state, buffer.data(), size_t(got));
            done += std::uint64_t(got);
            m_progress.BytesRead.fetch_add(std::uint64_t(got), std::memory_order_relaxed);
        }
        // A file written to while it was read has no one set of bytes to compare.
        if (done == length && file.Error.empty() &&
            (::fstat(fd, &st) != 0 || !(FileKeyOf(file.Key.Path, st) == file.Key)))
            file.Error = "changed while being compared";
        if (done == length && file.Error.empty()) {
            XXH128_canonical_t canonical;
            XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state));
            THash128 hash;
            std::memcpy(hash.data(), canonical.digest, hash.size());
            HashOf(file.Hashes, stage) = hash;
            file.Hashed = true;
        }
        XXH3_freeState(state);
        return done;
    }

    TTwinProgress &m_progress;
    const std::atomic<bool> &m_cancel;
};

unsigned ThreadCount(unsigned asked)
{
    if (asked > 0)
        return asked;
    // Reading from the page cache scales with cores; from one disk, more threads than this
    // only make it seek.
    return std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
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
    const unsigned threads = ThreadCount(options.Threads);

    // Sizes: only files that share theirs with another go on.
    std::vector<size_t> bySize(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
        bySize[i] = i;
    std::sort(bySize.begin(), bySize.end(),
              [&](size_t a, size_t b) { return inputs[a].Size < inputs[b].Size; });
    std::vector<size_t> candidates;
    for (size_t first = 0; first < bySize.size();) {
        size_t last = first + 1;
        while (last < bySize.size() && inputs[bySize[last]].Size == inputs[bySize[first]].Size)
            ++last;
        if (last - first >= 2)
            candidates.insert(candidates.end(), bySize.begin() + long(first),
                              bySize.begin() + long(last));
        first = last;
    }

    // Who each candidate is: hard links to one file share device and inode. A symbolic link
    // is read as itself, and left out.
    struct TStatus
    {
        struct stat St;
        int Error = 0;
    };
    std::vector<TStatus> status(candidates.size());
    RunParallel(candidates.size(), threads, [&](size_t i, std::vector<char> &) {
        if (::lstat(inputs[candidates[i]].Path.c_str(), &status[i].St) != 0)
            status[i].Error = errno;
    });
    std::vector<TFile> files;
    std::vector<std::vector<size_t>> buckets; // indexes of files alike so far
    for (size_t first = 0; first < candidates.size();) {
        const std::int64_t size = inputs[candidates[first]].Size;
        std::map<std::pair<dev_t, ino_t>, size_t> byInode;
        std::vector<size_t> bucket;
        size_t last = first;
        for (; last < candidates.size() && inputs[candidates[last]].Size == size; ++last) {
            const size_t input = candidates[last];
            const TStatus &st = status[last];
            if (st.Error != 0)
                result.Unreadable.push_back({input, std::strerror(st.Error)});
            else if (S_ISLNK(st.St.st_mode))
                continue;
            else if (!S_ISREG(st.St.st_mode))
                result.Unreadable.push_back({input, "not a regular file"});
            else if (st.St.st_size != size)
                result.Unreadable.push_back({input, "changed since the scan"});
            else {
                const auto [at, added] =
                    byInode.try_emplace({st.St.st_dev, st.St.st_ino}, files.size());
                if (added) {
                    files.push_back({{input},
                                     IdentityOf(st.St),
                                     FileKeyOf(inputs[input].Path, st.St),
                                     {},
                                     false,
                                     {}});
                    bucket.push_back(at->second);
                } else
                    files[at->second].Paths.push_back(input);
            }
        }
        if (bucket.size() >= 2)
            buckets.push_back(std::move(bucket));
        first = last;
    }

    // What the cache knows, and what is left to read at most.
    {
        std::vector<size_t> alike;
        std::vector<TFileKey> keys;
        for (const auto &bucket : buckets) {
            for (const size_t f : bucket) {
                alike.push_back(f);
                keys.push_back(files[f].Key);
            }
        }
        if (options.Cache) {
            const std::vector<TContentHashes> cached = options.Cache->LookUpHashes(keys);
            for (size_t i = 0; i < alike.size(); ++i)
                files[alike[i]].Hashes = cached[i];
        }
        std::uint64_t planned = 0;
        for (const size_t f : alike)
            planned += PlannedAfter(files[f], -1);
        progress.BytesToRead.fetch_add(planned);
        progress.FilesToCheck.fetch_add(std::uint32_t(alike.size()));
    }

    // The stages: each splits the buckets by one more hash.
    THasher hasher(progress, cancel);
    for (int stage = stFirst; stage < stageCount && !cancel; ++stage) {
        std::vector<size_t> toHash;
        for (const auto &bucket : buckets) {
            for (const size_t f : bucket) {
                if (StageBytes(stage, files[f].Key.Size) > 0 && !HashOf(files[f].Hashes, stage))
                    toHash.push_back(f);
            }
        }
        RunParallel(toHash.size(), threads, [&](size_t i, std::vector<char> &buffer) {
            if (!cancel.load(std::memory_order_relaxed))
                hasher.Hash(files[toHash[i]], stage, buffer);
        });
        if (cancel)
            break;

        std::vector<std::vector<size_t>> split;
        auto settle = [&](size_t f) {
            progress.BytesToRead.fetch_sub(PlannedAfter(files[f], stage));
            progress.FilesDone.fetch_add(1);
        };
        for (auto &bucket : buckets) {
            std::map<THash128, std::vector<size_t>> byHash;
            for (const size_t f : bucket) {
                if (!files[f].Error.empty()) {
                    settle(f);
                    for (const size_t input : files[f].Paths)
                        result.Unreadable.push_back({input, files[f].Error});
                } else if (StageBytes(stage, files[f].Key.Size) == 0)
                    byHash[{}].push_back(f); // the stage tells nothing new of this size
                else
                    byHash[*HashOf(files[f].Hashes, stage)].push_back(f);
            }
            for (auto &[hash, alike] : byHash) {
                if (alike.size() >= 2)
                    split.push_back(std::move(alike));
                else
                    settle(alike.front());
            }
        }
        buckets.swap(split);
    }

    if (options.Cache) {
        std::vector<std::pair<TFileKey, TContentHashes>> learned;
        for (const TFile &file : files) {
            if (file.Hashed)
                learned.emplace_back(file.Key, file.Hashes);
        }
        options.Cache->StoreHashes(learned);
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
    for (const auto &bucket : buckets) {
        TTwinGroup &group = result.Groups.emplace_back();
        group.Size = files[bucket.front()].Key.Size;
        std::vector<TFileIdentity> identities;
        for (const size_t f : bucket)
            identities.push_back(files[f].Identity);
        const std::vector<bool> maybeSame = MaybeSameFiles(identities);
        for (size_t i = 0; i < bucket.size(); ++i) {
            TTwinFile &file =
                group.Files.emplace_back(TTwinFile{files[bucket[i]].Paths, maybeSame[i]});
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
