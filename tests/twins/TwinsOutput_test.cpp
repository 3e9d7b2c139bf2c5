/*
 * Checks FormatTwins output for one group of two files across the CSV, JSON and text formats, with
 * durations turned on and off. Each DurationCase row supplies the format, the HasDurations flag
 * and the exact expected string. The single test body builds the same report for every row and
 * compares the whole output.
 */
#include "core/DirList.h"
#include "twins/TwinsOutput.h"

#include <gtest/gtest.h>

namespace {

// One parameter row. The name is used both for printing and as the generated test name, so it must
// contain only letters, digits and underscores.
struct DurationCase
{
    const char *name;
    TTwinsFormat format;
    bool hasDurations;
    std::string expected;
};

// Makes gtest show the row name rather than a byte dump when a case fails.
void PrintTo(const DurationCase &row, std::ostream *out)
{
    *out << row.name;
}

class Durations : public ::testing::TestWithParam<DurationCase>
{
};

// Length twins tell each file's duration, to the millisecond, in both machine formats; other
// reports keep their columns (scripts read them by position).
TEST_P(Durations, AreGivenForLengthReportsOnly)
{
    TTwinsReport report;
    report.HasDurations = GetParam().hasDurations;
    // Both files share one packed timestamp, so the date column is identical on both rows.
    const std::uint32_t time = PackTime({2024, 3, 1, 10, 0, 0});
    report.Groups = {
        {{"/m/a.mp4", 1000, time, 1, false, 83.52}, {"/m/b \"x\".mkv", 2000, time, 2, false, 84.0004}}};
    EXPECT_EQ(FormatTwins(report, GetParam().format, false), GetParam().expected);
}

// The text row expects only paths, even with durations on. JSON always ends with an "unreadable"
// array, which is empty here.
INSTANTIATE_TEST_SUITE_P(
    Formats, Durations,
    ::testing::Values(
        DurationCase{
            "csv", TTwinsFormat::Csv, true,
            "\"group\",\"file\",\"size\",\"date\",\"maybe_same_file\",\"duration\",\"path\"\n"
            "\"1\",\"1\",\"1000\",\"2024-03-01 10:00:00\",\"false\",\"83.520\",\"/m/a.mp4\"\n"
            "\"1\",\"2\",\"2000\",\"2024-03-01 10:00:00\",\"false\",\"84.000\",\"/m/b \"\"x\"\".mkv\"\n"},
        DurationCase{"json", TTwinsFormat::Json, true,
                     "{\"groups\": [\n"
                     "  {\"group\": 1, \"files\": [\n"
                     "    {\"file\": 1, \"size\": 1000, \"date\": \"2024-03-01 10:00:00\", "
                     "\"maybe_same_file\": false, \"duration\": 83.520, \"path\": \"/m/a.mp4\"},\n"
                     "    {\"file\": 2, \"size\": 2000, \"date\": \"2024-03-01 10:00:00\", "
                     "\"maybe_same_file\": false, \"duration\": 84.000, \"path\": \"/m/b \\\"x\\\".mkv\"}]}\n"
                     "],\n\"unreadable\": []}\n"},
        DurationCase{"csv_without", TTwinsFormat::Csv, false,
                     "\"group\",\"file\",\"size\",\"date\",\"maybe_same_file\",\"path\"\n"
                     "\"1\",\"1\",\"1000\",\"2024-03-01 10:00:00\",\"false\",\"/m/a.mp4\"\n"
                     "\"1\",\"2\",\"2000\",\"2024-03-01 10:00:00\",\"false\",\"/m/b \"\"x\"\".mkv\"\n"},
        DurationCase{"text", TTwinsFormat::Text, true, "/m/a.mp4\n/m/b \"x\".mkv\n"}),
    [](const ::testing::TestParamInfo<DurationCase> &info) { return info.param.name; });

} // namespace
