#include "checkbook/ui/register_watch.h"

#include "checkbook/register_model.h"
#include "core/lookups.h"
#include "platform/db/database.h"
#include "platform/db/no_lock_wait.h"
#include "platform/db/transaction.h"
#include "platform/grid/column_fit.h"
#include "schema/chk_change_counts.h"
#include "schema/code_change_counts.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace zt::checkbook {

namespace {

// About once a second: a row committed elsewhere is drawn within a second
// and a half, and a look that finds nothing committed costs no read.
constexpr int kLookMs = 1000;

// The code tables whose names the register draws: the Category column's
// categories, subcategories and transfer accounts, and the caption's account.
const char *const kNamedTables[] = {"ChkCategories", "ChkSubCategories", "ChkAccount"};

} // namespace

RegisterWatch::RegisterWatch(db::Database &club, RegisterModel &model, QWidget &shown, Hooks hooks, QObject *parent)
    : QObject(parent), m_club(club), m_model(model), m_shown(shown), m_hooks(std::move(hooks))
{
    m_timer = new QTimer(this);
    m_timer->setInterval(kLookMs);
    connect(m_timer, &QTimer::timeout, this, [this] { look(); });
    m_shown.installEventFilter(this);
    m_window = m_shown.window();
    if (m_window != &m_shown)
        m_window->installEventFilter(this);
    startOrStop();
}

bool RegisterWatch::isWatching() const
{
    return m_timer->isActive();
}

bool RegisterWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        if (watched == &m_shown) {
            // Put into the main window (or out of it): the window whose
            // minimising stops the look is that one.
            if (m_window && m_window != &m_shown)
                m_window->removeEventFilter(this);
            m_window = m_shown.window();
            if (m_window != &m_shown)
                m_window->installEventFilter(this);
        }
        startOrStop();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange: startOrStop(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void RegisterWatch::startOrStop()
{
    const bool onScreen = m_shown.isVisible() && !(m_window && m_window->isMinimized());
    if (onScreen && !m_timer->isActive())
        m_timer->start();
    else if (!onScreen)
        m_timer->stop();
}

bool RegisterWatch::mayLook() const
{
    // Nothing under an open window, box or menu, while a command runs or
    // while the rows are still coming in (their reading follows the club
    // by itself), and nothing on a connection busy with other work: lent
    // to a worker, in a transaction, or running a statement or waiting for
    // a lock below this look (which then runs in that wait).
    return m_shown.isVisible() && !(m_window && m_window->isMinimized()) && !QApplication::activeModalWidget()
        && !QApplication::activePopupWidget() && !m_model.restPending() && !db::isRunningHere(m_club)
        && !m_club.inTransaction() && !db::isLentToWorker(m_club) && (!m_hooks.mayRead || m_hooks.mayRead());
}

bool RegisterWatch::look()
{
    if (!mayLook())
        return false;
    std::pair<qint64, qint64> state;
    std::optional<qint64> changes;
    QHash<QString, qint64> codes;
    try {
        const db::NoLockWait noWait(m_club);
        // What the club has seen committed, by other workstations and by
        // this program: the same as at the last look, and nothing is read.
        state = m_club.committedStamp();
        if (m_state && *m_state == state)
            return false;
        const db::ReadTransaction read(m_club);
        if (m_model.heldChangeCount())
            changes = ChkChangeCount(m_club, m_hooks.account());
        if (!m_codesCounted)
            m_codesCounted = HasCodeChangeCounts(m_club);
        if (*m_codesCounted) {
            const QHash<QString, qint64> all = CodeChangeCounts(m_club);
            for (const char *table : kNamedTables)
                codes.insert(QLatin1String(table), all.value(QLatin1String(table), 0));
        }
    } catch (const db::DbError &) {
        return false; // kept out, or not readable now: looked at again in a second
    }
    // A club that keeps no counts tells only that something was committed:
    // the rows and names are read again.
    const bool rowsMoved = !changes || changes != m_model.heldChangeCount();
    const bool firstLook = !m_codes;
    const bool namesMoved = !*m_codesCounted || (m_codes && *m_codes != codes);
    m_codes = codes;
    std::optional<ColumnWidthsHeld> widths; // nothing read here moves a column
    if (m_hooks.grid)
        widths.emplace(*m_hooks.grid);
    // The lists first: the rows read again are drawn with the names they hold.
    bool freshened = false;
    if (namesMoved || firstLook)
        freshened = FreshenCodeLists();
    bool read = true;
    if (rowsMoved)
        read = m_hooks.readRows();
    if (namesMoved || freshened) {
        m_model.drawTextsAgain();
        if (m_hooks.namesMoved)
            m_hooks.namesMoved();
    }
    if (read)
        m_state = state; // otherwise read again at the next look
    return true;
}

} // namespace zt::checkbook
