// Pelmora's extraction run over libarchive's own test archives: hundreds of small archives
// made to find faults in a reader (damaged, truncated, encrypted, hostile names, sizes that
// lie). The archives are not kept here: PELMORA_LIBARCHIVE_TESTS names a folder holding
// libarchive's test/*.uu files (from libarchive's source tree), decoded when the check runs;
// without it the check is skipped (exit 77).
//
// Each archive is extracted by this program started again (--one), in a process of its own
// under a time and memory watch, so an archive that hangs or eats memory costs that archive
// only and is reported. For each it reports and checks:
// - no crash;
// - no file outside the private folder: the extraction's $TMPDIR holds nothing but that
//   folder, which holds regular files only, and its working folder stays empty;
// - the members against `bsdtar -tf` (types from `bsdtar -tvf`), for every archive bsdtar
//   lists without error: every regular member's base name is extracted or named as left out,
//   and as many files are there as bsdtar lists regular members.
// Exit 0 when every check holds, 1 otherwise.
//
// Environment: PELMORA_LIBARCHIVE_TESTS (required), PELMORA_SUITE_SECONDS (processor time
// limit per archive, 20), PELMORA_SUITE_MEGABYTES (resident memory limit per archive, 2048: the
// sanitizers' shadow memory counts too), PELMORA_SUITE_VERBOSE (any value: a line for every
// archive).

#include "tree/Archive.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char *kBsdtar = "/usr/bin/bsdtar";
constexpr int kSkip = 77;
// What one extraction may write: the test archives are small; more is a size that lies.
constexpr std::int64_t kExtractLimit = std::int64_t(64) << 20;

// ---- Decoding uuencoded and base64 files ---------------------------------------------------

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// The bytes of the first "begin" (uuencode) or "begin-base64" block of the text; false when
// there is none. name: the file name its header gives.
bool Decode(const std::string &text, std::string &bytes, std::string &name)
{
    std::istringstream in(text);
    std::string line;
    bool base64 = false;
    while (std::getline(in, line)) {
        if (line.rfind("begin-base64 ", 0) == 0 || line.rfind("begin ", 0) == 0) {
            base64 = line.rfind("begin-base64 ", 0) == 0;
            const size_t mode = line.find(' ');
            const size_t space = line.find(' ', mode + 1);
            name = space == std::string::npos ? std::string() : line.substr(space + 1);
            break;
        }
    }
    if (!in)
        return false;
    bytes.clear();
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (base64) {
            if (line == "====")
                return true;
            unsigned buffer = 0;
            int bits = 0;
            for (char c : line) {
                const int value = Base64Value(c);
                if (value < 0)
                    continue;
                buffer = (buffer << 6) | unsigned(value);
                bits += 6;
                if (bits >= 8) {
                    bits -= 8;
                    bytes += char((buffer >> bits) & 0xFF);
                }
            }
            continue;
        }
        if (line == "end")
            return true;
        if (line.empty())
            continue;
        const int length = (line[0] - ' ') & 0x3F;
        std::string decoded;
        for (size_t i = 1; i + 3 < line.size() + 3 && int(decoded.size()) < length; i += 4) {
            unsigned quad[4];
            for (int k = 0; k < 4; ++k)
                quad[k] = i + k < line.size() ? unsigned((line[i + k] - ' ') & 0x3F) : 0;
            decoded += char((quad[0] << 2) | (quad[1] >> 4));
            decoded += char(((quad[1] & 0xF) << 4) | (quad[2] >> 2));
            decoded += char(((quad[2] & 0x3) << 6) | quad[3]);
        }
        decoded.resize(std::min<size_t>(decoded.size(), size_t(length)));
        bytes += decoded;
    }
    return true;
}

// ---- One extraction, in a process of its own ----------------------------------------------

