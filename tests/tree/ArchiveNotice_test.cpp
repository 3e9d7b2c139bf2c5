#include "tree/ArchiveNotice.h"

#include <gtest/gtest.h>

namespace {

// Every list defaults to empty, so a case names only the fields it needs.
TExtractResult Result(TExtractResult::End ending, std::vector<TMemberLeftOut> leftOut = {},
                      std::vector<std::string> renamed = {}, std::string cutShort = {})
{
    TExtractResult result;
    result.Ending = ending;
    result.LeftOut = std::move(leftOut);
    result.Renamed = std::move(renamed);
    result.CutShort = std::move(cutShort);
    return result;
}

TEST(ArchiveNotice, SaysWhatTheFolderDoesNotShow)
{
    using L = TMemberLeftOut;
    // Eleven entries in each list is one past the ten names the notice shows, so both lists end in
    // "and 1 more".
    std::vector<TMemberLeftOut> eleven;
    std::vector<std::string> elevenNames;
    for (int i = 1; i <= 11; ++i) {
        eleven.push_back({"m" + std::to_string(i) + ".avi", L::Damaged});
        elevenNames.push_back("m" + std::to_string(i) + ".2.avi");
    }
    // Endings that read nothing give the full path on its own line, and partial endings start with
    // "Only part of the archive". Member lists use only the file name clips.zip and switch from
    // "member was" to "members were" past one. An empty member name reads as "a member whose name
    // cannot be read". A whole read and a stop by the user give no text, even with a member left
    // out.
    const struct
    {
        // Labels the case in the failure message.
        const char *what;
        // CutShort, when given, is quoted after "could not be read:" or "was extracted:" and ends
        // with a full stop.
        TExtractResult result;
        // The whole expected notice; an empty string means no notice is shown.
        const char *text;
    } cases[] = {
        {"whole", Result(TExtractResult::AllRead), ""},
        {"stopped by the user", Result(TExtractResult::Stopped, {{"a.mp4", L::Damaged}}), ""},
        {"not opened", Result(TExtractResult::NotOpened),
         "The archive\n/data/clips.zip\ncould not be opened."},
        {"reader failed", Result(TExtractResult::ReaderFailed, {}, {}, "reading it took too long"),
         "The archive\n/data/clips.zip\ncould not be read: reading it took too long."},
        {"no archive", Result(TExtractResult::NoArchive),
         "The file\n/data/clips.zip\nis not an archive of a format that can be read."},
        {"left out, each reason",
         Result(TExtractResult::AllRead, {{"a.mp4", L::Encrypted},
                                          {"b.mp4", L::Damaged},
                                          {"", L::Damaged},
                                          {"d.mp4", L::NotWritten}}),
         "4 members of clips.zip were not extracted: a.mp4 (encrypted), b.mp4 (damaged), a "
         "member whose name cannot be read (damaged), d.mp4 (could not be written)."},
        {"cut short at the limit",
         Result(TExtractResult::OutOfRoom, {{"big.mp4", L::OverTheLimit}}, {},
                "its files would take more than the extraction limit of 2048 MB"),
         "Only part of the archive\n/data/clips.zip\nwas extracted: its files would take more "
         "than the extraction limit of 2048 MB.\n\n1 member of clips.zip was not extracted: "
         "big.mp4 (over the limit)."},
        {"rest damaged",
         Result(TExtractResult::RestDamaged, {{"b.mp4", L::Damaged}, {"c.mp4", L::NotReached}}),
         "Only part of the archive\n/data/clips.zip\nwas extracted: the rest of it is damaged."
         "\n\n2 members of clips.zip were not extracted: b.mp4 (damaged), c.mp4 (not reached)."},
        {"rest encrypted", Result(TExtractResult::RestEncrypted),
         "Only part of the archive\n/data/clips.zip\nwas extracted: the rest of its member list "
         "is encrypted."},
        {"one renamed", Result(TExtractResult::AllRead, {}, {"video.2.mpg"}),
         "1 member of clips.zip has the name of an earlier one and shows as video.2.mpg."},
        {"eleven of each, ten named", Result(TExtractResult::AllRead, eleven, elevenNames),
         "11 members of clips.zip were not extracted: m1.avi (damaged), m2.avi (damaged), m3.avi "
         "(damaged), m4.avi (damaged), m5.avi (damaged), m6.avi (damaged), m7.avi (damaged), "
         "m8.avi (damaged), m9.avi (damaged), m10.avi (damaged) and 1 more.\n\n11 members of "
         "clips.zip have the name of an earlier one and show under new names: m1.2.avi, "
         "m2.2.avi, m3.2.avi, m4.2.avi, m5.2.avi, m6.2.avi, m7.2.avi, m8.2.avi, m9.2.avi, "
         "m10.2.avi and 1 more."},
    };
    // The QString is turned into std::string so it can be compared with the expected char text,
    // and c.what names the case that failed.
    for (const auto &c : cases)
        EXPECT_EQ(TArchiveNotice::Text("/data/clips.zip", c.result).toStdString(), c.text)
            << c.what;
}

} // namespace
