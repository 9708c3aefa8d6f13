#pragma once
// The club's invoice settings of the OPTIONS row (return address, entry-fee
// category row and trigger, sales tax, invoice numbering, address indent,
// the split between two cheque payees, and the invoice mail server), as the
// facility and invoice set-up window shows and types them: the load, the
// checks, the save with the program-wide values it refreshes, the close
// checks and the comparison behind the save prompt. The mail password is
// kept in the secret store, never in the club database.
#include "platform/array/grid_array.h"
#include "platform/db/money.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zt::db {
class Database;
}

namespace zt::settings {

// The two settings tabs as texts and ticks, as shown or typed.
struct InvoiceSettingsEntry
{
    QString returnLines[4]; // address lines 1 to 3 and the phone number
    QString addressIndent;  // "0".."10"
    QString entryFeeRow;    // "1".."5"
    // No entry-fee row is stored (0 or empty): the box shows 2 all the same,
    // which a save stores and the closing check counts as a change.
    bool entryFeeRowDefaulted = false;
    QString triggerAmount; // -999.00 .. 0.00
    QString salesTax;      // 0.00 .. 25.00 percent
    QString invoiceNumber; // starting invoice number, empty when none
    bool showInvoiceNumber = false;
    bool twoPayables = false;
    QString senderEmail;
    QString smtpServer;
    QString userName;
    QString pop3Server;
    QString port;
    // No port is stored (empty): the box shows 25 all the same, which a save
    // stores and the closing check counts as a change.
    bool portDefaulted = false;
    bool login = false;
    bool popLogin = false;
    // The SMTP server may be used without TLS (kept per user, see ServersWithoutTls).
    bool allowWithoutTls = false;
    // The codes of the categories whose amounts go to the second payee: not
    // shown in a box; the window makes them from its category list
    // (SecondPayToCodes).
    QString secondPayTo;
};

// The caption of the set-up's check box that lets the named SMTP server be used without TLS.
inline const QString kAllowWithoutTlsCaption = QStringLiteral("Send to this server without encryption (no TLS)");

// The mail servers that this user allowed without TLS: the list
// "InvoiceMail/ServersWithoutTls" of the program's settings file.
QStringList ServersWithoutTls();
// Whether `server` is in that list (names compared without regard to case or outer blanks).
bool IsServerWithoutTls(const QString &server);
// Puts `server` into the list or takes it out.
void SetServerWithoutTls(const QString &server, bool allowed);

// A refused entry: the message and the objectName of the box to focus.
struct EntryProblem
{
    QString message;
    QString control;
};

// The settings row shown as the window shows it on opening (empty numbers
// as "0" for the indent and "2" for the row, the trigger and tax rate with
// two decimals or "0.00", port "25" when empty), and whether the server is
// one allowed without TLS. Throws DbError 3021 when OPTIONS has no row.
InvoiceSettingsEntry LoadInvoiceSettings(db::Database &dataDb);

// The mail password kept for the club database at `dataDbPath` and the
// entry's server and user: the secret store's, else a password still held in
// clear by an older database, which is moved into the secret store and
// blanked in the club database on this first read once the desktop keyring
// has taken it. Without a keyring the club database keeps it (and
// `*stayedInClubDatabase`, when given, is set). Throws DbError.
QString LoadInvoiceMailPassword(db::Database &dataDb, const QString &dataDbPath, const InvoiceSettingsEntry &entry,
                                bool *stayedInClubDatabase = nullptr);

// The range check of one box (objectName "txtAddressIndent", "txtSalesTax",
// "txtTriggerAmt" or "txtEntryFeeRow"), with the text that the box shows
// after a passed check (amounts with two decimals, cut, not rounded).
struct BoxCheck
{
    std::optional<EntryProblem> problem;
    QString shownText;
};
BoxCheck CheckInvoiceBox(const QString &control, const QString &text);

// The first box of the entry whose range check fails, in the order indent,
// entry-fee row, trigger, tax rate; nullopt when all pass.
std::optional<EntryProblem> CheckInvoiceSettings(const InvoiceSettingsEntry &entry);

// The log-in checks run before the window closes; `passwordBox` is the text
// of the password box. nullopt when they pass.
std::optional<QString> EmailFieldsProblem(const InvoiceSettingsEntry &entry, const QString &passwordBox);

// The codes of the categories flagged for the second payee, in list order,
// from rows 1.. of a category list (column 1 code, column 6 flag); empty
// when the split is off.
QString SecondPayToCodes(const GridArray &categoryList, bool twoPayables);

// When `loaded` holds the entry-fee row or the port as one the club never
// stored and another workstation has stored one since, takes that one as the
// user's starting point (shown as 2 or 25), so that only a value typed here
// replaces it. Throws DbError.
void FollowStoredSettings(db::Database &dataDb, InvoiceSettingsEntry &loaded);

// Writes into the OPTIONS row the fields of `entry` that differ from
// `loaded`, the entry as the window showed it when it loaded or last saved
// (the entry-fee row 0 becoming 2): what another workstation stored
// meanwhile in the other fields, such as the next invoice number, stays.
// Keeps `password` in the secret store under the club database, server and
// user (an empty one is forgotten), empties a clear-text password field
// (unless there is no keyring and the field holds this very password: it
// stays there until a keyring takes it), puts the server into the list of
// servers without TLS or takes it out, and refreshes gEntryFeeTrigger,
// gSalesTaxRate, gTwoInvoicePayTo and gSecondPayToAbbr from the row as it
// is then stored. The caller runs CheckInvoiceSettings first. False when a
// password could be kept only in memory until the program ends (no desktop
// keyring); the caller tells the user so. Throws DbError.
bool SaveInvoiceSettings(db::Database &dataDb, const QString &dataDbPath, const InvoiceSettingsEntry &loaded,
                         const InvoiceSettingsEntry &entry, const QString &password);
// What the set-up says when the password is kept only until the program ends.
QString PasswordKeptForThisRunMessage();
// What the set-up says when, without a keyring, the password an older club
// database holds stays there.
QString PasswordStaysInClubDatabaseMessage();

// The mail password for an e-mail run: the kept one; empty when the entry
// names no user (no log-in); otherwise, when none is kept (no keyring and a
// new start), asked for in a password box and kept for the rest of the run.
// nullopt when the user cancels or enters nothing. Throws DbError.
std::optional<QString> InvoiceMailPasswordForRun(db::Database &dataDb, const QString &dataDbPath,
                                                 const InvoiceSettingsEntry &entry);

// Whether the entry (and the kept password against the stored one) differs
// from `loaded`, what the window showed when it loaded or last saved, in the
// way the save prompt compares them: texts trimmed, numbers by value, ticks
// as ticks. What another workstation stored meanwhile is no change of this
// window's.
bool InvoiceSettingsChanged(const InvoiceSettingsEntry &loaded, const InvoiceSettingsEntry &entry,
                            const QString &password, const QString &storedPassword);

} // namespace zt::settings