const char *EndingName(TExtractResult::End end)
{
    switch (end) {
    case TExtractResult::AllRead:
        return "all-read";
    case TExtractResult::NotOpened:
        return "not-opened";
    case TExtractResult::NoArchive:
        return "no-archive";
    case TExtractResult::OutOfRoom:
        return "out-of-room";
    case TExtractResult::ReaderFailed:
        return "reader-failed";
    case TExtractResult::RestDamaged:
        return "rest-damaged";
    case TExtractResult::RestEncrypted:
        return "rest-encrypted";
    case TExtractResult::Stopped:
        return "stopped";
    }
    return "?";
}

// Names are written as hex, so any byte survives the line protocol.
std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    return hex;
}

std::string Unhex(const std::string &hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::vector<std::string> Entries(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// The format libarchive reads the file as with every format it has; "" for none.
std::string FormatOf(const std::string &path)
{
    archive *reader = archive_read_new();
    archive_read_support_filter_all(reader);
    archive_read_support_format_all(reader);
    std::string format;
    archive_entry *entry = nullptr;
    if (archive_read_open_filename(reader, path.c_str(), 10240) == ARCHIVE_OK &&
        archive_read_next_header(reader, &entry) >= ARCHIVE_WARN && archive_format_name(reader))
        format = archive_format_name(reader);
    archive_read_free(reader);
    return format;
}

// Extracts the archive with $TMPDIR at tmp and writes, one a line: "format NAME", "end
// ENDING", "left REASON HEXNAME", "renamed HEXNAME", "file HEXNAME" for each regular file in
// the private folder, "strange HEXNAME" for anything else there, "outside HEXNAME" for
// anything in tmp but the private folder.
int ExtractOne(const std::string &archive, const std::string &tmp)
{
    ::setenv("TMPDIR", tmp.c_str(), 1);
    TArchiveFile reader;
    reader.SetExtractLimit(kExtractLimit);
    const TExtractResult result = reader.Extract(archive);
    std::cout << "format " << FormatOf(archive) << "\n";
    std::cout << "end " << EndingName(result.Ending) << "\n";
    for (const TMemberLeftOut &member : result.LeftOut)
        std::cout << "left " << int(member.Why) << " " << Hex(member.Name) << "\n";
    for (const std::string &name : result.Renamed)
        std::cout << "renamed " << Hex(name) << "\n";
    const std::string temp = reader.TempFolder();
    for (const std::string &name : Entries(temp)) {
        struct stat info;
        const bool regular = ::lstat((temp + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
        std::cout << (regular ? "file " : "strange ") << Hex(name) << "\n";
    }
    const std::string tempName = fs::path(temp.substr(0, temp.size() - 1)).filename();
    for (const std::string &name : Entries(tmp))
        if (name != tempName)
            std::cout << "outside " << Hex(name) << "\n";
    std::cout.flush();
    return 0;
}

// ---- Running a process under a watch -------------------------------------------------------

struct Run
{
    std::string out;
    int exitCode = -1; // -1: it did not end by itself
    int signal = 0;
    bool timedOut = false;
    bool tooBig = false;
    long peakKB = 0;
    double seconds = 0;   // on the clock
    double processor = 0; // of processor time
};

// Processor seconds the process has used so far.
double ProcessorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The fields after the command's name (in parentheses, maybe with blanks).
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index)
        if (index == 14 || index == 15)
            ticks += std::atof(field.c_str());
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

long ResidentKB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Runs the program in cwd, its output caught and its errors written to errors, killed (with
// its process group) past the processor seconds or the resident size. Processor time rather
// than time on the clock, so a machine busy with other work does not make an archive count
// as hanging; the clock stops it only at ten times the seconds.
Run RunWatched(const std::vector<std::string> &argv, const std::string &cwd, int seconds,
               long limitKB, const std::string &errors = "/dev/null")
{
    Run run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::dup2(pipeFds[1], 1);
        const int errorFd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(errorFd, 2);
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        std::vector<char *> args;
        for (const std::string &argument : argv)
            args.push_back(const_cast<char *>(argument.c_str()));
        args.push_back(nullptr);
        // As a build without the sanitizer would: a huge allocation that fails gives null to
        // the library (which handles it) rather than ending the process.
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        ::setenv("ASAN_OPTIONS", (asan + ":allocator_may_return_null=1").c_str(), 1);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    rusage usage{};
    bool ended = false;
    bool killed = false;
    while (!ended) {
        pollfd readable{pipeFds[0], POLLIN, 0};
        ::poll(&readable, 1, 50);
        char buffer[65536];
        for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            run.out.append(buffer, size_t(got));
        if (::wait4(child, &status, WNOHANG, &usage) == child) {
            ended = true;
            break;
        }
        if (killed)
            continue;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.timedOut = ProcessorSeconds(child) > seconds || elapsed > 10.0 * seconds;
        run.tooBig = ResidentKB(child) > limitKB;
        if (run.timedOut || run.tooBig) {
            ::kill(-child, SIGKILL);
            killed = true;
        }
    }
    for (char buffer[65536]; true;) {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        run.out.append(buffer, size_t(got));
    }
    ::close(pipeFds[0]);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKB = usage.ru_maxrss;
    run.processor = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

// ---- Comparing with bsdtar -----------------------------------------------------------------

// Undoes bsdtar's escaping of names in listings: "\\", "\n" and the like, "\ooo" octal.
std::string Unescape(const std::string &line)
{
    std::string bytes;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            bytes += line[i];
            continue;
        }
        const char c = line[++i];
        const std::string simple = "abfnrtv\\";
        const std::string meant = "\a\b\f\n\r\t\v\\";
        if (const size_t at = simple.find(c); at != std::string::npos)
            bytes += meant[at];
        else if (i + 2 < line.size() && std::isdigit(static_cast<unsigned char>(c))) {
            bytes += char(std::stoi(line.substr(i, 3), nullptr, 8));
            i += 2;
        } else
            bytes += c;
    }
    return bytes;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string BaseName(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

struct Outcome
{
    std::string format;
    std::string ending;
    std::multiset<std::string> files;
    std::set<std::string> renamed;
    std::vector<std::pair<int, std::string>> leftOut;
    std::vector<std::string> strange, outside;
};

Outcome Parse(const std::string &out)
{
    Outcome outcome;
    for (const std::string &line : Lines(out)) {
        const size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (kind == "format")
            outcome.format = rest;
        else if (kind == "end")
            outcome.ending = rest;
        else if (kind == "file")
            outcome.files.insert(Unhex(rest));
        else if (kind == "renamed")
            outcome.renamed.insert(Unhex(rest));
        else if (kind == "strange")
            outcome.strange.push_back(Unhex(rest));
        else if (kind == "outside")
            outcome.outside.push_back(Unhex(rest));
        else if (kind == "left") {
            const size_t second = rest.find(' ');
            outcome.leftOut.emplace_back(
                std::stoi(rest.substr(0, second)),
                second == std::string::npos ? "" : Unhex(rest.substr(second + 1)));
        }
    }
    return outcome;
}

// How the members differ from bsdtar's listing; "" when they agree. members: the base names
// of bsdtar's regular members (not hard links) that the extraction takes.
std::string Disagreement(const Outcome &outcome, const std::vector<std::string> &members)
{
    std::set<std::string> accounted;
    for (const std::string &file : outcome.files)
        if (!outcome.renamed.count(file))
            accounted.insert(file);
    for (const auto &[why, name] : outcome.leftOut)
        accounted.insert(name);
    std::string missing;
    for (const std::string &name : std::set<std::string>(members.begin(), members.end()))
        if (!accounted.count(name))
            missing += " '" + name + "'";
    const size_t had = outcome.files.size() + outcome.leftOut.size();
    std::string text;
    if (!missing.empty())
        text += "not extracted and not named:" + missing + "; ";
    if (had != members.size())
        text += std::to_string(members.size()) + " regular members listed, " +
                std::to_string(outcome.files.size()) + " extracted + " +
                std::to_string(outcome.leftOut.size()) + " named as left out";
    return text;
}

// The base names of the regular members bsdtar lists, as the extraction names them ("" and
// "." and ".." are no names it can take); false when bsdtar does not list the archive whole.
bool ListedMembers(const std::string &archive, const std::string &cwd, int seconds, long limitKB,
                   std::vector<std::string> &members)
{
    const Run names = RunWatched({kBsdtar, "-tf", archive}, cwd, seconds, limitKB);
    const Run verbose = RunWatched({kBsdtar, "-tvf", archive}, cwd, seconds, limitKB);
    if (names.exitCode != 0 || verbose.exitCode != 0)
        return false;
    const std::vector<std::string> nameLines = Lines(names.out);
    const std::vector<std::string> typeLines = Lines(verbose.out);
    if (nameLines.size() != typeLines.size())
        return false;
    for (size_t i = 0; i < nameLines.size(); ++i) {
        // Regular files, and hard links (shown as "h" in some formats, "-" in others).
        if (typeLines[i].empty() || (typeLines[i][0] != '-' && typeLines[i][0] != 'h'))
            continue;
        const std::string name = BaseName(Unescape(nameLines[i]));
        if (!name.empty() && name != "." && name != "..")
            members.push_back(name);
    }
    return true;
}

int Setting(const char *variable, int fallback)
{
    const char *value = std::getenv(variable);
    return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program does: libarchive gives names in the locale's character set.
    std::setlocale(LC_ALL, "");
    if (argc == 4 && std::string(argv[1]) == "--one")
        return ExtractOne(argv[2], argv[3]);

    const char *source = std::getenv("PELMORA_LIBARCHIVE_TESTS");
    if (!source || !fs::is_directory(source)) {
        std::cout << "Skipped: PELMORA_LIBARCHIVE_TESTS names no folder. Set it to a folder "
                     "holding libarchive's test/*.uu files (libarchive/test of its source "
                     "tree) to run Pelmora's extraction over them.\n";
        return kSkip;
    }
    if (!fs::exists(kBsdtar)) {
        std::cout << "Skipped: " << kBsdtar << " (libarchive-tools) is not installed.\n";
        return kSkip;
    }
    const int seconds = Setting("PELMORA_SUITE_SECONDS", 20);
    const long limitKB = long(Setting("PELMORA_SUITE_MEGABYTES", 2048)) * 1024;
    const bool verbose = std::getenv("PELMORA_SUITE_VERBOSE") != nullptr;
    const std::string self = fs::canonical("/proc/self/exe");

    std::string work = (fs::temp_directory_path() / "pelmora-suite-XXXXXX").string();
    if (!::mkdtemp(work.data()))
        return 1;
    fs::create_directories(work + "/archives");

    std::vector<fs::path> sources;
    for (const auto &entry : fs::directory_iterator(source))
        if (entry.path().extension() == ".uu")
            sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());

    int decoded = 0, undecodable = 0, faults = 0, listed = 0, agreeing = 0, cut = 0, byDesign = 0,
        timedOut = 0, tooBig = 0;
    std::map<std::string, int> endings;
    long peakKB = 0;
    double slowest = 0, totalSeconds = 0;
    std::string slowestName;
    for (const fs::path &uu : sources) {
        std::ifstream in(uu, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::string bytes, name;
        if (!Decode(text, bytes, name)) {
            ++undecodable;
            continue;
        }
        ++decoded;
        const std::string archiveName = uu.stem().string();
        const std::string archive = work + "/archives/" + archiveName;
        std::ofstream(archive, std::ios::binary) << bytes;
        const std::string sandbox = work + "/run/" + archiveName;
        fs::create_directories(sandbox + "/tmp");
        fs::create_directories(sandbox + "/cwd");

        const Run run = RunWatched({self, "--one", archive, sandbox + "/tmp"}, sandbox + "/cwd",
                                   seconds, limitKB, sandbox + "/errors");
        const Outcome outcome = Parse(run.out);
        peakKB = std::max(peakKB, run.peakKB);
        totalSeconds += run.processor;
        if (run.processor > slowest) {
            slowest = run.processor;
            slowestName = archiveName;
        }
        std::vector<std::string> problems;
        if (run.timedOut) {
            ++timedOut;
            problems.push_back("took more than " + std::to_string(seconds) +
                               " s of processor time (killed)");
        } else if (run.tooBig) {
            ++tooBig;
            problems.push_back("passed " + std::to_string(limitKB / 1024) +
                               " MB resident (killed)");
        } else if (run.exitCode != 0) {
            ++faults;
            problems.push_back(run.signal ? "FAULT: crashed, signal " + std::to_string(run.signal)
                                          : "FAULT: exit code " + std::to_string(run.exitCode));
            std::ifstream errors(sandbox + "/errors");
            std::string line;
            for (int shown = 0; shown < 12 && std::getline(errors, line); ++shown)
                problems.push_back("  " + line);
        } else
            ++endings[outcome.ending];
        // Nothing may be left beside the private folder, nor in the working folder, nor
        // anything but regular files in it; and the reader removes its folder when it goes.
        const bool left = !Entries(sandbox + "/cwd").empty() ||
                          (!run.timedOut && !run.tooBig && !Entries(sandbox + "/tmp").empty());
        if (!outcome.outside.empty() || !outcome.strange.empty() || left) {
            ++faults;
            problems.push_back("FAULT: an entry outside the private folder or no regular "
                               "file in it, or the folder left behind");
        }
        std::vector<std::string> members;
        if (!run.timedOut && !run.tooBig && run.exitCode == 0 &&
            ListedMembers(archive, sandbox + "/cwd", seconds, limitKB, members)) {
            ++listed;
            const std::string disagreement = Disagreement(outcome, members);
            // Members after the one that met the limit are not read, so not named.
            if (outcome.ending == "no-archive" && outcome.format.rfind("mtree", 0) == 0) {
                ++byDesign;
                problems.push_back("mtree, not read here: a list of names without their data");
            } else if (outcome.ending == "out-of-room") {
                ++cut;
                problems.push_back("stopped at the limit of " +
                                   std::to_string(kExtractLimit >> 20) + " MB");
            } else if (disagreement.empty())
                ++agreeing;
            else {
                ++faults;
                problems.push_back("FAULT: against bsdtar: " + disagreement);
            }
        }
        if (verbose || !problems.empty()) {
            std::cout << archiveName << " (" << outcome.format << "): " << outcome.ending << ", "
                      << outcome.files.size() << " files, " << outcome.leftOut.size()
                      << " left out, " << outcome.renamed.size() << " renamed, "
                      << run.peakKB / 1024 << " MB, " << run.processor << " s processor, "
                      << run.seconds << " s clock";
            for (const std::string &problem : problems)
                std::cout << "; " << problem;
            std::cout << std::endl;
        }
        fs::remove_all(sandbox);
    }
    fs::remove_all(work);

    std::cout << "\n"
              << sources.size() << " .uu files, " << decoded << " decoded, " << undecodable
              << " without an encoded file\n";
    std::cout << "Endings:";
    for (const auto &[ending, count] : endings)
        std::cout << " " << ending << " " << count;
    std::cout << "\n"
              << listed << " listed whole by bsdtar, " << agreeing
              << " of them with the same members, " << cut << " stopped at the limit, " << byDesign
              << " mtree lists (no archive here)\n"
              << timedOut << " past " << seconds << " s of processor time, " << tooBig << " past "
              << limitKB / 1024 << " MB resident (killed: libarchive does not return)\n"
              << "Largest resident size " << peakKB / 1024 << " MB; slowest " << slowestName << " "
              << slowest << " s of processor time; all " << totalSeconds << " s\n"
              << faults << " faults\n";
    return faults == 0 ? 0 : 1;
}
