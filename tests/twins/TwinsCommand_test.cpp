#include "LookSamples.h"
#include "MediaSamples.h"
#include "RandomBytes.h"
#include "RunProgram.h"
#include "TestDir.h"
#include "core/FolderLists.h"
#include "twins/TwinsCommand.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

std::string ReplaceAll(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A small collection with one pair of each kind of twin:
//   a.mp4, sub/A.MP4  same bytes (so size and name too), 2024-03-01 10:00:00 and 12:00:00
//   imp.mkv           same size, other bytes
//   near.mp4          1500 bytes, 2024-03-01 10:00:01: a date twin of a.mp4
//   my file.txt, myfile.txt: 10 and 20 bytes, names equal without blanks
class TwinsCommand : public ::testing::Test
{
  protected:
    TwinsCommand()
    {
        const std::string bytes = RandomBytes(1000, 1);
        dir.file("a.mp4", bytes);
        dir.file("sub/A.MP4", bytes);
        dir.file("imp.mkv", RandomBytes(1000, 2));
        dir.file("near.mp4", RandomBytes(1500, 3));
        dir.file("my file.txt", RandomBytes(10, 4));
        dir.file("myfile.txt", RandomBytes(20, 5));
        const char *names[] = {"a.mp4",    "sub/A.MP4",   "imp.mkv",
                               "near.mp4", "my file.txt", "myfile.txt"};
        const int hours[] = {10, 12, 14, 10, 16, 18};
        for (int i = 0; i < 6; ++i)
            dir.setTime(names[i], 2024, 3, 1, hours[i], 0, i == 3 ? 1 : 0);
    }

  public:
    // Runs the tool with a cache and a config folder of the test's own.
    ProgramRun Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), TWINS_EXE);
        return RunProgram(args, {{"XDG_CACHE_HOME", home / "cache"},
                                 {"PELMORA_CONFIG_DIR", home.folder("config")}});
    }

    TestDir dir, home;
};

struct TOutputCase
{
    const char *Name;
    std::vector<std::string> Args; // "D/" stands for the collection's folder
    std::string Out;               // likewise
};

class TwinsCommandOutput : public TwinsCommand, public ::testing::WithParamInterface<TOutputCase>
{
};

