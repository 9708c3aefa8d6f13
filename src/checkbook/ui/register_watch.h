#pragma once
// The open register's look at the club while it stands idle: about once a
// second, while the register is on screen, it asks the club whether anything
// was committed since it last looked (PRAGMA data_version and the
// connection's own count of changes, which cost no read of a table). Only
// when something was, it reads the club's count of changes of the
// register's account and of the code tables: when the account's rows moved
// the register reads them again (keeping the row the user stands on and
// what the screen shows), and when the categories, subcategories or
// accounts moved the code lists are freshened and the names drawn again.
//
// It never looks under an open window or box, while a command runs or
// while the register's rest is still being read, and never waits for
// another workstation's lock: a look kept out is made again a second later.
// Hidden (or its main window minimised), the register looks at nothing and
// its timer stands still. What it reads again moves no column of the grid:
// the payee, category and note keep the widths they were shared (the
// user's next scroll or resize shares them again).
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QTableView;
class QTimer;
class QWidget;

namespace zt::db {
class Database;
}

namespace zt::checkbook {

class RegisterModel;

class RegisterWatch : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Whether the register may be read again now (no command running,
        // no window of its own open).
        std::function<bool()> mayRead;
        // Reads the account's rows again as the club holds them, without a
        // box and without waiting for a lock; false when that failed.
        std::function<bool()> readRows;
        // The names drawn from the code lists (and the caption) changed.
        std::function<void()> namesMoved;
        // The account the register shows.
        std::function<qint32()> account;
        // The grid whose columns keep their widths across a look.
        QTableView *grid = nullptr;
    };

    // Watches while `shown` is on screen (it and the window it is in).
    RegisterWatch(db::Database &club, RegisterModel &model, QWidget &shown, Hooks hooks, QObject *parent = nullptr);

    // Whether the timer runs (the register on screen).
    bool isWatching() const;
    // One look, as the timer makes it. True when it read the club.
    bool look();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startOrStop();
    bool mayLook() const;

    db::Database &m_club;
    RegisterModel &m_model;
    QWidget &m_shown;
    QWidget *m_window = nullptr;
    Hooks m_hooks;
    QTimer *m_timer = nullptr;
    // What the club had seen committed at the last look that read it
    // (unknown until the first).
    std::optional<std::pair<qint64, qint64>> m_state;
    // The counts of the code tables the register names, at the last look
    // (unknown until the first).
    std::optional<QHash<QString, qint64>> m_codes;
    std::optional<bool> m_codesCounted;
};

} // namespace zt::checkbook
