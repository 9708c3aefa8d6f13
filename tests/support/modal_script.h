#pragma once
// Drives the dialogs that the program shows through ui::runModal: each
// dialog takes the next queued step, which acts on it as a user would (fills
// boxes, presses buttons); the dialog's result goes back to the program. A
// dialog with no step left fails the test and is rejected. Installed for the
// object's lifetime.
#include "platform/db/background_work.h"
#include "platform/ui/modal.h"
#include "support/test_support.h"

#include <QDialog>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace zt::test {

class ModalScript
{
public:
    using Step = std::function<void(QDialog &)>;

    // Queues `step` for the next dialog shown.
    ModalScript &then(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    // The object names of the dialogs shown so far, oldest first.
    const QStringList &opened() const { return m_opened; }
    // Steps queued but not used yet.
    qsizetype pending() const { return qsizetype(m_steps.size()); }

private:
    int drive(QDialog &dialog)
    {
        m_opened << dialog.objectName();
        if (m_steps.empty()) {
            ADD_FAILURE() << "a dialog opened that the test did not expect: " << dialog.objectName().toStdString();
            return QDialog::Rejected;
        }
        // Taken before it runs: a step may open a further dialog.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        // Shown as exec() shows it, so that focus and visibility are as the user has them.
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        // A window reads its lists while it shows itself: the step waits for
        // them, as the user does.
        if (db::BackgroundWork::uncollected() > 0) {
            EXPECT_TRUE(runEventsUntil([] { return db::BackgroundWork::uncollected() == 0; }))
                << "the lists of " << dialog.objectName().toStdString() << " were not read";
        }
        step(dialog);
        dialog.hide();
        return dialog.result();
    }

    std::deque<Step> m_steps;
    QStringList m_opened;
    ui::ScopedModalDriver m_driver{[this](QDialog &d) { return drive(d); }};
};

} // namespace zt::test
