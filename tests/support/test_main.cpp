// Entry point shared by every test executable: a QApplication (forms are
// driven offscreen), the en_US locale (or C, with ZT_TEST_LOCALE=C), and a
// private program folder so that no test touches the user's own files.
// Every test starts from the program's start-up state.
#include "core/error_reporter.h"
#include "core/event_loop_errors.h"
#include "core/state_reset.h"
#include "platform/ui/banded_style.h"
#include "platform/ui/guarded_application.h"
#include "platform/ui/one_line_boxes.h"
#include "platform/ui/qt_prompter.h"
#include "support/escaped_errors.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Puts the program-wide state back before each test, so no test depends on
// the ones that ran before it (tests also pass in shuffled order).
class FreshState : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { zt::resetGlobals(); }
};

// An error that escapes an event handler: the program reports it in its
// error box and carries on; a test fails on it unless it provoked it on purpose.
bool OnEscapedError(const QString &context, const std::exception_ptr &error, bool repeated, bool stored, bool last,
                    bool repeatable)
{
    if (zt::test::EscapedErrorsExpected::now())
        return zt::ReportEscapedError(context, error, repeated, stored, last, repeatable);
    ADD_FAILURE() << "An error escaped an event handler (" << context.toStdString()
                  << "): " << zt::runErrorOf(error).description.toStdString();
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("ZENTALLY_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    zt::ui::GuardedApplication app(argc, argv, OnEscapedError, zt::ClubStoresSoFar, zt::NoteEventBegins);
    // ZT_TEST_LOCALE=C runs the tests under the C locale, whose short date
    // ("15 Nov 2024") is the program's own date form; otherwise en_US.
    QLocale::setDefault(qgetenv("ZT_TEST_LOCALE") == "C" ? QLocale::c()
                                                         : QLocale(QLocale::English, QLocale::UnitedStates));
    // Windows paint as the program paints them.
    zt::ui::UseProgramStyle();
    // One-line boxes keep to one line, as the program's do.
    zt::ui::KeepEveryBoxOnOneLine();
    // A box that a test did not script shows as the program shows it.
    zt::ui::useQtPrompterByDefault();
    // The test tool stamps its clicks by a clock of its own, moved on by the
    // double-click interval at every click; begun days ahead of the window
    // system's clock (which stamps the tool's keys), its stamps are never
    // mistaken for the window system's by what sets input against waits.
    QTest::lastMouseTimestamp = 1 << 30;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
    return RUN_ALL_TESTS();
}
