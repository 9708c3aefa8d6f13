#pragma once
// The whole program as a club treasurer meets it: the main window wired as
// main() wires it, in a fresh program folder and home folder, every message
// box answered from a script, and the modal windows driven by control name
// from a queue of steps that run as each window comes up.
#include "app/program_wiring.h"
#include "core/state_reset.h"
#include "platform/db/background_work.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/page_model.h"
#include "reports/engine/report_state.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace zt::test {

// Runs each queued step on the modal window named in it, as soon as that
// window is the active modal one.
class ModalScript : public QObject
{
public:
    using Step = std::function<void(QWidget &)>;

    ModalScript()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    // Stops watching (a test that opens unscripted windows on purpose).
    void stop() { m_timer.stop(); }

    void on(const QString &windowName, Step step) { m_steps.push_back({windowName, std::move(step)}); }
    qsizetype pending() const { return qsizetype(m_steps.size()); }
    QStringList pendingNames() const
    {
        QStringList names;
        for (const auto &s : m_steps)
            names << s.first;
        return names;
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            m_strayTicks = 0;
            return;
        }
        if (m_steps.empty() || modal->objectName() != m_steps.front().first) {
            // A window nobody scripted: after a while it is a failure, and it
            // is closed so that the test goes on instead of hanging.
            if (++m_strayTicks < 400)
                return;
            m_strayTicks = 0;
            ADD_FAILURE() << "unexpected modal window " << modal->objectName().toStdString() << " \""
                          << modal->windowTitle().toStdString() << "\"";
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        m_strayTicks = 0;
        // A window reads its lists while it shows itself: the step waits for
        // them, as the user does.
        if (db::BackgroundWork::uncollected() > 0)
            return;
        Step step = std::move(m_steps.front().second);
        m_steps.pop_front();
        // Run outside this timer's slot: a step that opens a further modal
        // window waits in its event loop, where this timer must go on polling.
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, this, [step = std::move(step), target] {
            if (target)
                step(*target);
        });
    }

    QTimer m_timer;
    std::deque<std::pair<QString, Step>> m_steps;
    int m_strayTicks = 0;
};

class TreasurerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldHome = qgetenv("HOME");
        m_oldProgram = qgetenv("ZENTALLY_HOME");
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("ZENTALLY_HOME", m_program.path().toUtf8());
        resetGlobals();
        reports::gReportPresenter = [this](const report::RenderedReport &r, const QString &) { reportsShown << r; };
    }

    void TearDown() override
    {
        if (window)
            window->UnloadWithoutQuestion();
        window.reset();
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
        EXPECT_EQ(modals.pending(), 0) << modals.pendingNames().join(',').toStdString();
        reports::gReportPresenter = nullptr;
        qputenv("HOME", m_oldHome);
        qputenv("ZENTALLY_HOME", m_oldProgram);
    }

    // Starts the program as main() does, up to the end of its first activation.
    void startProgram()
    {
        resetGlobals();
        window = std::make_unique<frmMDI>();
        WireMainWindow(*window);
        window->show();
        window->FormActivate();
    }

    // Leaves through File > Exit, as the user does.
    void exitProgram()
    {
        trigger("mnuFile_20");
        QApplication::processEvents();
        window.reset();
    }

    QAction *item(const char *name) const
    {
        auto *a = window->findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    void trigger(const char *name)
    {
        if (QAction *a = item(name))
            a->trigger();
    }

    template <class T> static T *child(QWidget &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString() << " in " << w.objectName().toStdString();
        return c;
    }
    static void click(QWidget &w, const QString &name)
    {
        if (auto *b = child<QAbstractButton>(w, name))
            b->click();
    }
    static void type(QWidget &w, const QString &name, const QString &text)
    {
        if (auto *e = child<QLineEdit>(w, name)) {
            e->setFocus();
            e->selectAll();
            e->insert(text);
        }
    }

    // Answers the log-in window: the slot `slot` (0 Admin, 6-8 report-only),
    // without password, single-user (method 0) or multi-user (1).
    void logInAs(int slot, int method = 0)
    {
        modals.on(QStringLiteral("frmLogIn"), [slot, method](QWidget &d) {
            click(d, QStringLiteral("OptUserName_%1").arg(slot));
            click(d, QStringLiteral("optOpenDatabaseMethod_%1").arg(method));
            click(d, QStringLiteral("cmdOk"));
        });
    }

    // The first start on the empty program folder up to a new club database
    // "Harbour Swim Club.zdb" open as Admin in single-user mode, with the
    // system preferences saved for the United States and no registration body.
    QString startWithNewClub()
    {
        modals.on(QStringLiteral("frmSetup"), [](QWidget &panel) { click(panel, QStringLiteral("cmdDone_0")); });
        startProgram();
        const QString club = dataFolder() + QStringLiteral("/Harbour Swim Club.zdb");
        prompts.choose(club);
        logInAs(0);
        saveSystemPreferences();
        trigger("mnuFile_0");
        return club;
    }

    // Answers the system preferences that follow a new club database: the
    // United States and no registration body, saved.
    void saveSystemPreferences()
    {
        modals.on(QStringLiteral("frmSystem"), [this](QWidget &d) {
            auto *base = child<QComboBox>(d, QStringLiteral("cboBaseCountry"));
            prompts.press(ui::Button::Ok); // "State Codes set to USA"
            base->setCurrentIndex(base->findData(QStringLiteral("USA")));
            auto *reg = child<QComboBox>(d, QStringLiteral("CSCboReg"));
            prompts.press(ui::Button::Ok); // "LSC Codes not available for OTH"
            reg->setCurrentIndex(reg->findData(QStringLiteral("OTH")));
            click(d, QStringLiteral("SSComSave_0"));
        });
    }

    QString dataFolder() const { return m_home.file(QStringLiteral("ZentallyData")); }

    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scope{prompts};
    ModalScript modals;
    std::unique_ptr<frmMDI> window;
    QList<report::RenderedReport> reportsShown;

private:
    TempDir m_home;
    TempDir m_program;
    QByteArray m_oldHome;
    QByteArray m_oldProgram;
};

} // namespace zt::test
