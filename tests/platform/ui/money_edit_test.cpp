// The amount box's widest text, and a box fitted to it showing that text
// whole: no first digit scrolled out of view.
#include "platform/ui/money_edit.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

namespace zt::test {
namespace {

// Two decimals added to a plain number, as the program's amount boxes do.
QString twoDecimals(const QString &typed)
{
    return typed.contains(QLatin1Char('.')) ? typed : typed + QStringLiteral(".00");
}

TEST(MoneyEdit, WidestTextIsTheWidestAmountThatCanBeTyped)
{
    const struct
    {
        const char *allowed;
        int limit;
        QStringList candidates; // the widest is one of these
    } cases[] = {
        // Eight characters with a minus: eight nines beat a minus and seven.
        {" 0123456789-.", 8, {QStringLiteral("99999999.00")}},
        // No minus may be typed: twelve nines.
        {" 0123456789.,", 12, {QStringLiteral("999999999999.00")}},
        // No typing limit: the widest amount of seven places, either sign.
        {"", 0, {QStringLiteral("9999999.99"), QStringLiteral("-9999999.99")}},
    };
    for (const auto &c : cases) {
        ui::MoneyEdit box;
        box.setAllowedCharacters(QString::fromLatin1(c.allowed));
        box.setMaxTypedLength(c.limit);
        box.setReformat(twoDecimals);
        EXPECT_TRUE(c.candidates.contains(box.widestText()))
            << c.allowed << " / " << c.limit << ": " << box.widestText().toStdString();
    }
}

TEST(MoneyEdit, ABoxFittedToItsWidestTextShowsItsFirstDigit)
{
    for (int limit : {8, 12}) {
        ui::MoneyEdit box;
        box.setMaxTypedLength(limit);
        box.setReformat(twoDecimals);
        box.fitWidestText();
        const int fitted = box.minimumWidth();
        box.setMinimumWidth(0);
        box.resize(fitted, box.sizeHint().height());
        box.show();
        const QString widest = box.widestText();
        box.setText(widest);
        box.setCursorPosition(int(widest.size())); // where typing leaves it
        box.grab();                                // lays the text out as shown
        // Just inside the text's room on the left: the text's start, not a
        // later digit with the first scrolled away.
        QStyleOptionFrame option;
        option.initFrom(&box);
        option.rect = box.rect();
        option.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box);
        const QRect room = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
        EXPECT_EQ(box.cursorPositionAt(QPoint(room.left() + 3, room.center().y())), 0)
            << limit << " characters: " << widest.toStdString() << " in " << box.width() << " px";
    }
}

// Cents with two decimals, as a box shows them: 12.3456 shows "12.34".
QString cents(Money m)
{
    return QString::number(m.raw() / 100 / 100.0, 'f', 2);
}
Money readCents(const QString &text)
{
    return Money::fromCents(qRound64(text.toDouble() * 100));
}

TEST(MoneyEdit, AStoredAmountIsKeptExactlyUntilTheBoxIsEdited)
{
    ui::MoneyEdit box;
    box.setAmountRules(cents, readCents);
    box.setReformat([](const QString &t) { return cents(readCents(t)); });
    box.setAllowedCharacters(QStringLiteral(" 0123456789.-"));
    box.setMaxWholeDigits(8);
    box.show();
    box.setAmount(Money::fromRaw(123456));
    EXPECT_EQ(box.text(), QStringLiteral("12.34"));
    // Left without a change: the text and the amount stay as stored.
    box.setFocus();
    box.reformat();
    EXPECT_EQ(box.text(), QStringLiteral("12.34"));
    EXPECT_EQ(box.amount(), Money::fromRaw(123456));
    // Typed over, the box stands for what it shows.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("12.35"));
    box.reformat();
    EXPECT_EQ(box.amount(), Money::fromCents(1235));
    // Eight digits before the point may be typed, a ninth is refused; a
    // longer stored amount shows whole and may still be shortened.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("123456789"));
    EXPECT_EQ(box.text(), QStringLiteral("12345678"));
    box.setAmount(Money::fromCents(12345678912));
    EXPECT_EQ(box.text(), QStringLiteral("123456789.12"));
    box.end(false);
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), QStringLiteral("123456789.1"));
    EXPECT_EQ(box.amount(), Money::fromCents(12345678910));
}

} // namespace
} // namespace zt::test
