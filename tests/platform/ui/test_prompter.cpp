// The scripted prompter that tests answer boxes with, and the Qt prompter
// driven offscreen.
#include "platform/prompt/prompter.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace zt::ui;

namespace {

TEST(ScriptedPrompter, AnswersInOrderAndRecordsEveryBox)
{
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    script.press(Button::No).type(QStringLiteral("Smith")).cancel().choose(QStringLiteral("/data/club.zdb"));

    EXPECT_EQ(msgBox(QStringLiteral("Exit Zentally?"), Buttons::YesNo, Icon::Question), Button::No);
    EXPECT_EQ(inputBox(QStringLiteral("Last name"), QStringLiteral("Find")), QStringLiteral("Smith"));
    EXPECT_EQ(folderBox(QStringLiteral("Backup Folder")), std::nullopt);
    EXPECT_EQ(openFileBox(QStringLiteral("Open"), QStringLiteral("Club databases (*.zdb)")),
              QStringLiteral("/data/club.zdb"));

    ASSERT_EQ(script.shown().size(), 4);
    EXPECT_EQ(script.shown().at(0).title, QStringLiteral("Zentally"));
    EXPECT_EQ(script.shown().at(0).text, QStringLiteral("Exit Zentally?"));
    EXPECT_EQ(script.shown().at(0).buttons, Buttons::YesNo);
    EXPECT_EQ(script.shown().at(1).title, QStringLiteral("Find"));
    EXPECT_EQ(script.shown().at(2).title, QStringLiteral("Backup Folder"));
    EXPECT_EQ(script.shown().at(3).text, QStringLiteral("Club databases (*.zdb)"));
    EXPECT_EQ(script.shown().at(3).fileMode, FileMode::Open);
    EXPECT_TRUE(script.failures().isEmpty());
}

TEST(ScriptedPrompter, FailsLoudlyOnAnythingNotScripted)
{
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    // Nothing queued.
    EXPECT_THROW(msgBox(QStringLiteral("Delete?"), Buttons::YesNo), UnscriptedPrompt);
    // A button the box does not offer.
    script.press(Button::Yes);
    EXPECT_THROW(msgBox(QStringLiteral("Saved.")), UnscriptedPrompt);
    // An answer meant for another kind of box.
    script.type(QStringLiteral("x"));
    EXPECT_THROW(msgBox(QStringLiteral("Saved.")), UnscriptedPrompt);
    script.press(Button::Ok);
    EXPECT_THROW(inputBox(QStringLiteral("Name")), UnscriptedPrompt);

    EXPECT_EQ(script.failures().size(), 4);
    EXPECT_EQ(script.pending(), 0);
}

TEST(ScriptedPrompter, ScopedInstallRestoresThePreviousPrompter)
{
    ScriptedPrompter outer, inner;
    ScopedPrompter a(outer);
    {
        ScopedPrompter b(inner);
        EXPECT_EQ(&prompter(), &inner);
    }
    EXPECT_EQ(&prompter(), &outer);
}

// Calls `act` on the first modal dialog that appears.
void whenModal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start(10);
}

TEST(QtPrompter, MessageBoxShowsItsTextButtonsAndReturnsThePressedOne)
{
    QtPrompter qt;
    QString seenText, seenTitle;
    QStringList seenButtons;
    QString seenDefault;
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        seenTitle = box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            seenButtons << b->text().remove('&');
        seenDefault = box->defaultButton() ? box->defaultButton()->text().remove('&') : QString();
        box->button(QMessageBox::Ignore)->click();
    });
    MessageRequest request{QStringLiteral("Disk is full. Continue?"), QStringLiteral("Program Error"),
                           Buttons::AbortRetryIgnore, Icon::Exclamation, Button::Retry};
    EXPECT_EQ(qt.message(request), Button::Ignore);
    EXPECT_EQ(seenText, QStringLiteral("Disk is full. Continue?"));
    EXPECT_EQ(seenTitle, QStringLiteral("Program Error"));
    seenButtons.sort();
    EXPECT_EQ(seenButtons, (QStringList{"Abort", "Ignore", "Retry"}));
    EXPECT_EQ(seenDefault, QStringLiteral("Retry"));
}

TEST(QtPrompter, MessageLinesBrokenWithCarriageReturnsShowAsLines)
{
    QtPrompter qt;
    QString seenText;
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    qt.message({QStringLiteral("First line.\rSecond line.\r\rAfter a gap.\r\nLast line.")});
    EXPECT_EQ(seenText, QStringLiteral("First line.\nSecond line.\n\nAfter a gap.\nLast line."));
}

TEST(QtPrompter, AShortMessageBoxIsStillWideEnoughForItsTitle)
{
    // A title bar shows the bold title beside the icon and the frame's
    // buttons; a box as narrow as "Done." would have its title cut.
    QtPrompter qt;
    int width = 0;
    whenModal([&](QWidget *w) {
        width = w->width();
        qobject_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
    });
    const QString title = QStringLiteral("Zentally - Online Team Registration");
    qt.message({QStringLiteral("Done."), title});
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + kTitleBarExtras);
}

TEST(QtPrompter, AShortInputBoxIsStillWideEnoughForItsTitle)
{
    // "Edit code name:" alone made a box that cut its title to "Edit S...e Code".
    QtPrompter qt;
    int width = 0;
    QString typed;
    whenModal([&](QWidget *w) {
        width = w->width();
        typed = qobject_cast<QInputDialog *>(w)->textValue();
        qobject_cast<QDialog *>(w)->accept();
    });
    const QString title = QStringLiteral("Edit Special Fee Code");
    EXPECT_EQ(qt.input({QStringLiteral("Edit code name:"), title, QStringLiteral("LATE")}), QStringLiteral("LATE"));
    EXPECT_EQ(typed, QStringLiteral("LATE"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + kTitleBarExtras);
}

TEST(QtPrompter, InputBoxReturnsTheTextOrNothingWhenCancelled)
{
    QtPrompter qt;
    whenModal([](QWidget *w) {
        auto *dlg = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->setTextValue(QStringLiteral("Dolphins"));
        dlg->accept();
    });
    InputRequest request;
    request.prompt = QStringLiteral("New language");
    request.defaultText = QStringLiteral("English");
    EXPECT_EQ(qt.input(request), QStringLiteral("Dolphins"));

    whenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(qt.input(request), std::nullopt);
}

// Picking an existing file in a save-mode picker (an existing database or
// the name of a new one) asks about replacing it only when told to.
TEST(QtPrompter, SavePickerAsksBeforeReplacingOnlyWhenToldTo)
{
    // The real dialog is shown; a timer reads whether it would ask before
    // replacing an existing file, then cancels it. Answering the replace
    // question itself would nest a second modal loop inside the timer and
    // makes the test depend on timing.
    QTemporaryDir folder;
    QList<bool> asks;
    QTimer picker;
    QObject::connect(&picker, &QTimer::timeout, [&] {
        if (auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            asks << !dlg->testOption(QFileDialog::DontConfirmOverwrite);
            dlg->reject();
        }
    });
    picker.start(10);

    QtPrompter qt;
    FileRequest request;
    request.mode = FileMode::Save;
    request.filter = QStringLiteral("Zentally Database files (*.zdb)");
    request.start = folder.path();
    request.confirmOverwrite = false;
    EXPECT_FALSE(qt.file(request).has_value());
    request.confirmOverwrite = true;
    EXPECT_FALSE(qt.file(request).has_value());
    EXPECT_EQ(asks, (QList<bool>{false, true}));
}

} // namespace
