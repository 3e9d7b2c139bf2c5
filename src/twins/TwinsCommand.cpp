/*
 * Parses the pelmora-twins command line, scans the FOLDER and FILE arguments (and, on request, the
 * saved folder list) into one TFileLists, drops what no rule compares, and builds one report that
 * FormatTwins turns into output. The report comes from one of four paths: content hashes, media
 * durations, look fingerprints, or the list's own marks (size, near size, name, blanks, date,
 * part). The three reading paths run their work through WithProgressLine, which shows a polled
 * progress line on a terminal. NumberFiles then numbers distinct files by device and inode, so a
 * group of hard links alone is dropped. The exit status gathers every read failure met along the
 * way.
 */
#include "twins/TwinsCommand.h"

#include "Version.h"
#include "core/ConfigFolder.h"
#include "core/FileClass.h"
#include "core/ParallelFor.h"
#include "core/Scan.h"
#include "look/LookGroups.h"
#include "look/LookPrints.h"
#include "media/LengthTwins.h"
#include "media/MediaFacts.h"
#include "twins/ContentTwins.h"
#include "twins/OtherMounts.h"
#include "twins/TwinsOutput.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <map>
#include <numeric>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Near-size step in bytes, used for the FOLDER arguments unless --round or the folder list sets
// another.
constexpr std::int32_t defaultRound = 1024;
// Length step in seconds, also given to the look rule.
constexpr double defaultStep = 2;

// Parsed options. Kind is used only when none of Content, Length or Look is set; RunTwinsCommand
// tries those three flags in that order, so "--by look --by content" runs content.
struct TTwinsOptions
{
    std::uint16_t Kind = mkSameSize;
    bool Content = false;
    bool Length = false;
    bool Look = false;
    TSimilarity Similarity = TSimilarity::Normal;
    double Step = defaultStep;
    // Text a name must hold; read only with mkPartName.
    std::string PartName;
    // Parsed with from_chars into 32 bits, so 1 to 2147483647.
    std::int32_t Round = defaultRound;
    std::string ExtFilter;
    // Applies to the FOLDER arguments only; folder-list entries carry their own recursion.
    bool Recursive = true;
    bool FolderList = false;
    TTwinsFormat Format = TTwinsFormat::Text;
    bool Null = false;
    bool Help = false;
    bool Version = false;
    // Positional arguments in command-line order; each may be a folder or a single file.
    std::vector<std::string> Folders;
};

// The one exception RunTwinsCommand turns into a usage message and twinsBadUsage; any other
// exception passes through.
struct TUsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A mark kind overwrites Kind, while content, length and look only set their flag, which a later
// mark kind leaves set.
void ParseBy(const std::string &value, TTwinsOptions &options)
{
    static const std::pair<const char *, std::uint16_t> kinds[] = {
        {"size", mkSameSize},     {"near", mkNearSize}, {"name", mkSameName},
        {"nospace", mkSpaceName}, {"date", mkSameDate},
    };
    for (const auto &[name, kind] : kinds) {
        if (value == name) {
            options.Kind = kind;
            return;
        }
    }
    if (value == "content") {
        options.Content = true;
        return;
    }
    if (value == "length") {
        options.Length = true;
        return;
    }
    if (value == "look") {
        options.Look = true;
        return;
    }
    // Needs text after "part=": "part=" alone falls through to the error, "part=ab" sets PartName
    // to "ab".
    if (value.starts_with("part=") && value.size() > 5) {
        options.Kind = mkPartName;
        options.PartName = value.substr(5);
        return;
    }
    throw TUsageError("unknown --by rule: " + value);
}

