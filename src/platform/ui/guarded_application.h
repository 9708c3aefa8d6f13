#pragma once
// The program's application object: every event is delivered inside a catch,
// so that an error no handler caught is reported (by the handler given at
// construction) and the program carries on, in the main event loop and in
// every dialog's own loop alike. A test's exhausted prompt script is let
// through, so that the test fails where it stands.
#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace zt::ui {

class GuardedApplication : public QApplication
{
public:
    // Told of an error that escaped an event: the context names the window
    // and the object whose event it was; `repeated` says that the same event
    // has just failed again; `stored` that something was stored since the
    // event began, and `last` that it has been delivered as often as it may
    // be; `repeatable` false that running it again cannot repeat what failed
    // (see notify): in any of these cases it is not run again. Returns true
    // to run the event once more.
    using EscapeHandler = std::function<bool(const QString &context, const std::exception_ptr &error, bool repeated,
                                             bool stored, bool last, bool repeatable)>;
    // A count of what has been stored so far, that moves whenever anything
    // is stored: read as an event begins and when an error escapes it.
    using StoredCount = std::function<qint64()>;
    // Told as each of the user's events begins: every event outside any
    // other, and a click or key inside another (in a dialog's own loop).
    using EventBegins = std::function<void()>;

    GuardedApplication(int &argc, char **argv, EscapeHandler onEscape, StoredCount stored = {},
                       EventBegins eventBegins = {});

    // Delivers `event`; an exception escaping its handlers goes to the
    // escape handler, which may have it run again (a few times at most, and
    // only while nothing has been stored since it began), and the event then
    // counts as not handled. Running again is delivering the event again,
    // except for the release (of the mouse or of Space) or the tick of the
    // button's own timer (its mnemonic's click) that clicked a button: the
    // button is no longer down then, and its timer stopped, so delivering
    // the event again would do nothing; its click is given again instead
    // (its clicked handlers run with the button's state as it is). A release
    // or a tick that failed before it clicked (in a toggled or released
    // handler), or a release to anything but a button, cannot be repeated:
    // Retry is not offered.
    bool notify(QObject *receiver, QEvent *event) override;

    // The context under which an error escaping `receiver`'s event is
    // reported: its window's name and its own (object or class names).
    static QString contextOf(const QObject *receiver);

    // How often one event is delivered again at most.
    static constexpr int kMaxDeliveries = 5;

private:
    EscapeHandler m_onEscape;
    StoredCount m_stored;
    EventBegins m_eventBegins;
    int m_depth = 0; // events being delivered, one inside another
};

} // namespace zt::ui