// Each rule finds its twins, printed in each format.
TEST_P(TwinsCommandOutput, PrintsTheGroups)
{
    std::vector<std::string> args;
    for (const std::string &arg : GetParam().Args)
        args.push_back(ReplaceAll(arg, "D/", dir.path()));
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.ExitCode, twinsOk) << run.Err;
    EXPECT_EQ(run.Out, ReplaceAll(GetParam().Out, "D/", dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwinsCommandOutput,
    ::testing::Values(
        TOutputCase{"content", {"--by", "content", "D/"}, "D/a.mp4\nD/sub/A.MP4\n"},
        TOutputCase{"size_is_the_default", {"D/"}, "D/a.mp4\nD/imp.mkv\nD/sub/A.MP4\n"},
        TOutputCase{"near",
                    {"--by=near", "--round", "600", "D/"},
                    "D/my file.txt\nD/myfile.txt\n\nD/a.mp4\nD/imp.mkv\nD/near.mp4\nD/sub/A.MP4\n"},
        TOutputCase{"name", {"--by", "name", "D/"}, "D/a.mp4\nD/sub/A.MP4\n"},
        TOutputCase{"nospace", {"--by", "nospace", "D/"}, "D/my file.txt\nD/myfile.txt\n"},
        TOutputCase{"date", {"--by", "date", "D/"}, "D/a.mp4\nD/near.mp4\n"},
        TOutputCase{"part", {"--by", "part=file", "D/"}, "D/my file.txt\nD/myfile.txt\n"},
        TOutputCase{"ext", {"--ext", ".mp4", "D/"}, "D/a.mp4\nD/sub/A.MP4\n"},
        TOutputCase{"no_recurse", {"--no-recurse", "D/"}, "D/a.mp4\nD/imp.mkv\n"},
        TOutputCase{"null",
                    {"--null", "--by", "name", "D/", "--by", "nospace"},
                    "D/my file.txt\0D/myfile.txt\0"s},
        TOutputCase{"csv",
                    {"--format", "csv", "--by", "name", "D/"},
                    "\"group\",\"file\",\"size\",\"date\",\"maybe_same_file\",\"path\"\n"
                    "\"1\",\"1\",\"1000\",\"2024-03-01 10:00:00\",\"false\",\"D/a.mp4\"\n"
                    "\"1\",\"2\",\"1000\",\"2024-03-01 12:00:00\",\"false\",\"D/sub/A.MP4\"\n"},
        TOutputCase{"json_content",
                    {"--format=json", "--by", "content", "D/"},
                    "{\"groups\": [\n"
                    "  {\"group\": 1, \"files\": [\n"
                    "    {\"file\": 1, \"size\": 1000, \"date\": \"2024-03-01 10:00:00\", "
                    "\"maybe_same_file\": false, \"path\": \"D/a.mp4\"},\n"
                    "    {\"file\": 2, \"size\": 1000, \"date\": \"2024-03-01 12:00:00\", "
                    "\"maybe_same_file\": false, \"path\": \"D/sub/A.MP4\"}]}\n"
                    "],\n\"unreadable\": [],\n\"bytes_to_gain\": 1000}\n"}),
    [](const auto &info) { return std::string(info.param.Name); });

// With --null an empty record parts two groups.
TEST_F(TwinsCommand, NullPartsGroupsWithAnEmptyRecord)
{
    const ProgramRun run = Run({"--null", "--by", "near", "--round", "600", dir.path()});
    const std::string d = dir.path();
    EXPECT_EQ(run.Out, d + "my file.txt" + '\0' + d + "myfile.txt" + '\0' + '\0' + d + "a.mp4" +
                           '\0' + d + "imp.mkv" + '\0' + d + "near.mp4" + '\0' + d + "sub/A.MP4" +
                           '\0');
}

// Wrong usage ends with 1 and a message, printing no groups.
TEST_F(TwinsCommand, BadUsageExitsWithOne)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--by", "bogus", dir.path()},
        {"--by", "part=", dir.path()},
        {},
        {"--round", "0", dir.path()},
        {"--round", "12x", dir.path()},
        {"--format", "xml", dir.path()},
        {"--null", "--format", "csv", dir.path()},
        {"--frobnicate", dir.path()},
        {"--by"},
        {"--no-recurse=yes", dir.path()},
    };
    for (const auto &args : cases) {
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.ExitCode, twinsBadUsage) << ::testing::PrintToString(args);
        EXPECT_TRUE(run.Out.empty());
        EXPECT_NE(run.Err.find("pelmora-twins: "), std::string::npos);
    }
}

// A folder that cannot be read ends with 2, after the groups of the others are printed.
TEST_F(TwinsCommand, UnreadableFolderExitsWithTwoAfterPrinting)
{
    const ProgramRun run = Run({"--by", "name", dir.path(), dir / "missing"});
    EXPECT_EQ(run.ExitCode, twinsUnreadable);
    EXPECT_EQ(run.Out, dir / "a.mp4\n" + dir / "sub/A.MP4\n");
    EXPECT_NE(run.Err.find("cannot read folder " + dir / "missing/"), std::string::npos);
}