// Walks the arguments once, left to right; a later option of the same name overwrites an earlier
// one, except that --by flags accumulate.
TTwinsOptions ParseArguments(const std::vector<std::string> &args)
{
    TTwinsOptions options;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Anything after "--", an empty argument, a word not starting with '-', and "-" by itself
        // are all folder arguments.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.Folders.push_back(arg);
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Only long options split at their first '=': "--ext=.a=b" gives ".a=b", while "-h=x"
        // stays whole and is an unknown option.
        if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
            hasValue = true;
        }
        // Consumes the next argument, moving i past it, even when it starts with '-': "--by
        // --help" reads "--help" as a rule and fails.
        auto takeValue = [&]() -> std::string {
            if (hasValue)
                return value;
            if (i + 1 >= args.size())
                throw TUsageError(arg + " needs a value");
            return args[++i];
        };
        auto noValue = [&] {
            if (hasValue)
                throw TUsageError(arg + " takes no value");
        };
        // "--=x" reaches here as "--" with a value, and noValue rejects it.
        if (arg == "--") {
            noValue();
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            noValue();
            options.Help = true;
        } else if (arg == "--version") {
            noValue();
            options.Version = true;
        } else if (arg == "--by")
            ParseBy(takeValue(), options);
        else if (arg == "--round") {
            const std::string text = takeValue();
            const char *end = text.data() + text.size();
            // Rejects trailing text ("10k"), values out of 32-bit range, and 0 or less; "1e3"
            // stops at 'e' and is rejected.
            const auto [stop, error] = std::from_chars(text.data(), end, options.Round);
            if (text.empty() || error != std::errc() || stop != end || options.Round < 1)
                throw TUsageError("--round needs a number of bytes from 1 to 2147483647");
        } else if (arg == "--step") {
            const std::string text = takeValue();
            const char *end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, options.Step);
            // The negated comparison also rejects NaN, and isfinite rejects "inf"; fractions such
            // as "0.5" pass.
            if (text.empty() || error != std::errc() || stop != end || !(options.Step >= 0) ||
                !std::isfinite(options.Step))
                throw TUsageError("--step needs a number of seconds, 0 or more");
        } else if (arg == "--similarity") {
            const std::string text = takeValue();
            // ParseSimilarity reports failure by returning false.
            if (!ParseSimilarity(text, options.Similarity))
                throw TUsageError("--similarity needs strict, normal or loose");
        } else if (arg == "--ext")
            options.ExtFilter = takeValue();
        else if (arg == "--no-recurse") {
            noValue();
            options.Recursive = false;
        } else if (arg == "--folder-list") {
            noValue();
            options.FolderList = true;
        } else if (arg == "--format") {
            const std::string format = takeValue();
            if (format == "text")
                options.Format = TTwinsFormat::Text;
            else if (format == "csv")
                options.Format = TTwinsFormat::Csv;
            else if (format == "json")
                options.Format = TTwinsFormat::Json;
            else
                throw TUsageError("unknown --format: " + format);
        } else if (arg == "--null" || arg == "-0") {
            noValue();
            options.Null = true;
        } else
            throw TUsageError("unknown option: " + arg);
    }
    // Checked after the loop, so the order of --null and --format does not matter.
    if (options.Null && options.Format != TTwinsFormat::Text)
        throw TUsageError("--null goes with --format text only");
    // --help and --version need no folder; --folder-list alone is enough to scan.
    if (!options.Help && !options.Version && options.Folders.empty() && !options.FolderList)
        throw TUsageError("no folder given");
    return options;
}

