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
    const struct
    {
        const char *what;
        bool editable;
        std::function<void(QComboBox &)> input;
        bool refills;
    } inputs[] = {
        {"a click", false, [](QComboBox &b) { QTest::mouseClick(&b, Qt::LeftButton, {}, b.rect().center()); }, true},
        {"a right click", false, [](QComboBox &b) { QTest::mouseClick(&b, Qt::RightButton, {}, b.rect().center()); },
         false},
        {"F4", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_F4); }, true},
        {"Alt+Down", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_Down, Qt::AltModifier); }, true},
        {"Down", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_Down); }, true},
        {"Space", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_Space); }, true},
        {"Space in an editable box", true, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_Space); }, false},
        {"a letter", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_A); }, false},
        {"Tab", false, [](QComboBox &b) { QTest::keyClick(&b, Qt::Key_Tab); }, false},
    };
    for (const auto &in : inputs) {
        SCOPED_TRACE(in.what);
        MultiColumnCombo box;
        box.setEditable(in.editable);
        box.addRow(QStringLiteral("G;Gold"));
        box.setListIndex(0);
        box.show();
        int refills = 0;
        int rowsWhenOpened = -1;
        RefillOnOpen(box, [&] {
            ++refills;
            box.addRow(QStringLiteral("PR;Public Relations"));
        });
        ASSERT_TRUE(HasRefillOnOpen(box));
        QObject::connect(&box, &QComboBox::currentIndexChanged, &box, [&] { rowsWhenOpened = box.listCount(); });
        in.input(box);
        QApplication::processEvents();
        box.hidePopup();
        EXPECT_EQ(refills, in.refills ? 1 : 0);
        // Down steps to the row the refill brought.
        if (QLatin1String(in.what) == QLatin1String("Down")) {
            EXPECT_EQ(box.listIndex(), 1);
            EXPECT_EQ(rowsWhenOpened, 2);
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
