/*
 * Tests DeleteFilesWithProgress, which runs DeleteItems through a Deletion built on a Trash and
 * returns how many items it went through. The tests check that the deleted paths come back in
 * input order, that untouched neighbours stay, that a missing file is recorded as a failure
 * without stopping the rest, and that DeleteProgressText groups large counts with commas.
 */
#include "QtPrint.h"
#include "TestDir.h"
#include "app/jobs/DeleteFilesJob.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Keeps the input order, which the later comparison with deletion.deleted() relies on.
std::vector<DeleteItem> ForGood(const std::vector<std::string> &paths)
{
    std::vector<DeleteItem> items;
    for (const std::string &path : paths)
        items.push_back({path, DeleteWay::ForGood});
    return items;
}

TEST(DeleteFilesJob, DeletesEveryFileInOrderAndCountsThem)
{
    TestDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 2000; ++i)
        paths.push_back(dir.file("many/f" + std::to_string(i) + ".avi", "x"));
    // This file shares the folder but is not in the list, so it must survive.
    dir.file("many/kept.avi", "stays");
    QWidget window;
    window.show();
    const Trash trash;
    Deletion deletion(trash);
    // The returned count equals the number of items handed in.
    EXPECT_EQ(DeleteFilesWithProgress(&window, deletion, ForGood(paths)), paths.size());
    EXPECT_EQ(deletion.deleted(), paths);
    for (const std::string &path : paths)
        EXPECT_FALSE(PathExists(path)) << path;
    EXPECT_TRUE(PathExists(dir / "many/kept.avi"));
}

// A missing file is no reason to stop: the rest are deleted all the same.
TEST(DeleteFilesJob, AMissingFileDoesNotStopTheRest)
{
    TestDir dir;
    const std::vector<std::string> paths = {dir.file("a.avi"), dir / "gone.avi", dir.file("b.avi")};
    const Trash trash;
    Deletion deletion(trash);
    // The count is 3 although one file was missing, so it counts items tried, not only those
    // deleted.
    EXPECT_EQ(DeleteFilesWithProgress(nullptr, deletion, ForGood(paths)), 3u);
    // A failure pairs the path with the system's error text.
    const std::vector<DeleteFailure> failed = {{paths[1], "No such file or directory"}};
    EXPECT_EQ(deletion.failures(), failed);
    EXPECT_FALSE(PathExists(paths[0]));
    EXPECT_FALSE(PathExists(paths[2]));
}

TEST(DeleteFilesJob, ProgressTextCountsFilesDoneOfAll)
{
    EXPECT_EQ(DeleteProgressText(0, 3), "Deleting: 0 of 3 files");
    // Both numbers are grouped in thousands with commas.
    EXPECT_EQ(DeleteProgressText(1234, 1'000'000), "Deleting: 1,234 of 1,000,000 files");
}

} // namespace