// Numbers the files of a group by who they are, in the order they come: hard links to one
// file share its number and follow its first name; marks the files that are maybe the same
// file through another mount. Returns how many files the group holds. A file gone since the
// scan is a file of its own.
size_t NumberFiles(std::vector<TTwinsEntry> &entries)
{
    // Identity of each distinct file, indexed like names.
    std::vector<TFileIdentity> files;
    std::vector<std::vector<TTwinsEntry>> names; // of each file
    // Maps (device, inode) to an index into files, so a hard link joins the names of the file met
    // first.
    std::map<std::pair<std::uint64_t, std::uint64_t>, size_t> fileOf;
    for (TTwinsEntry &entry : entries) {
        struct stat st;
        // stat follows links, but DropNonRegular has removed links already.
        if (::stat(entry.Path.c_str(), &st) == 0) {
            const TFileIdentity identity = IdentityOf(st);
            const auto [known, added] =
                fileOf.try_emplace({identity.Device, identity.Inode}, files.size());
            // A later name of a known file is appended to that file's names and adds no file.
            if (!added) {
                names[known->second].push_back(std::move(entry));
                continue;
            }
            files.push_back(identity);
        } else // like no other file
            files.push_back({0, 0, -1 - std::int64_t(files.size())});
        names.push_back({std::move(entry)});
    }
    // Indexed like files: true where another distinct file matches it on another device.
    const std::vector<bool> maybeSame = MaybeSameFiles(files);
    entries.clear();
    // Rebuilds entries file by file in first-seen order, each file's names together, numbered from
    // 1. Example: a, b, a2 (a hard link of a) become a(1), a2(1), b(2), and 2 is returned.
    for (size_t f = 0; f < names.size(); ++f) {
        for (TTwinsEntry &entry : names[f]) {
            entry.File = int(f + 1);
            entry.MaybeSameFile = maybeSame[f];
            entries.push_back(std::move(entry));
        }
    }
    // Maybe-same files still count separately here, so a pair seen through two mounts keeps its
    // group.
    return files.size();
}

// Progress shown on one line of a terminal, overwritten as it changes.
class TProgressLine
{
  public:
    // Draws only when err is a terminal, so piped or redirected errors stay free of control codes.
    explicit TProgressLine(std::FILE *err) : m_err(err), m_shown(::isatty(::fileno(err)) == 1) {}
    // Clears the line on destruction so that following output starts on a clean line.
    ~TProgressLine() { Show(""); }

    void Show(const std::string &text)
    {
        // Carriage return, then erase to the end of the line, then the new text in its place.
        if (m_shown)
            std::fprintf(m_err, "\r\033[K%s", text.c_str());
        if (m_shown)
            std::fflush(m_err);
    }

  private:
    // Not owned; closed by nobody here.
    std::FILE *m_err;
    bool m_shown;
};

// Returns work(), which runs on a worker beside this thread; meanwhile this thread shows
// progressText() on a progress line on err every 200 ms.
template <typename Work, typename ProgressText>
auto WithProgressLine(std::FILE *err, Work work, ProgressText progressText)
{
    // Default-constructed and filled by the worker, so the result type must be
    // default-constructible.
    decltype(work()) result;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // Sets done under the mutex before notifying, so the waiting thread cannot miss the end
    // between its check and its wait.
    const auto end = [&] {
        const std::lock_guard lock(mutex);
        done = true;
        ended.notify_one();
    };
    // Declared before the workers, so its destructor clears the progress line once the function
    // returns.
    TProgressLine line(err);
    // Two workers: the one numbered 1 runs the work, the other waits and redraws.
    RunWorkers(2, [&](unsigned worker) {
        if (worker == 1) {
            try {
                result = work();
            } catch (...) {
                end();
                throw;
            }
            end();
            return;
        }
        std::unique_lock lock(mutex);
        // wait_for returns false only after 200 ms with done still false, so progress is redrawn
        // every 200 ms and never for work that ends sooner.
        while (!ended.wait_for(lock, std::chrono::milliseconds(200), [&] { return done; }))
            line.Show(progressText());
    });
    return result;
}

// Decimal megabytes with one decimal: 1,234,567 bytes gives "1.2 MB".
std::string MegabytesText(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    return text;
}

std::string ProgressText(const TTwinProgress &progress)
{
    std::string text = "Reading " + MegabytesText(progress.BytesRead) + " of " +
                       MegabytesText(progress.BytesToRead) + ", " +
                       std::to_string(progress.FilesDone.load()) + " of " +
                       std::to_string(progress.FilesToCheck.load()) + " files";
    // A negative SecondsLeft means no rate yet, and then no time is shown.
    if (const double left = progress.SecondsLeft(); left >= 0) {
        // Rounded up, then split into minutes and seconds: 75.2 gives 76, shown as "1:16"; minutes
        // are not capped, so 3725 gives "62:05".
        const auto seconds = std::int64_t(std::ceil(left));
        char time[32];
        std::snprintf(time, sizeof time, ", %lld:%02lld left", (long long)(seconds / 60),
                      (long long)(seconds % 60));
        text += time;
    }
    return text;
}

