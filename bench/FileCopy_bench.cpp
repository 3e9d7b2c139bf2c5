// Copying one large file with the file operation and with cp, side by side on the same file
// and file system. The file is $PELMORA_BENCH_COPY_FILE (bench/copy_vs_cp.sh makes one of
// 2 GB); without it a 256 MB file is made in $TMPDIR. Copies go to a folder beside the file.

#include "platform/FileOperation.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

std::string makeSourceFile()
{
    const char *tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelmora-bench-copy.bin";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> block(1 << 20);
    std::mt19937 random(1);
    for (char &byte : block)
        byte = char(random());
    for (int i = 0; i < 256; ++i) {
        block[0] = char(i); // no two blocks alike
        if (fd < 0 || ::write(fd, block.data(), block.size()) != ssize_t(block.size()))
            throw std::runtime_error("cannot write " + path);
    }
    ::close(fd);
    return path;
}

const std::string &sourceFile()
{
    static const std::string path = [] {
        const char *given = std::getenv("PELMORA_BENCH_COPY_FILE");
        return given && *given ? std::string(given) : makeSourceFile();
    }();
    return path;
}

std::string destFolder()
{
    const std::string &source = sourceFile();
    const std::string folder = source.substr(0, source.rfind('/') + 1) + "pelmora-bench-copies/";
    ::mkdir(folder.c_str(), 0755);
    return folder;
}

std::int64_t fileSize(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// Removes the copy and writes back what the copy left in the page cache, so no run pays for
// the one before it.
void cleanUp(benchmark::State &state, const std::string &copy)
{
    state.PauseTiming();
    ::unlink(copy.c_str());
    ::sync();
    state.ResumeTiming();
}

std::string copyPath()
{
    return destFolder() + sourceFile().substr(sourceFile().rfind('/') + 1);
}

bool copyWithFileOperation()
{
    FileOperation operation(FileOpKind::Copy, {sourceFile()}, destFolder());
    return operation.run().done.size() == 1;
}

bool copyWithCp()
{
    std::string source = sourceFile();
    std::string target = copyPath();
    char cp[] = "cp";
    char *argv[] = {cp, source.data(), target.data(), nullptr};
    pid_t pid;
    int status = 0;
    return ::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) == 0 &&
           ::waitpid(pid, &status, 0) == pid && status == 0;
}

template <bool (*copy)()> void Copy(benchmark::State &state)
{
    for (auto _ : state) {
        if (!copy())
            state.SkipWithError("the copy failed");
        cleanUp(state, copyPath());
    }
    state.SetBytesProcessed(state.iterations() * fileSize(sourceFile()));
}

// Alternating the two, several times and each in turn first, so changes in the machine's load
// meet both alike.
void registerBenchmarks()
{
    for (int round = 0; round < 7; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool ours = (round + turn) % 2 == 0;
            benchmark::RegisterBenchmark(ours ? "CopyWithFileOperation" : "CopyWithCp",
                                         ours ? Copy<copyWithFileOperation> : Copy<copyWithCp>)
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    registerBenchmarks();
    // One untimed copy with each brings the source into the page cache and the disk up to
    // speed; the source's own writing is not charged to the first copy either.
    for (bool (*copy)() : {copyWithFileOperation, copyWithCp}) {
        copy();
        ::unlink(copyPath().c_str());
    }
    ::sync();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