// A file that cannot be read cannot be compared: reported, exit 2, never a twin.
TEST_F(TwinsCommand, UnprivilegedUnreadableFileIsReportedInJson)
{
    dir.file("locked.mp4", RandomBytes(1000, 1));
    ASSERT_EQ(::chmod((dir / "locked.mp4").c_str(), 0), 0);
    const ProgramRun run =
        Run({"--by", "content", "--format", "json", "--ext", ".mp4", dir.path()});
    EXPECT_EQ(run.ExitCode, twinsUnreadable);
    EXPECT_NE(run.Out.find("\"unreadable\": [\n  {\"path\": \"" + dir / "locked.mp4\", \"reason\": "
                                                                        "\"Permission denied\"}"),
              std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("\"path\": \"" + dir / "a.mp4\"}"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("\"path\": \"" + dir / "locked.mp4\"}"), std::string::npos) << run.Out;
}

// What is no regular file (a FIFO, a link to nothing) is skipped and named, every regular
// file read: the exit status stays 0 (the fault: a FIFO made the run fail as unreadable,
// or opening one hung).
TEST_F(TwinsCommand, FifosAndLinksToNothingAreSkippedAndNamed)
{
    ASSERT_EQ(::mkfifo((dir / "pipe.mp4").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("nowhere.mp4", (dir / "broken.mp4").c_str()), 0);
    dir.file("empty.mp4");
    for (const char *rule : {"content", "size", "date"}) {
        SCOPED_TRACE(rule);
        const ProgramRun run = Run({"--by", rule, "--format", "json", "--ext", ".mp4", dir.path()});
        EXPECT_EQ(run.ExitCode, twinsOk) << run.Err;
        for (const char *name : {"pipe.mp4", "broken.mp4"}) {
            EXPECT_NE(run.Err.find("skipped " + dir / name + ": not a regular file\n"),
                      std::string::npos)
                << run.Err;
            EXPECT_EQ(run.Out.find(dir / name), std::string::npos) << run.Out;
        }
        EXPECT_NE(run.Out.find("\"unreadable\": []"), std::string::npos) << run.Out;
    }
}

// Paths keep their exact bytes in text; JSON escapes what is not UTF-8 so it reads back.
TEST_F(TwinsCommand, PathsAreExactBytes)
{
    const std::string odd = "odd\xff\"q\\\x01.bin";
    dir.file(odd, "x");
    dir.file("sub/" + odd, "x");
    const ProgramRun text = Run({"--by", "content", "--ext", ".bin", dir.path()});
    EXPECT_EQ(text.Out, dir / odd + "\n" + dir / "sub/" + odd + "\n");
    const ProgramRun json = Run({"--by", "name", "--format", "json", "--ext", ".bin", dir.path()});
    EXPECT_NE(json.Out.find("\"path\": \"" + dir / "odd\\udcff\\\"q\\\\\\u0001.bin\"}"),
              std::string::npos)
        << json.Out;
}

// --folder-list scans the saved entries, each with its own settings (here: two folders in
// one entry, not recursive).
TEST_F(TwinsCommand, FolderListScansTheSavedEntries)
{
    TFolderLists saved;
    saved.AddFolder(dir / "sub/," + dir.path(), false, 1024, "");
    saved.SaveToFile(home.folder("config") + "pelmora.lst");
    const ProgramRun run = Run({"--folder-list", "--by", "name"});
    EXPECT_EQ(run.ExitCode, twinsOk) << run.Err;
    EXPECT_EQ(run.Out, dir / "a.mp4\n" + dir / "sub/A.MP4\n");
}

// The second content check of an unchanged folder answers from the cache kept under
// $XDG_CACHE_HOME/pelmora.
TEST_F(TwinsCommand, ContentHashesAreCachedUnderXdgCacheHome)
{
    const ProgramRun first = Run({"--by", "content", dir.path()});
    EXPECT_TRUE(PathExists(home / "cache/pelmora/facts.sqlite"));
    EXPECT_EQ(Run({"--by", "content", dir.path()}).Out, first.Out);
}

struct TLengthCase
{
    const char *Step;
    std::vector<std::vector<std::string>> Groups; // names in the samples' folder
};

// --by length groups the media files by duration within the step of the group's shortest,
// videos apart from sounds, ordered by duration then path, from the facts it keeps in the
// cache; non-media, damaged and still files are nobody's twins (the faults: a text named .mp4
// or a cut file joining a group; a tone joining the videos; a chain of groups).
TEST_F(TwinsCommand, LengthGroupsFollowTheStep)
{
    if (!FfmpegAvailable())
        GTEST_SKIP() << noFfmpeg;
    TestDir media;
    const TMediaSamples samples(media.path());
    ASSERT_TRUE(samples.Ok);
    // Durations: clip.mp4 5.0, clip small.mkv 5.04, long.mp4 9.0, tone.m4a 12.0.
    const TLengthCase cases[] = {
        {nullptr, {{"clip.mp4", "clip small.mkv"}}},
        {"0.01", {}},
        {"3.5", {{"clip.mp4", "clip small.mkv"}}},
        {"4.5", {{"clip.mp4", "clip small.mkv", "long.mp4"}}},
        {"8", {{"clip.mp4", "clip small.mkv", "long.mp4"}}},
    };
    for (const TLengthCase &c : cases) {
        SCOPED_TRACE(c.Step ? c.Step : "default step");
        std::vector<std::string> args = {"--by", "length"};
        if (c.Step)
            args.insert(args.end(), {"--step", c.Step});
        args.push_back(media.path());
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.ExitCode, twinsOk) << run.Err;
        std::string expected;
        for (const auto &group : c.Groups) {
            expected += expected.empty() ? "" : "\n";
            for (const std::string &name : group)
                expected += media / name + "\n";
        }
        EXPECT_EQ(run.Out, expected);
    }
    EXPECT_TRUE(PathExists(home / "cache/pelmora/facts.sqlite"));
    // The formats for scripts tell the durations that made the groups.
    const ProgramRun csv = Run({"--by", "length", "--format", "csv", media.path()});
    EXPECT_EQ(csv.Out.substr(0, csv.Out.find('\n')),
              "\"group\",\"file\",\"size\",\"date\",\"maybe_same_file\",\"duration\",\"path\"");
    EXPECT_NE(csv.Out.find(",\"5.0"), std::string::npos) << csv.Out;
    const ProgramRun json = Run({"--by", "length", "--format", "json", media.path()});
    EXPECT_NE(json.Out.find("\"duration\": 5.0"), std::string::npos) << json.Out;
    EXPECT_EQ(Run({"--by", "length", "--step", "-1", media.path()}).ExitCode, twinsBadUsage);
    EXPECT_EQ(Run({"--by", "length", "--step", "two", media.path()}).ExitCode, twinsBadUsage);
}

// Regression: a file the parser process gave up on (crashed on it, or took past the time
// limit) was taken for a file without a length, and the run ended 0 as if all were read. A
// stand-in parser that dies at once takes the real one's place.
TEST_F(TwinsCommand, LengthNamesFilesTheParserGaveUpOnAsUnreadable)
{
    const std::string dying = home.file("dying-parser", "#!/bin/sh\nexit 3\n");
    ::chmod(dying.c_str(), 0755);
    const std::string clip = dir.file("clip.mp4", "not read"), song = dir.file("song.mp3", "");
    const ProgramRun run = RunProgram({TWINS_EXE, "--by", "length", dir.path()},
                                      {{"XDG_CACHE_HOME", home / "cache"},
                                       {"PELMORA_CONFIG_DIR", home.folder("config")},
                                       {"PELMORA_PARSER", dying}});
    EXPECT_EQ(run.ExitCode, twinsUnreadable);
    EXPECT_EQ(run.Out, "");
    for (const std::string &path : {clip, song})
        EXPECT_NE(run.Err.find("pelmora-twins: cannot read " + path + ": "), std::string::npos)
            << run.Err;
}

// --by look groups the picture with its smaller JPEG and the clip with its re-encode, marks
// the one of most pixels to keep in csv and json, names the damaged picture and exits with 2;
// a distinct picture and the sound file are in no group.
TEST_F(TwinsCommand, LookGroupsMarkTheBestQuality)
{
    if (!LookToolsAvailable())
        GTEST_SKIP() << noLookTools;
    TestDir media;
    auto tool = [](std::vector<std::string> args) { return RunProgram(args).ExitCode == 0; };
    const std::string ffmpeg = "/usr/bin/ffmpeg", convert = "/usr/bin/convert";
    ASSERT_TRUE(tool({convert, "-seed", "5", "-size", "320x240", "plasma:fractal", "-blur", "0x2",
                      media / "photo.png"}));
    ASSERT_TRUE(tool({convert, media / "photo.png", "-resize", "50%", media / "b small.jpg"}));
    ASSERT_TRUE(tool({convert, "-seed", "6", "-size", "320x240", "plasma:fractal", "-blur", "0x2",
                      media / "other.png"}));
    ASSERT_TRUE(MakeClip(media / "clip.mp4", 4, "320x240", "libx264", "400k", true));
    ASSERT_TRUE(tool({ffmpeg, "-v", "error", "-i", media / "clip.mp4", "-vf", "scale=160:120",
                      "-c:v", "mpeg4", "-b:v", "100k", media / "a clip.avi"}));
    media.file("damaged.png", "\x89PNG\r\n\x1a\n");
    media.file("tone.txt", "not a picture");

    const ProgramRun csv = Run({"--by", "look", "--format", "csv", media.path()});
    EXPECT_EQ(csv.ExitCode, twinsUnreadable);
    const std::string D = media.path();
    const std::string row =
        "\"group\",\"file\",\"size\",\"date\",\"maybe_same_file\",\"path\",\"kept\"\n";
    const std::vector<std::string> lines = {
        "\"" + D + "a clip.avi\",\"\"", "\"" + D + "clip.mp4\",\"yes\"",
        "\"" + D + "b small.jpg\",\"\"", "\"" + D + "photo.png\",\"yes\""};
    ASSERT_TRUE(csv.Out.starts_with(row)) << csv.Out;
    size_t at = row.size();
    for (const std::string &line : lines) {
        const size_t found = csv.Out.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << csv.Out;
        at = found + line.size();
    }
    EXPECT_EQ(std::count(csv.Out.begin(), csv.Out.end(), '\n'), 5) << csv.Out;
    EXPECT_NE(csv.Err.find("damaged.png"), std::string::npos) << csv.Err;

    const ProgramRun json =
        Run({"--by", "look", "--similarity", "strict", "--format", "json", media.path()});
    EXPECT_EQ(json.ExitCode, twinsUnreadable);
    EXPECT_NE(json.Out.find("\"path\": \"" + D + "photo.png\", \"kept\": true"), std::string::npos)
        << json.Out;
    EXPECT_NE(json.Out.find("\"path\": \"" + D + "damaged.png\", \"reason\""), std::string::npos)
        << json.Out;
    // Text lists the paths alone, as for every rule.
    const ProgramRun text = Run({"--by", "look", "--similarity", "loose", media.path()});
    EXPECT_NE(text.Out.find(D + "b small.jpg\n" + D + "photo.png\n"), std::string::npos)
        << text.Out;
    EXPECT_EQ(Run({"--by", "look", "--similarity", "fuzzy", media.path()}).ExitCode, twinsBadUsage);
    // A hard link is the same file under another name, never a second file that looks alike
    // (the fault: each name numbered as a file of its own, one of them offered as a copy).
    ASSERT_EQ(::link((media / "other.png").c_str(), (media / "other link.png").c_str()), 0);
    ASSERT_EQ(::link((media / "photo.png").c_str(), (media / "photo link.png").c_str()), 0);
    const ProgramRun linked = Run({"--by", "look", "--format", "csv", media.path()});
    EXPECT_EQ(linked.Out.find("other"), std::string::npos) << linked.Out;
    auto lineOf = [&](const std::string &name) {
        const size_t at = linked.Out.find("\"" + D + name + "\"");
        if (at == std::string::npos)
            return std::string();
        const size_t start = linked.Out.rfind('\n', at) + 1;
        return linked.Out.substr(start, at - start);
    };
    EXPECT_TRUE(lineOf("b small.jpg").starts_with("\"2\",\"1\",")) << linked.Out;
    EXPECT_TRUE(lineOf("photo link.png").starts_with("\"2\",\"2\",")) << linked.Out;
    EXPECT_TRUE(lineOf("photo.png").starts_with("\"2\",\"2\",")) << linked.Out;
}

// --help names every option the command takes.
TEST_F(TwinsCommand, HelpDocumentsEveryOption)
{
    const ProgramRun run = Run({"--help"});
    EXPECT_EQ(run.ExitCode, twinsOk);
    EXPECT_EQ(run.Out, TwinsUsage());
    for (const char *option :
         {"--by",         "size",          "near",      "name",   "nospace",     "date",
          "part=TEXT",    "content",       "length",    "--step", "--round",     "--ext",
          "--no-recurse", "--folder-list", "--format",  "text",   "csv",         "json",
          "--null",       "--help",        "--version", "look",   "--similarity"})
        EXPECT_NE(run.Out.find(option), std::string::npos) << option;
    // The README shows the same text (guards a README left behind by a changed option).
    EXPECT_NE(FileContents(PELMORA_SOURCE_DIR "/README.md").find(TwinsUsage()), std::string::npos);
}

// A path of a group as printed, with its "file" number and flag (both 0 / false in text).
struct TPrinted
{
    std::string Path;
    int File = 0;
    bool MaybeSameFile = false;
    bool operator==(const TPrinted &) const = default;
};
using TPrintedGroups = std::vector<std::vector<TPrinted>>;

void PrintTo(const TPrinted &printed, std::ostream *out)
{
    *out << printed.Path << " #" << printed.File << (printed.MaybeSameFile ? " maybe" : "");
}

// Text and --null: paths ended by `end`, groups parted by one more.
TPrintedGroups ParseText(const std::string &out, char end)
{
    TPrintedGroups groups(1);
    size_t start = 0;
    for (size_t stop; (stop = out.find(end, start)) != std::string::npos; start = stop + 1) {
        if (stop == start)
            groups.emplace_back();
        else
            groups.back().push_back({out.substr(start, stop - start)});
    }
    if (groups.back().empty())
        groups.pop_back();
    return groups;
}

// CSV of paths without quotes or line ends.
TPrintedGroups ParseCsv(const std::string &out)
{
    TPrintedGroups groups;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        for (size_t start = 1; start < line.size();) {
            const size_t stop = line.find('"', start);
            fields.push_back(line.substr(start, stop - start));
            start = stop + 3; // past "," and the next opening quote
        }
        // Length reports carry a duration before the path.
        if (fields.size() != 6 && fields.size() != 7)
            return {{{"bad line: " + line}}};
        const size_t group = std::stoul(fields[0]);
        groups.resize(std::max(groups.size(), group));
        groups[group - 1].push_back({fields.back(), std::stoi(fields[1]), fields[4] == "true"});
    }
    return groups;
}