// The content twins of the listed files, with progress on a terminal.
TTwinsReport ContentReport(const TFileLists &lists, std::FILE *err)
{
    std::vector<TTwinInput> inputs;
    std::vector<const TFileRec *> recs;
    // A hundred bytes an input: grown by doubling, the last copy would hold half as many again.
    inputs.reserve(size_t(lists.Count()));
    recs.reserve(size_t(lists.Count()));
    // inputs and recs grow together, so an input index from the result also indexes recs.
    for (int i = 0; i < lists.Count(); ++i) {
        const TFileRec *rec = lists.GetRec(i);
        // Folders in the list have no contents to compare.
        if (!(rec->Attr & faDirectory)) {
            // No identity is passed, so FindContentTwins learns each file's identity when it reads
            // it.
            inputs.push_back({rec->FullPath(), rec->Size});
            recs.push_back(rec);
        }
    }
    // Opens the default cache file; FindContentTwins uses it only if it is open.
    TFileFactCache cache(TFileFactCache::DefaultFileName());
    TTwinProgress progress;
    // Never set, so the search always runs to its end from here.
    const std::atomic<bool> cancel{false};
    const TTwinResult result = WithProgressLine(
        err, [&] { return FindContentTwins(inputs, {&cache}, progress, cancel); },
        [&] { return ProgressText(progress); });
    TTwinsReport report;
    report.HasGain = true;
    report.BytesToGain = result.BytesToGain;
    for (const TTwinGroup &group : result.Groups) {
        auto &entries = report.Groups.emplace_back();
        // Files are numbered from 1 within each group; all paths of one file (its hard links)
        // share that number.
        for (size_t f = 0; f < group.Files.size(); ++f) {
            for (const size_t input : group.Files[f].Paths)
                entries.push_back({inputs[input].Path, recs[input]->Size, recs[input]->Time,
                                   int(f + 1), group.Files[f].MaybeSameFile});
        }
    }
    // Kept in input order, as the result gives them.
    for (const TUnreadable &unreadable : result.Unreadable)
        report.Unreadable.emplace_back(inputs[unreadable.Input].Path, unreadable.Reason);
    return report;
}

// The files whose media durations lie within the step of each other, with progress on a
// terminal.
TTwinsReport LengthReport(const TFileLists &lists, double step, std::FILE *err)
{
    std::vector<std::string> paths;
    std::vector<const TFileRec *> recs;
    for (int i = 0; i < lists.Count(); ++i) {
        const TFileRec *rec = lists.GetRec(i);
        // Only names with a media extension are read.
        if (!(rec->Attr & faDirectory) && HasMediaExtension(rec->Name)) {
            paths.push_back(rec->FullPath());
            recs.push_back(rec);
        }
    }
    TFileFactCache cache(TFileFactCache::DefaultFileName());
    TMediaProgress progress;
    const std::atomic<bool> cancel{false};
    const std::vector<TMediaFacts> facts = WithProgressLine(
        err, [&] { return ReadMediaFacts(paths, {&cache}, progress, cancel); },
        [&] {
            return "Reading media facts, " + std::to_string(progress.FilesDone.load()) + " of " +
                   std::to_string(progress.FilesToRead.load()) + " files";
        });
    std::vector<TLengthEntry> lengths;
    // Relies on facts holding one entry per path, in path order, so i also indexes recs.
    for (size_t i = 0; i < facts.size(); ++i)
        lengths.push_back({facts[i].Seconds, MediaKindOf(facts[i], recs[i]->Name)});
    TTwinsReport report;
    report.HasDurations = true;
    // A file the parser gave up on (it crashed on it or took too long) is unread, not
    // lengthless.
    for (size_t i = 0; i < facts.size(); ++i) {
        // A non-empty Failure marks a file the reader gave up on.
        if (!facts[i].Failure.empty())
            report.Unreadable.emplace_back(paths[i], facts[i].Failure);
    }
    for (const auto &group :
         LengthTwinGroups(lengths, step, [&](size_t a, size_t b) { return paths[a] < paths[b]; })) {
        std::vector<TTwinsEntry> entries;
        for (const size_t i : group)
            entries.push_back({paths[i], recs[i]->Size, recs[i]->Time, 0, false, facts[i].Seconds});
        // A group whose names are all hard links to one file is dropped.
        if (NumberFiles(entries) >= 2)
            report.Groups.push_back(std::move(entries));
    }
    return report;
}

