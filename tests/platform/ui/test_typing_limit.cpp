// Typing limits that leave a longer text put there by the program whole.
#include "platform/ui/typing_limit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using zt::ui::LimitTyping;

TEST(TypingLimit, LineEditShowsAStoredTextWholeAndRefusesTypingPastTheLimit)
{
    QLineEdit edit;
    LimitTyping(&edit, 7, QStringLiteral("[0-9]*"));
    // Eight digits against a limit of 7: text set by the program bypasses the limit, so a stored
    // value survives being loaded.
    edit.setText(QStringLiteral("12345678"));
    EXPECT_EQ(edit.text(), QStringLiteral("12345678")) << "a loaded value is not cut";
    EXPECT_FALSE(edit.isModified());

    edit.setFocus();
    // Passing false moves the cursor without selecting, so the next key would append instead of
    // replacing selected text.
    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("9"));
    EXPECT_EQ(edit.text(), QStringLiteral("12345678")) << "no growth past the limit";
    // Two deletions take the text from 8 characters to 6, leaving room for exactly one more.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("123456"));
    // The 7 fills the last place, the pattern refuses x, and the limit refuses 8.
    QTest::keyClicks(&edit, QStringLiteral("7x8"));
    EXPECT_EQ(edit.text(), QStringLiteral("1234567")) << "the pattern still holds and the limit stops at 7";

    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("123456789"));
    EXPECT_EQ(edit.text(), QStringLiteral("1234567"));
}

TEST(TypingLimit, PlainTextKeepsALoadedMemoWholeAndCutsOnlyTyping)
{
    QPlainTextEdit edit;
    LimitTyping(&edit, 5);
    edit.setPlainText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("abcdefgh"));

    edit.setFocus();
    // Setting plain text leaves the cursor at the start, so it is moved to where typing would
    // lengthen the memo.
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, QStringLiteral("ij"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("abcdefgh"));

    edit.setPlainText(QString());
    QTest::keyClicks(&edit, QStringLiteral("1234567"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("12345"));
}

} // namespace
