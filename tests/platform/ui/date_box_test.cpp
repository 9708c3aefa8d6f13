// The program's one date box as a user meets it: keys typed into it, the
// box left by Tab or by a click on a button.
#include "platform/prompt/scripted_prompter.h"
#include "platform/text/date_form.h"
#include "platform/ui/date_box.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zt::ui {
namespace {

// A window with a date box, a second box and a Cancel and an OK button,
// under British settings.
class DateBoxWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        box = new DateBox(QDate(1960, 1, 1), QDate(2050, 1, 1), &window);
        other = new QLineEdit(&window);
        cancel = new QPushButton(QStringLiteral("Cancel"), &window);
        ok = new QPushButton(QStringLiteral("OK"), &window);
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(other), static_cast<QWidget *>(cancel),
                           static_cast<QWidget *>(ok)})
            layout->addWidget(w);
        QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setDate(QDate(2026, 3, 13));
        box->setFocus(Qt::TabFocusReason);
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        EXPECT_EQ(prompts.pending(), 0);
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QStringList said() const
    {
        QStringList texts;
        for (const ShownPrompt &p : prompts.shown())
            texts << p.text;
        return texts;
    }

    ScriptedPrompter prompts;
    ScopedPrompter scope{prompts};
    QDialog window;
    DateBox *box = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *cancel = nullptr, *ok = nullptr;
};

TEST_F(DateBoxWindow, AnImpossibleDateIsRefusedAsTheBoxIsLeftAndTheFocusStays)
{
    int left = 0;
    QObject::connect(box, &DateBox::left, [&] { ++left; });
    QTest::keyClicks(box, QStringLiteral("31/02/2012"));
    prompts.press(Button::Ok);
    QTest::keyClick(box, Qt::Key_Tab);
    settle();
    EXPECT_EQ(said(), QStringList{box->invalidDateMessage(QStringLiteral("31/02/2012"))});
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), QStringLiteral("31/02/2012")) << "selected, to be typed over";
    EXPECT_EQ(left, 0);

    // Typed again in numbers alone, it is taken and shown in the program's form.
    QTest::keyClicks(box, QStringLiteral("29022012"));
    QTest::keyClick(box, Qt::Key_Tab);
    settle();
    EXPECT_EQ(said().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(box->text(), QStringLiteral("29/02/2012"));
    EXPECT_EQ(box->date(), QDate(2012, 2, 29));
    EXPECT_EQ(left, 1);
}

TEST_F(DateBoxWindow, LeavingForCancelSaysNothingAndCancels)
{
    QTest::keyClicks(box, QStringLiteral("12/14/2026"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    settle();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(said(), QStringList());
}

TEST_F(DateBoxWindow, TheWindowHearsOfTheLeavingBeforeTheClickThatCausedIt)
{
    QStringList order;
    QObject::connect(box, &DateBox::left, [&] { order << QStringLiteral("left ") + box->text(); });
    QObject::connect(ok, &QPushButton::clicked, [&] { order << QStringLiteral("OK"); });
    QTest::keyClicks(box, QStringLiteral("1/4/12"));
    QTest::mouseClick(ok, Qt::LeftButton);
    settle();
    EXPECT_EQ(order, (QStringList{QStringLiteral("left 01/04/2012"), QStringLiteral("OK")}));

    // With a date that cannot be, the click comes first (the window's OK
    // checks the date itself), then the word, and the focus goes back.
    order.clear();
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(box, QStringLiteral("30/02/2012"));
    prompts.press(Button::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    settle();
    EXPECT_EQ(order, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(said().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), box);
}

TEST_F(DateBoxWindow, TypingAfterHomeReplacesTheDateShown)
{
    EXPECT_EQ(box->text(), QStringLiteral("13/03/2026"));
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClicks(box, QStringLiteral("05/03/2012"));
    EXPECT_EQ(box->text(), QStringLiteral("05/03/2012"));
    QTest::keyClick(box, Qt::Key_Tab);
    settle();
    EXPECT_EQ(box->date(), QDate(2012, 3, 5));
    EXPECT_EQ(said(), QStringList());
}

} // namespace
} // namespace zt::ui
