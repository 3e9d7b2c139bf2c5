/*
 * Runs each row of a table of paths through the four PathParts helpers and compares the strings
 * they return.
 */
#include "platform/PathParts.h"

#include <gtest/gtest.h>

namespace {

struct PathCase
{
    const char *path;
    const char *withSlash;
    const char *withoutSlashes;
    const char *baseName;
    const char *parent;
};

// Each row gives a path and its four expected results. Doubled trailing slashes are all stripped,
// the root keeps its single slash and has an empty base name, and non-UTF-8 bytes and a newline
// pass through unchanged.
const PathCase kCases[] = {
    {"/a/b.mp4", "/a/b.mp4/", "/a/b.mp4", "b.mp4", "/a/"},
    {"/a/b/", "/a/b/", "/a/b", "b", "/a/"},
    {"/a/b//", "/a/b//", "/a/b", "b", "/a/"},
    {"/x", "/x/", "/x", "x", "/"},
    {"/", "/", "/", "", "/"},
    {"/a/\xFF\n b", "/a/\xFF\n b/", "/a/\xFF\n b", "\xFF\n b", "/a/"},
};

TEST(PathParts, TakesPathsApartByteForByte)
{
    for (const PathCase &c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathParts::WithSlash(c.path), c.withSlash);
        EXPECT_EQ(PathParts::WithoutTrailingSlashes(c.path), c.withoutSlashes);
        EXPECT_EQ(PathParts::BaseName(c.path), c.baseName);
        EXPECT_EQ(PathParts::ParentFolder(c.path), c.parent);
    }
}

} // namespace