// JSON of paths without quotes, backslashes or control characters.
TPrintedGroups ParseJson(const std::string &out)
{
    TPrintedGroups groups;
    const std::regex entry(
        R"re(\{"group": \d+|\{"file": (\d+), "size": \d+, "date": "[^"]*", )re"
        R"re("maybe_same_file": (true|false), (?:"duration": [0-9.]+, )?"path": "([^"]*)"\})re");
    for (auto match = std::sregex_iterator(out.begin(), out.end(), entry);
         match != std::sregex_iterator(); ++match) {
        if (!(*match)[1].matched)
            groups.emplace_back();
        else if (!groups.empty())
            groups.back().push_back(
                {(*match)[3].str(), std::stoi((*match)[1].str()), (*match)[2].str() == "true"});
    }
    return groups;
}

// The groups as each format prints them, the same in all four (text and --null without
// numbers); expected gives paths relative to the folder.
void ExpectGroupsInEveryFormat(TwinsCommand &test, const std::string &folder,
                               std::vector<std::string> args, const TPrintedGroups &expected)
{
    TPrintedGroups full = expected, paths = expected;
    for (size_t g = 0; g < expected.size(); ++g) {
        for (size_t f = 0; f < expected[g].size(); ++f) {
            full[g][f].Path = folder + expected[g][f].Path;
            paths[g][f] = {full[g][f].Path};
        }
    }
    const auto run = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), args.begin(), args.end());
        const ProgramRun done = test.Run(extra);
        EXPECT_EQ(done.ExitCode, twinsOk) << done.Err;
        return done.Out;
    };
    EXPECT_EQ(ParseText(run({}), '\n'), paths) << "text";
    EXPECT_EQ(ParseText(run({"--null"}), '\0'), paths) << "--null";
    EXPECT_EQ(ParseCsv(run({"--format", "csv"})), full) << "csv";
    EXPECT_EQ(ParseJson(run({"--format", "json"})), full) << "json";
}