// The pictures and videos that look alike, each group's best-quality file marked to keep,
// with progress on a terminal.
TTwinsReport LookReport(const TFileLists &lists, const TTwinsOptions &options, std::FILE *err)
{
    std::vector<const TFileRec *> recs;
    for (int i = 0; i < lists.Count(); ++i) {
        const TFileRec *rec = lists.GetRec(i);
        if (!(rec->Attr & faDirectory) && IsLookCandidate(rec->Name))
            recs.push_back(rec);
    }
    std::vector<std::string> paths;
    for (const TFileRec *rec : recs)
        paths.push_back(rec->FullPath());
    // Groups list their files in path order.
    std::vector<size_t> order(paths.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return paths[a] < paths[b]; });
    std::vector<std::string> sortedPaths;
    std::vector<std::int64_t> sizes;
    for (const size_t i : order) {
        sortedPaths.push_back(paths[i]);
        sizes.push_back(recs[i]->Size);
    }
    TFileFactCache cache(TFileFactCache::DefaultFileName());
    TLookProgress progress;
    const std::atomic<bool> cancel{false};
    const std::vector<TLookPrint> prints = WithProgressLine(
        err, [&] { return ReadLookPrints(sortedPaths, {&cache, {}}, progress, cancel); },
        [&] {
            return "Reading pictures: " + std::to_string(progress.FilesDone.load()) + " of " +
                   std::to_string(progress.FilesToRead.load());
        });
    TTwinsReport report;
    report.HasKept = true;
    for (const auto &group : LookTwinGroups(prints, LookRuleOf(options.Similarity, options.Step))) {
        // Index of the file to keep in the same sorted numbering as group, so it can be compared
        // with i.
        const size_t kept = BestQualityOf(group, prints, sizes);
        std::vector<TTwinsEntry> entries;
        for (const size_t i : group) {
            const TFileRec *rec = recs[order[i]];
            TTwinsEntry &entry = entries.emplace_back(sortedPaths[i], rec->Size, rec->Time);
            entry.Kept = i == kept;
        }
        // Hard links to one file look alike without being two files.
        if (NumberFiles(entries) >= 2)
            report.Groups.push_back(std::move(entries));
    }
    // Unreadable pictures are reported in path order.
    for (size_t i = 0; i < prints.size(); ++i) {
        if (prints[i].Kind == TLookPrint::Unreadable)
            report.Unreadable.emplace_back(sortedPaths[i], prints[i].Reason);
    }
    return report;
}

TTwinsReport MarksReport(TFileLists &lists, const TTwinsOptions &options)
{
    TTwinsReport report;
    // The part rule makes one group of every matching file, so a single match is already a group.
    const size_t least = options.Kind == mkPartName ? 1 : 2;
    for (const auto &group : lists.TwinGroups(options.Kind, options.PartName)) {
        std::vector<TTwinsEntry> entries;
        for (const TFileRec *rec : group)
            entries.push_back({rec->FullPath(), rec->Size, rec->Time});
        // Sorted by path first, so NumberFiles numbers files in path order, each followed by its
        // hard links.
        std::sort(entries.begin(), entries.end(),
                  [](const TTwinsEntry &a, const TTwinsEntry &b) { return a.Path < b.Path; });
        if (NumberFiles(entries) >= least)
            report.Groups.push_back(std::move(entries));
    }
    // Sizes and dates come ordered by value; names have no order of their own here.
    if (options.Kind != mkSameSize && options.Kind != mkNearSize && options.Kind != mkSameDate) {
        std::sort(report.Groups.begin(), report.Groups.end(),
                  [](const auto &a, const auto &b) { return a.front().Path < b.front().Path; });
    }
    return report;
}

