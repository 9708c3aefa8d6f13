// One-line boxes: a tab or a line break that the user's editing brings in
// becomes a space; the program's own text is left as it is.
#include "platform/ui/one_line_boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using zt::ui::OnOneLine;

TEST(OneLineBoxes, EachTabAndLineBreakIsOneSpace)
{
    const struct
    {
        QString text, line;
    } cases[] = {
        {QStringLiteral("Harbour\tSwim"), QStringLiteral("Harbour Swim")},
        {QStringLiteral("Harbour\r\nSwim"), QStringLiteral("Harbour Swim")},
        {QStringLiteral("a\n\nb\rc"), QStringLiteral("a  b c")},
        {QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b") + QChar(QChar::ParagraphSeparator),
         QStringLiteral("a b ")},
        {QStringLiteral("Weiß Straße"), QStringLiteral("Weiß Straße")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OnOneLine(c.text), c.line) << c.text.toStdString();
}

TEST(OneLineBoxes, APasteArrivesOnOneLineAndTheProgramsTextStays)
{
    zt::ui::KeepEveryBoxOnOneLine();
    QWidget window;
    auto *payee = new QLineEdit(&window);
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (QLineEdit *box : {payee, combo->lineEdit()}) {
        box->setText(QStringLiteral("Dues"));
        box->setFocus();
        box->end(false);
        QApplication::clipboard()->setText(QStringLiteral(" for\tMarch\r\n2025"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), QStringLiteral("Dues for March 2025"));
        EXPECT_EQ(box->cursorPosition(), box->text().size());
        // Typed on after the paste: where the cursor was left.
        QTest::keyClicks(box, QStringLiteral("!"));
        EXPECT_EQ(box->text(), QStringLiteral("Dues for March 2025!"));
    }
    // What the program puts there is its own: a stored value shows as stored.
    payee->setText(QStringLiteral("a\tb"));
    EXPECT_EQ(payee->text(), QStringLiteral("a\tb"));
}

} // namespace
