// A drop-down with a refill: the refill runs before each input that opens
// the list or steps the box to another row, so what drops down is already
// refilled; any other key leaves it alone.
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/refill_on_open.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace zt::ui {
namespace {

TEST(RefillOnOpenTest, TheInputThatOpensOrStepsTheListRefillsItFirst)
{
    // Each input on a box holding "G;Gold" whose refill puts in "G;Gold"
    // and "PR;Public Relations". `typed` is what the user typed into an
    // editable box before (the part between the brackets selected); `row`
    // the row chosen after, and `text` the box's text after, when given.
    const struct
    {
        const char *what;
        bool editable;
        std::function<void(QComboBox &)> input;
        bool refills;
        const char *typed = nullptr;
        int row = -2;
        const char *text = nullptr;
    } inputs[] = {
        {"a click", false, [](QComboBox &b) { QTest::mouseClick(&b, Qt::LeftButton, {}, b.rect().center()); }, true},
        {"a right click", false, [](QComboBox &b) { QTest::mouseClick(&b, Qt::RightButton, {}, b.rect().center()); },
         false},
        {"F4", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_F4); }, true},
        {"Alt+Down", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_Down, Qt::AltModifier); }, true},
        {"Down", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_Down); }, true, nullptr, 1},
        {"Space", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_Space); }, true},
        {"Tab", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_Tab); }, false},
        {"Ctrl+C", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_C, Qt::ControlModifier); }, false},
        // The search of a closed box by the first letters of its rows.
        {"a letter", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_P); }, true, nullptr, 1},
        {"a shifted letter", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_P, Qt::ShiftModifier); }, true,
         nullptr, 1},
        // What was typed into an editable box stays as typed, with its cursor
        // and selection, and the key lands where the user typed it.
        {"a letter in an editable box", true, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_Y); }, true, "Pool part",
         -2, "Pool party"},
        {"Space in an editable box", true, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_Space); }, true, "Pool", -2,
         "Pool "},
        {"a letter over a selection in an editable box", true, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_D); },
         true, "Pool [party]", -2, "Pool d"},
        {"F4 in an editable box", true, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_F4); }, true, "Pool [party]", -2,
         "Pool party"},
        {"a click on an editable box", true,
         [](QComboBox &b) { QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(b.width() - 4, b.height() / 2)); }, true,
         "Pool party", -2, "Pool party"},
    };
    for (const auto &in : inputs) {
        SCOPED_TRACE(in.what);
        MultiColumnCombo box;
        box.setEditable(in.editable);
        if (in.editable)
            box.setInsertPolicy(QComboBox::NoInsert);
        box.addRow(QStringLiteral("G;Gold"));
        box.setListIndex(0);
        box.show();
        QString typed = QString::fromLatin1(in.typed ? in.typed : "");
        const int selStart = int(typed.indexOf(QLatin1Char('[')));
        const int selLength = selStart < 0 ? 0 : int(typed.indexOf(QLatin1Char(']'))) - selStart - 1;
        typed.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        if (in.typed) {
            box.lineEdit()->setText(typed);
            if (selStart >= 0)
                box.lineEdit()->setSelection(selStart, selLength);
        }
        int refills = 0;
        int rowsWhenOpened = -1;
        RefillOnOpen(box, [&] {
            ++refills;
            // As a filler does: the rows made anew, the choice put back.
            const int chosen = box.listIndex();
            box.clearRows();
            box.addRow(QStringLiteral("G;Gold"));
            box.addRow(QStringLiteral("PR;Public Relations"));
            box.setListIndex(chosen);
        });
        ASSERT_TRUE(HasRefillOnOpen(box));
        QObject::connect(&box, &QComboBox::currentIndexChanged, &box, [&] { rowsWhenOpened = box.listCount(); });
        in.input(box);
        QApplication::processEvents();
        const QString shown = box.currentText();
        box.hidePopup();
        EXPECT_EQ(refills, in.refills ? 1 : 0);
        // The row stepped or searched to is one the refill brought.
        if (in.row != -2) {
            EXPECT_EQ(box.listIndex(), in.row);
            EXPECT_EQ(rowsWhenOpened, 2);
        }
        if (in.text) {
            EXPECT_EQ(shown, QLatin1String(in.text));
            if (QByteArray(in.what).startsWith("F4") || QByteArray(in.what).startsWith("a click")) {
                EXPECT_EQ(box.lineEdit()->selectionStart(), selStart);
                EXPECT_EQ(box.lineEdit()->selectionLength(), selLength);
                EXPECT_EQ(box.lineEdit()->cursorPosition(), selLength > 0 ? selStart + selLength : int(typed.size()));
            }
        }
    }
}

TEST(RefillOnOpenTest, ARefillIsReplacedOrTakenAway)
{
    QComboBox box;
    box.addItem(QStringLiteral("one"));
    box.show();
    int first = 0, second = 0;
    RefillOnOpen(box, [&] { ++first; });
    RefillOnOpen(box, [&] { ++second; });
    QTest::keyClick(&box, Qt::Key_F4);
    box.hidePopup();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    RefillOnOpen(box, {});
    EXPECT_FALSE(HasRefillOnOpen(box));
    QTest::keyClick(&box, Qt::Key_F4);
    box.hidePopup();
    EXPECT_EQ(second, 1);
}

} // namespace
} // namespace zt::ui