// Whether the text reached out whole; says why not on err.
bool Written(const std::string &text, std::FILE *out, std::FILE *err)
{
    // Cleared so that a stale errno from before the write is not reported as its cause.
    errno = 0;
    // A short fwrite still leads to the flush below, so buffered bytes are not silently lost.
    const bool whole = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // ferror also catches an error left from an earlier write on the same stream.
    if (std::fflush(out) == 0 && whole && !std::ferror(out))
        return true;
    std::fprintf(err, "pelmora-twins: cannot write the output: %s\n",
                 errno != 0 ? std::strerror(errno) : "write error");
    return false;
}

// A FOLDER argument, or a FILE (anything that is not a folder, or not there: that is said
// as a folder that cannot be read).
bool IsFolderArgument(const std::string &path)
{
    struct stat st;
    // stat follows links, so a link to a folder is a folder. If stat fails and lstat succeeds (a
    // link to nothing), it is a file; if both fail, a missing "/nope" becomes a folder argument,
    // and its scan reports "cannot read folder /nope".
    return ::stat(path.c_str(), &st) == 0 ? S_ISDIR(st.st_mode) : ::lstat(path.c_str(), &st) != 0;
}

// Names the folders a scan could not list; whether there were any.
bool ReportUnlisted(const std::vector<std::string> &unlisted, std::FILE *err)
{
    // Every folder is named, so the caller's failed flag comes out true whenever any is listed.
    for (const std::string &folder : unlisted)
        std::fprintf(err, "pelmora-twins: cannot read folder %s\n", folder.c_str());
    return !unlisted.empty();
}

// The saved folder list; false, said on err, when it is missing, cannot be read or holds a
// line that is no entry (the entries before it are kept).
bool LoadFolderList(TFolderLists &folderList, std::FILE *err)
{
    // The list is read from the pelmora config folder found from the program's folder.
    const std::string listFile = ConfigFolder(ProgramFolder(), "pelmora") + "/pelmora.lst";
    try {
        // Checked first so that a missing file is reported with the reason stat gives.
        if (struct stat st; ::stat(listFile.c_str(), &st) != 0) {
            std::fprintf(err, "pelmora-twins: cannot read %s: %s\n", listFile.c_str(),
                         std::strerror(errno));
            return false;
        }
        // A positive result is the number of the first line that is no entry; the entries before
        // it stay loaded.
        if (const int line = folderList.LoadFromFile(listFile); line > 0) {
            std::fprintf(err,
                         "pelmora-twins: %s: line %d is no folder-list entry; it and the lines "
                         "after it are not scanned\n",
                         listFile.c_str(), line);
            return false;
        }
    } catch (const std::exception &error) {
        std::fprintf(err, "pelmora-twins: %s\n", error.what());
        return false;
    }
    return true;
}

// Leaves out of the list what no twin rule compares: links, which are never twins (not even
// of their targets), and what is no regular file (FIFOs, sockets, devices, links to nothing),
// named on err.
void DropNonRegular(TFileLists &lists, std::FILE *err)
{
    std::vector<const TFileRec *> dropped;
    for (int i = 0; i < lists.Count(); ++i) {
        const TFileRec *rec = lists.GetRec(i);
        // Such entries are named here.
        if (rec->Attr & faSpecial)
            std::fprintf(err, "pelmora-twins: skipped %s: not a regular file\n",
                         rec->FullPath().c_str());
        // Collected and removed after the loop, so the counting loop sees an unchanged list.
        if (rec->Attr & faNeverTwin)
            dropped.push_back(rec);
    }
    lists.Remove(dropped);
}

} // namespace

