// The announcement message's limit: what an edit past it gives back, typed or
// pasted, at the start, in the middle or over a selection.
#include "screens/admin/admin_announcements_panel.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The text once the refused part of the edit is removed.
QString kept(const QString& before, const QString& after, qsizetype cursor, qsizetype limit)
{
    const std::optional<TextSpan> span = overflowOfEdit(before, after, cursor, limit);
    if (!span)
        return after;
    QString text = after;
    text.remove(span->start, span->end - span->start);
    return text;
}

TEST(AnnouncementLimit, WhatDoesNotFitOfAnEditIsRefused)
{
    struct Case {
        const char* name;
        QString before;
        QString after;
        qsizetype cursor;
        QString expected;
    };
    const QString full = QStringLiteral("abcdefghij"); // the limit below is 10
    const Case cases[] = {
        {"a letter typed at the start of a full text", full, "Z" + full, 1, full},
        {"a letter typed in the middle", full, "abcdeZfghij", 6, full},
        {"a letter typed at the end", full, full + "Z", 11, full},
        {"a paste that fits in part", "abcdefgh", "abcdXYZefgh", 7, "abcdXYefgh"},
        {"a paste over a selection", "abcdefghij", "abXYZWij", 6, "abXYZWij"},
        {"a paste that replaces a selection and overflows", "abcdefghij", "aXYZWVcdefghij", 6, "aXcdefghij"},
        {"a caret the texts do not agree with", "abcdefgh", "abcdXYZefgh", 0, "abcdXYefgh"},
        {"repeated letters typed into repeated letters", "aaaaaaaaaa", "aaaaaaaaaaa", 1, "aaaaaaaaaa"},
        {"a whole text set at once", "", "abcdefghijklm", 13, "abcdefghij"},
        {"an emoji is never cut in half", "abcdefghi", QString::fromUtf8("abcdefghi\xF0\x9F\x98\x80"), 11,
            "abcdefghi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kept(c.before, c.after, c.cursor, 10), c.expected) << c.name;
    EXPECT_FALSE(overflowOfEdit(full, full, 10, 10));
    EXPECT_EQ(overflowOfEdit(full, "Z" + full, 1, 10), (TextSpan{0, 1}));
}

} // namespace
