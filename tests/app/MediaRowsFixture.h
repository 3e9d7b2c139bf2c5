#pragma once

// The media samples (see MediaSamples.h) in one folder-list entry, scanned into the file list:
// clip.mp4 5.0 s, "clip small.mkv" 5.04 s, long.mp4 9.0 s, tone.m4a 12.0 s, a picture, a
// truncated clip and a text named .mp4. Made once for the suite; the fact cache is the
// test's own. Skipped where ffmpeg is missing.

#include "FileRowsFixture.h"
#include "MediaSamples.h"

class MediaRowsTest : public WithMediaSamples<FileRowsTest>
{
  protected:
    void SetUp() override
    {
        if (!s_samples)
            GTEST_SKIP() << noFfmpeg;
        ASSERT_TRUE(s_samples->Ok);
        FileRowsTest::SetUp();
        const std::vector<TFolderRec> entries = {{s_dir->path(), false, "", 1024}};
        SetEntries(entries);
        Pane().ScanEntries(entries);
        WaitForScan();
    }

  private:
    // Made before the window, gone after it.
    TTestCacheHome m_cacheHome;
};