// The help text printed by --help; it describes the rules, formats and exit statuses that the code
// above implements.
std::string TwinsUsage()
{
    return R"(Usage: pelmora-twins [OPTION]... FOLDER|FILE...
Prints the groups of files that seem to exist twice in the folders, scanned like an entry
of Pelmora's folder list, and among the files given by themselves.

Only --by content proves files to be copies: the same bytes. --by look proves pictures and
videos to show the same, in files that are not the same bytes. Every other rule (size, near,
name, nospace, date, part, length) finds files that only look alike; compare them before
deleting any.

  --by RULE        what makes two files twins (default: size):
                     size       exactly the same size
                     near       sizes within --round bytes of each other, chained
                     name       the same name, letter case ignored
                     nospace    names that differ but not without their blanks
                     date       modification times within two seconds, chained
                     part=TEXT  every file whose name holds TEXT (one group)
                     content    the same bytes (sizes, then XXH3-128 hashes of the first
                                and last 64 KiB and of the whole file; hard links to one
                                file count once and are listed together; empty files
                                are twins of each other). Hashes are kept in
                                $XDG_CACHE_HOME/pelmora/facts.sqlite for the next run
                     length     videos (or sounds) whose durations lie within
                                --step seconds of the shortest of their group, never
                                chained; still pictures never; ordered by duration,
                                then path (durations are read from the container
                                headers and kept in the same cache)
                     look       pictures that look the same (resized, recompressed,
                                converted, a little brighter or darker, a thin
                                border) and videos of one recording re-encoded:
                                fingerprints of the pictures and of five moments
                                of each video, kept in the same cache. Not found:
                                crops beyond a few per cent, mirrored pictures, a
                                video cut short. Each group's file to keep (most
                                pixels, then the higher bit rate, then the larger
                                file) is marked in csv and json
  --similarity S   for look: strict, normal (default) or loose; how many of the 64
                   fingerprint bits may differ: 4, 6 or 8
  --round BYTES    the near-size step for the FOLDER arguments (default: 1024)
  --step SECONDS   the length step, also for videos by look (default: 2; fractions
                   allowed)
  --ext "EXTS"     only files with these extensions, such as ".mp4 .mkv"
  --no-recurse     the FOLDER arguments without their subfolders
  --folder-list    also scan every entry of the saved folder list (pelmora.lst), each
                   with its own extensions, round size and recursion
  --format FORMAT  text (default): one path a line, a blank line between groups;
                   csv: group, file, size, date, maybe_same_file, path (every field
                   quoted), for look then kept ("yes" for the file to keep);
                   json: groups of files with file, size, date, maybe_same_file and
                   path (and kept for look), the files that could not be read, and for
                   content the bytes to gain. Bytes that are not UTF-8 are written as
                   \udc80..\udcff escapes. For length both also give each file's
                   duration in seconds (in csv before the path)
  --null, -0       text ending each path with a zero byte and each group with one more
                   (for xargs -0)
  --help, -h       this text
  --version        the version

A file is its device and inode. A folder reached by two paths (a link to it, two
spellings, one folder given inside another) is listed once, under the path met first.
Symbolic links to files are nobody's twins, not even their targets', and are left out;
FIFOs, sockets, devices and links to nothing are skipped and named on standard error.
"file" numbers the distinct files of a group: hard links to one file share its number and
are listed together, and a group holds two distinct files or more (part: one or more).
"maybe_same_file" is true for a file that another of its group matches in inode number,
size and modification time on another device: maybe the same file seen through another
mount (bindfs, a FUSE mirror); it never counts as space to gain.
Paths are printed as their exact bytes. Progress goes to standard error when that is a
terminal.

Exit status: 0 success, 1 bad usage, 2 a folder, a file, a compared file or the folder list
could not be read (the groups found are printed first), or the output could not be written.
)";
}

