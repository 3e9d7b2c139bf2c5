/*
 * Checks TEditedBytes, which shows a name's bytes as text with U+FFFD for each byte that is not
 * valid UTF-8, and turns an edited text back into bytes: parts left untouched keep their original
 * bytes, bad ones included, and typed text becomes UTF-8.
 */
#include "QtPrint.h"
#include "platform/EditedBytes.h"

#include <gtest/gtest.h>

namespace {

// U+FFFD as shown for a byte that is not UTF-8.
#define FFFD "\xEF\xBF\xBD"

struct EditCase
{
    const char *title;
    std::string bytes;
    const char *shown; // UTF-8 of the text shown
    const char *edited;
    std::string expected;
};

// In OneBadByteDeleted, "a\xFF\xFE" shows as "a" and two U+FFFD, and deleting one of them gives
// back "a\xFF". A U+FFFD typed into valid text, as in TypedReplacementCharacter, stays as its own
// UTF-8 bytes.
const EditCase kEdits[] = {
    {"Unchanged", "bad\xFF\xFE", "bad" FFFD FFFD, "bad" FFFD FFFD, "bad\xFF\xFE"},
    {"NewBeginning", "bad\xFF\xFE", "bad" FFFD FFFD, "new bad" FFFD FFFD, "new bad\xFF\xFE"},
    {"NewEnd", "bad\xFF\xFE", "bad" FFFD FFFD, "bad" FFFD FFFD "2",
     "bad\xFF\xFE"
     "2"},
    {"NewMiddle", "\xFF-old-\xFE", FFFD "-old-" FFFD, FFFD "-new-" FFFD, "\xFF-new-\xFE"},
    {"Emptied", "\xFF\xFE", FFFD FFFD, "", ""},
    {"OneBadByteDeleted", "a\xFF\xFE", "a" FFFD FFFD, "a" FFFD, "a\xFF"},
    {"BadBytesTypedOver", "bad\xFF\xFE", "bad" FFFD FFFD, "bad!", "bad!"},
    {"TypedReplacementCharacter", "ab", "ab", "a" FFFD "b", "a" FFFD "b"},
    {"RepeatedTextGrows",
     "\xFF"
     "aa",
     FFFD "aa", FFFD "aaa",
     "\xFF"
     "aaa"},
    {"RepeatedTextShrinks",
     "aa\xFF"
     "aa",
     "aa" FFFD "aa", "a" FFFD "aa",
     "a\xFF"
     "aa"},
    {"TruncatedSequence", "\xE6\x98x", FFFD FFFD "x", FFFD FFFD "y", "\xE6\x98y"},
    {"OverlongAndSurrogate", "\xC0\xAF\xED\xA0\x80", FFFD FFFD FFFD FFFD FFFD,
     "-" FFFD FFFD FFFD FFFD FFFD, "-\xC0\xAF\xED\xA0\x80"},
    {"ValidUtf8", "\xE6\x98\xA0\xE5\x83\x8F", "\xE6\x98\xA0\xE5\x83\x8F",
     "\xE6\x98\xA0 \xE5\x83\x8F", "\xE6\x98\xA0 \xE5\x83\x8F"},
    // An emoji is two UTF-16 units; another emoji sharing the first is typed, not kept.
    {"SurrogatePairReplaced", "\xFF\xF0\x9F\x98\x80\xFE", FFFD "\xF0\x9F\x98\x80" FFFD,
     FFFD "\xF0\x9F\x98\x81" FFFD, "\xFF\xF0\x9F\x98\x81\xFE"},
    {"FourByteAtTheEnd", "\xF4\x8F\xBF\xBF\xFF", "\xF4\x8F\xBF\xBF" FFFD, "x" FFFD, "x\xFF"},
};

class EditedBytes : public testing::TestWithParam<EditCase>
{
};

TEST_P(EditedBytes, UntouchedPartsKeepTheirBytes)
{
    // Each byte of a cut-off or invalid sequence gets its own U+FFFD: the two bytes of
    // TruncatedSequence show as two, and the five of OverlongAndSurrogate as five.
    const TEditedBytes name(GetParam().bytes);
    EXPECT_EQ(name.Text(), QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(name.BytesOf(QString::fromUtf8(GetParam().edited)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditedBytes, testing::ValuesIn(kEdits),
                         [](const auto &info) { return std::string(info.param.title); });

} // namespace
