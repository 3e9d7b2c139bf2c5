#include "MediaSamples.h"
#include "RandomBytes.h"
#include "RunProgram.h"
#include "TestDir.h"
#include "core/FolderLists.h"
#include "twins/TwinsCommand.h"

#include <gtest/gtest.h>
#include <random>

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
                    "\"group\",\"file\",\"size\",\"date\",\"path\"\n"
                    "\"1\",\"1\",\"1000\",\"2024-03-01 10:00:00\",\"D/a.mp4\"\n"
                    "\"1\",\"2\",\"1000\",\"2024-03-01 12:00:00\",\"D/sub/A.MP4\"\n"},
        TOutputCase{"json_content",
                    {"--format=json", "--by", "content", "D/"},
                    "{\"groups\": [\n"
                    "  {\"group\": 1, \"files\": [\n"
                    "    {\"file\": 1, \"size\": 1000, \"date\": \"2024-03-01 10:00:00\", "
                    "\"path\": \"D/a.mp4\"},\n"
                    "    {\"file\": 2, \"size\": 1000, \"date\": \"2024-03-01 12:00:00\", "
                    "\"path\": \"D/sub/A.MP4\"}]}\n"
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

// A file that vanished cannot be compared: reported, exit 2, never a twin.
TEST_F(TwinsCommand, UnreadableFileIsReportedInJson)
{
    ASSERT_EQ(::mkfifo((dir / "pipe.mp4").c_str(), 0644), 0);
    dir.file("empty.mp4");
    const ProgramRun run =
        Run({"--by", "content", "--format", "json", "--ext", ".mp4", dir.path()});
    EXPECT_EQ(run.ExitCode, twinsUnreadable);
    EXPECT_NE(run.Out.find("\"unreadable\": [\n  {\"path\": \"" + dir / "pipe.mp4\", \"reason\": "
                                                                        "\"not a regular file\"}"),
              std::string::npos)
        << run.Out;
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

// --by length groups the media files by duration within the step, ordered by duration
// then path, from the facts it keeps in the cache; non-media, damaged and still files are
// nobody's twins (the fault: a text named .mp4 or a cut file joining a group).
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
        {"3.5", {{"clip.mp4", "clip small.mkv"}, {"long.mp4", "tone.m4a"}}},
        {"4.5", {{"clip.mp4", "clip small.mkv", "long.mp4", "tone.m4a"}}},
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
              "\"group\",\"file\",\"size\",\"date\",\"duration\",\"path\"");
    EXPECT_NE(csv.Out.find(",\"5.0"), std::string::npos) << csv.Out;
    const ProgramRun json = Run({"--by", "length", "--format", "json", media.path()});
    EXPECT_NE(json.Out.find("\"duration\": 5.0"), std::string::npos) << json.Out;
    EXPECT_EQ(Run({"--by", "length", "--step", "-1", media.path()}).ExitCode, twinsBadUsage);
    EXPECT_EQ(Run({"--by", "length", "--step", "two", media.path()}).ExitCode, twinsBadUsage);
}

// --help names every option the command takes.
TEST_F(TwinsCommand, HelpDocumentsEveryOption)
{
    const ProgramRun run = Run({"--help"});
    EXPECT_EQ(run.ExitCode, twinsOk);
    EXPECT_EQ(run.Out, TwinsUsage());
    for (const char *option :
         {"--by",     "size",   "near",   "name",    "nospace", "date",         "part=TEXT",
          "content",  "length", "--step", "--round", "--ext",   "--no-recurse", "--folder-list",
          "--format", "text",   "csv",    "json",    "--null",  "--help",       "--version"})
        EXPECT_NE(run.Out.find(option), std::string::npos) << option;
    // The README shows the same text (guards a README left behind by a changed option).
    EXPECT_NE(FileContents(PELMORA_SOURCE_DIR "/README.md").find(TwinsUsage()), std::string::npos);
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