// Order matters: options, then help and version, then all scans, then the near-size step, then
// dropping non-regular entries, and only then one report, its output and its unreadable files.
int RunTwinsCommand(const std::vector<std::string> &args, std::FILE *out, std::FILE *err)
{
    TTwinsOptions options;
    try {
        // Only usage errors are caught; other exceptions leave the function.
        options = ParseArguments(args);
    } catch (const TUsageError &error) {
        std::fprintf(err, "pelmora-twins: %s\nTry 'pelmora-twins --help'.\n", error.what());
        return twinsBadUsage;
    }
    if (options.Help)
        return Written(TwinsUsage(), out, err) ? twinsOk : twinsUnreadable;
    if (options.Version)
        return Written(std::string("pelmora-twins (Pelmora) ") + PelmoraVersion + "\n", out, err)
                   ? twinsOk
                   : twinsUnreadable;

    // An argument is one folder even with a comma in its name; an entry of the folder list
    // may join several folders by commas.
    TFileLists lists;
    // Only the marks compare names.
    lists.KeysWhileScanning = !(options.Content || options.Length || options.Look);
    bool failed = false;
    for (const std::string &path : options.Folders) {
        // A FILE argument is scanned on its own; a failure is reported with errno as left by
        // ScanEntry.
        if (!IsFolderArgument(path)) {
            if (!ScanEntry(lists, path)) {
                std::fprintf(err, "pelmora-twins: cannot read %s: %s\n", path.c_str(),
                             std::strerror(errno));
                failed = true;
            }
            continue;
        }
        // Each FOLDER argument shares the command-line recursion, extension filter and near-size
        // step.
        const TFolderRec entry{path, options.Recursive, options.ExtFilter, options.Round};
        // The call comes before "|| failed", so it runs and reports even after an earlier failure.
        failed = ReportUnlisted(ScanFolder(lists, &entry, path), err) || failed;
    }
    std::int32_t round = options.Round;
    if (options.FolderList) {
        TFolderLists folderList;
        // A missing or bad list is a failure but does not stop the scan of the entries it did
        // load.
        failed = !LoadFolderList(folderList, err) || failed;
        for (int i = 0; i < folderList.Count(); ++i) {
            failed = ReportUnlisted(ScanFolderEntry(lists, *folderList.Get(i)), err) || failed;
            // Each entry overwrites the step, so it also replaces --round for the FOLDER
            // arguments: --round 500 with a last entry of 4096 uses 4096.
            round = folderList.Get(i)->RoundSize;
        }
    }
    // The near-size step: the last entry's, as when the program scans several entries.
    lists.RoundSize = round;
    // Runs after every scan, so links and special files from any source are dropped before any
    // rule sees them.
    DropNonRegular(lists, err);

    // Content goes before length, and length before look; marks are used only when none of the
    // three is set.
    const TTwinsReport report = options.Content  ? ContentReport(lists, err)
                                : options.Length ? LengthReport(lists, options.Step, err)
                                : options.Look   ? LookReport(lists, options, err)
                                                 : MarksReport(lists, options);
    const bool written = Written(FormatTwins(report, options.Format, options.Null), out, err);
    // Written after the output, and even when writing failed, so the groups found come first.
    for (const auto &[path, reason] : report.Unreadable)
        std::fprintf(err, "pelmora-twins: cannot read %s: %s\n", path.c_str(), reason.c_str());
    if (!written)
        return twinsUnreadable;
    // The summary goes only to a terminal and only for content, the one rule with bytes to gain.
    if (::isatty(::fileno(err)) == 1 && options.Content) {
        std::fprintf(err, "%zu groups, %s to gain\n", report.Groups.size(),
                     MegabytesText(report.BytesToGain).c_str());
    }
    // Any scan failure, bad folder list or unreadable compared file makes the exit status 2 even
    // when groups were found.
    return failed || !report.Unreadable.empty() ? twinsUnreadable : twinsOk;
}