class TwinsCommandEachFileOnce : public TwinsCommand,
                                 public ::testing::WithParamInterface<const char *>
{
};

// One file reached by many paths is listed once, under every rule and in every format:
// a folder given through a link to it, the same folder given twice under two spellings and
// inside another given folder; a link to a file beside its target; a hard link, which is
// the same file under another name (one "file" number, and no twin of its file alone); a
// FIFO and a link to nothing in the tree (named, never twins). The fault: the file listed
// as its own twin, which a script keeping the first path of each group deletes.
TEST_P(TwinsCommandEachFileOnce, UnderEveryRule)
{
    const std::string rule = GetParam();
    TestDir tree;
    std::string bytes = RandomBytes(3000, 7);
    if (rule == "length") {
        if (!FfmpegAvailable())
            GTEST_SKIP() << noFfmpeg;
        ASSERT_TRUE(MakeClip(tree / "made.mp4", 1, "160x120", "mpeg4", "100k"));
        bytes = FileContents(tree / "made.mp4");
        ::unlink((tree / "made.mp4").c_str());
    }
    tree.file("real/clip one.mp4", bytes);
    tree.file("other/clip one.mp4", bytes);
    tree.folder("other/hard");
    ASSERT_EQ(
        ::link((tree / "other/clip one.mp4").c_str(), (tree / "other/hard/clipone.mp4").c_str()),
        0);
    for (const char *name : {"real/clip one.mp4", "other/clip one.mp4"})
        tree.setTime(name, 2024, 5, 1, 10, 0, 0);
    ASSERT_EQ(::symlink("clip one.mp4", (tree / "real/to clip.mp4").c_str()), 0);
    ASSERT_EQ(::symlink("real", (tree / "alias").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.mp4", (tree / "other/broken.mp4").c_str()), 0);
    ASSERT_EQ(::mkfifo((tree / "other/pipe clip.mp4").c_str(), 0644), 0);

    const std::vector<std::string> args = {"--by",
                                           rule == "part" ? "part=clip" : rule,
                                           tree / "alias",
                                           tree / "real",
                                           tree / "other",
                                           tree / "./other",
                                           tree / "other/hard/"};
    TPrintedGroups expected = {
        {{"alias/clip one.mp4", 1}, {"other/clip one.mp4", 2}, {"other/hard/clipone.mp4", 2}}};
    if (rule == "name") // the hard link's other name is no name twin
        expected[0].pop_back();
    ExpectGroupsInEveryFormat(*this, tree.path(), args, expected);
    const ProgramRun run = Run(args);
    for (const char *name : {"other/broken.mp4", "other/pipe clip.mp4"})
        EXPECT_NE(run.Err.find("skipped " + tree / name + ": not a regular file"),
                  std::string::npos)
            << run.Err;
}

INSTANTIATE_TEST_SUITE_P(Rules, TwinsCommandEachFileOnce,
                         ::testing::Values("size", "near", "name", "nospace", "date", "part",
                                           "content", "length"));

// A hard link alone with its file is no group; two files and a link are one group of two
// files, the link numbered as its file and listed beside it.
TEST_F(TwinsCommand, HardLinksAreOneFile)
{
    TestDir tree;
    tree.file("a.bin", RandomBytes(500, 1));
    ASSERT_EQ(::link((tree / "a.bin").c_str(), (tree / "z.bin").c_str()), 0);
    EXPECT_EQ(Run({"--by", "content", tree.path()}).Out, "");
    EXPECT_EQ(Run({"--by", "size", tree.path()}).Out, "");
    tree.file("m.bin", RandomBytes(500, 2));
    ExpectGroupsInEveryFormat(*this, tree.path(), {"--by", "size", tree.path()},
                              {{{"a.bin", 1}, {"z.bin", 1}, {"m.bin", 2}}});
}

// A folder seen through a bindfs mirror shows its files with their inode numbers, sizes and
// times on another device: maybe the same files, flagged, never space to gain; a true copy
// beside them still counts.
TEST_F(TwinsCommand, BindfsMirrorIsMaybeTheSameFile)
{
    if (::access("/usr/bin/bindfs", X_OK) != 0)
        GTEST_SKIP() << "bindfs is not installed (scripts/setup installs it)";
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "FUSE is not available here (/dev/fuse cannot be opened)";
    TestDir tree, mirror;
    const std::string bytes = RandomBytes(4000, 9);
    tree.file("clip.mp4", bytes);
    // Unmounted before the folders go.
    struct TMount
    {
        std::string Point;
        bool Mounted = false;
        ~TMount()
        {
            if (!Mounted)
                return;
            for (const char *unmount : {"/usr/bin/fusermount3", "/usr/bin/fusermount"}) {
                if (::access(unmount, X_OK) == 0 &&
                    RunProgram({unmount, "-u", "-z", Point}).ExitCode == 0)
                    return;
            }
        }
    } mount{mirror.path()};
    const ProgramRun mounted = RunProgram({"/usr/bin/bindfs", tree.path(), mirror.path()});
    if (mounted.ExitCode != 0)
        GTEST_SKIP() << "bindfs could not mount here: " << mounted.Err;
    mount.Mounted = true;
    // Listed by path.
    std::vector<std::string> paths = {tree / "clip.mp4", mirror / "clip.mp4"};
    std::sort(paths.begin(), paths.end());
    const TPrintedGroups expected = {{{paths[0], 1, true}, {paths[1], 2, true}}};
    ExpectGroupsInEveryFormat(*this, "", {"--by", "content", tree.path(), mirror.path()}, expected);
    EXPECT_NE(Run({"--by", "content", "--format", "json", tree.path(), mirror.path()})
                  .Out.find("\"bytes_to_gain\": 0}"),
              std::string::npos);
    EXPECT_EQ(ParseCsv(Run({"--by", "size", "--format", "csv", tree.path(), mirror.path()}).Out),
              expected);
    TestDir copy;
    copy.file("clip copy.mp4", bytes);
    EXPECT_NE(Run({"--by", "content", "--format", "json", tree.path(), mirror.path(), copy.path()})
                  .Out.find("\"bytes_to_gain\": 4000}"),
              std::string::npos);
}

// Output that cannot be written is an error: said, exit 2, no summary (the fault: exit 0
// with the groups lost).
TEST_F(TwinsCommand, OutputThatCannotBeWrittenExitsWithTwo)
{
    for (const char *redirect : {"> /dev/full", ">&-"}) {
        SCOPED_TRACE(redirect);
        for (const char *option : {"--by=content", "--help"}) {
            const ProgramRun run =
                RunProgram({"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + redirect,
                            TWINS_EXE, option, dir.path()},
                           {{"XDG_CACHE_HOME", home / "cache"},
                            {"PELMORA_CONFIG_DIR", home.folder("config")}});
            EXPECT_EQ(run.ExitCode, twinsUnreadable) << option;
            EXPECT_NE(run.Err.find("pelmora-twins: cannot write the output: "), std::string::npos)
                << run.Err;
        }
    }
}

// --folder-list says when the saved list is missing or holds a line that is no entry, and
// exits 2 after scanning the entries before that line (the fault: nothing scanned, exit 0).
TEST_F(TwinsCommand, DamagedOrMissingFolderListExitsWithTwo)
{
    const std::string list = home.folder("config") + "pelmora.lst";
    const std::string entry = "\"" + dir.path() + "\",1,1024,,\r\n";
    struct TCase
    {
        const char *Name;
        std::optional<std::string> Contents;
        const char *Said;
        std::string Out;
    } const cases[] = {
        {"missing", std::nullopt, "cannot read ", ""},
        {"garbage", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "line 1 is no folder-list entry", ""},
        {"cut after an entry", entry + "\"/x/\",1,10", "line 2 is no folder-list entry",
         dir / "a.mp4\n" + dir / "sub/A.MP4\n"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ::unlink(list.c_str());
        if (c.Contents)
            home.file("config/pelmora.lst", *c.Contents);
        const ProgramRun run = Run({"--folder-list", "--by", "name"});
        EXPECT_EQ(run.ExitCode, twinsUnreadable);
        EXPECT_NE(run.Err.find("/pelmora.lst"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, c.Out);
    }
}

// Files given by themselves are compared as they are, with folders and with each other;
// one given inside a given folder is listed once.
TEST_F(TwinsCommand, FileArgumentsAreComparedAsThemselves)
{
    const ProgramRun files = Run({"--by", "content", dir / "a.mp4", dir / "sub/A.MP4"});
    EXPECT_EQ(files.ExitCode, twinsOk) << files.Err;
    EXPECT_EQ(files.Out, dir / "a.mp4\n" + dir / "sub/A.MP4\n");
    const ProgramRun mixed =
        Run({"--by", "content", dir / "sub/A.MP4", dir.path(), dir / "./a.mp4"});
    EXPECT_EQ(mixed.ExitCode, twinsOk) << mixed.Err;
    EXPECT_EQ(mixed.Out, dir / "a.mp4\n" + dir / "sub/A.MP4\n");
    const ProgramRun missing = Run({"--by", "content", dir / "a.mp4", dir / "gone.mp4"});
    EXPECT_EQ(missing.ExitCode, twinsUnreadable);
}

// --version answers alone, on one line, as help2man and packagers read it.
TEST_F(TwinsCommand, VersionIsTheProgramsVersion)
{
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--version"}, {"--version", dir.path()}}) {
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.ExitCode, twinsOk);
        EXPECT_EQ(run.Out, "pelmora-twins (Pelmora) 1.1.1.8\n");
        EXPECT_EQ(run.Err, "");
    }
    EXPECT_EQ(Run({"--version=2"}).ExitCode, twinsBadUsage);
}

} // namespace
