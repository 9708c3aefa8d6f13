/*
 * Moves the invoice settings between the OPTIONS row and the texts and flags of an entry, checks
 * them, and looks after the mail password and the list of servers allowed without TLS. A load puts
 * defaults into empty fields and flags some of them, so that a later save can tell a shown default
 * from a stored value. A save writes the password to the secret store, then the edited fields in a
 * transaction, and only after the commit the local server list and the global settings. The
 * password has its own path: secret store first, then the club database, then a prompt.
 */
#include "settings/invoice_settings.h"

#include "core/club_options.h"
#include "core/money_text.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "schema/club_tables.h"
#include "settings/options_row.h"
#include "settings/secret_store.h"

#include <QSettings>

#include <algorithm>

namespace zt::settings {

namespace {

// These texts state limits that CheckInvoiceBox tests with its own numbers, so a limit has to be
// changed in both places.
const QString kIndentMessage = QStringLiteral("The Address Indent cannot be greater than 10 spaces.");
const QString kTaxMessage = QStringLiteral("The Sales Tax amount must be from 0.00% to 25.00%");
const QString kTriggerMessage = QStringLiteral("The Entry Fee Trigger amount must be from -999.00 to 0.00");
const QString kRowMessage = QStringLiteral("The Category Row # for Entry Fee must be from 1 to 5.");

// A stored amount as the boxes show it: plain decimals made up to two.
QString amountText(Money amount)
{
    const QString plain = PlainAmountText(amount);
    return plain + DecimalPadding(plain);
}

// The entry-fee row to store: 2 when the box reads 0.
qint64 entryFeeRowOf(const QString &text)
{
    // Only 0 is replaced; a negative number passes through and is caught by the range test of
    // CheckInvoiceBox.
    const qint64 row = LeadingWhole(text);
    return row == 0 ? 2 : row;
}

// The fields of the OPTIONS row that the entry is written into, with their values.
db::FieldList invoiceFields(const InvoiceSettingsEntry &entry)
{
    // Called for the loaded and for the edited entry, and the two results are compared to find
    // what to write. A defaulted entry-fee row counts as 0, not as the 2 on display, so showing
    // the default does not by itself store it. The password is left out because
    // SaveInvoiceSettings deals with it separately.
    return {
        {QStringLiteral("invoice_addr1"), entry.returnLines[0]},
        {QStringLiteral("invoice_addr2"), entry.returnLines[1]},
        {QStringLiteral("invoice_addr3"), entry.returnLines[2]},
        {QStringLiteral("invoice_phone"), entry.returnLines[3]},
        {QStringLiteral("invoice_addressindent"), LeadingWhole(entry.addressIndent)},
        {QStringLiteral("EntryFeeEscrow_row"), entry.entryFeeRowDefaulted ? 0 : entryFeeRowOf(entry.entryFeeRow)},
        {QStringLiteral("invoice_email"), entry.senderEmail},
        {QStringLiteral("invoice_smtpserver"), entry.smtpServer},
        {QStringLiteral("invoice_emailusername"), entry.userName},
        {QStringLiteral("invoice_emailpop3server"), entry.pop3Server},
        {QStringLiteral("invoice_emailport"), entry.port},
        {QStringLiteral("invoice_emaillogin"), entry.login},
        {QStringLiteral("invoice_emailpoplogin"), entry.popLogin},
        {QStringLiteral("entryfee_trigger"), QVariant::fromValue(LeadingAmount(entry.triggerAmount))},
        {QStringLiteral("salestax_rate"), QVariant::fromValue(LeadingAmount(entry.salesTax))},
        {QStringLiteral("show_invoicenumber"), entry.showInvoiceNumber},
        {QStringLiteral("invoice_number"), LeadingWhole(entry.invoiceNumber)},
        {QStringLiteral("two_invoicepayto"), entry.twoPayables},
        {QStringLiteral("secnd_paytoabbr"), entry.secondPayTo},
    };
}

const QString kServersWithoutTlsKey = QStringLiteral("InvoiceMail/ServersWithoutTls");

bool sameServer(const QString &a, const QString &b)
{
    // A blank name matches nothing, not even another blank, so an entry without a server is never
    // taken for one on the list.
    return !a.trimmed().isEmpty() && a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList ServersWithoutTls()
{
    // QSettings belongs to the user and the computer, not to the club database, so each
    // workstation keeps its own list.
    return QSettings().value(kServersWithoutTlsKey).toStringList();
}

bool IsServerWithoutTls(const QString &server)
{
    const QStringList servers = ServersWithoutTls();
    return std::any_of(servers.cbegin(), servers.cend(), [&](const QString &s) { return sameServer(s, server); });
}

void SetServerWithoutTls(const QString &server, bool allowed)
{
    // Returning when the state is already right keeps a server from being listed twice.
    if (server.trimmed().isEmpty() || IsServerWithoutTls(server) == allowed)
        return;
    QStringList servers = ServersWithoutTls();
    // Adding stores the trimmed name. Removing drops every entry that matches apart from case and
    // outer blanks, since one left behind would still allow the server.
    if (allowed)
        servers << server.trimmed();
    else
        servers.erase(
            std::remove_if(servers.begin(), servers.end(), [&](const QString &s) { return sameServer(s, server); }),
            servers.end());
    QSettings settings;
    settings.setValue(kServersWithoutTlsKey, servers);
    settings.sync();
}

// Reads the row once and turns each field into what its box shows. Amounts and numbers outside
// their usable range are replaced by a default or left blank rather than shown as stored.
InvoiceSettingsEntry LoadInvoiceSettings(db::Database &dataDb)
{
    const QVariantMap row = ReadSettingsRow(dataDb, club::Options);
    const auto f = [&](const char *name) { return FieldOf(row, QString::fromLatin1(name)); };
    InvoiceSettingsEntry e;
    e.returnLines[0] = TextOf(f("invoice_addr1"));
    e.returnLines[1] = TextOf(f("invoice_addr2"));
    e.returnLines[2] = TextOf(f("invoice_addr3"));
    e.returnLines[3] = TextOf(f("invoice_phone"));
    e.addressIndent = QString::number(WholeOf(f("invoice_addressindent")));
    // A stored 0 or negative row is shown as 2 and flagged, so that invoiceFields can still tell
    // it from a stored 2.
    const qint64 feeRow = WholeOf(f("EntryFeeEscrow_row"));
    e.entryFeeRow = feeRow > 0 ? QString::number(feeRow) : QStringLiteral("2");
    e.entryFeeRowDefaulted = feeRow <= 0;
    e.senderEmail = TextOf(f("invoice_email"));
    e.smtpServer = TextOf(f("invoice_smtpserver"));
    e.userName = TextOf(f("invoice_emailusername"));
    e.pop3Server = TextOf(f("invoice_emailpop3server"));
    e.port = TextOf(f("invoice_emailport"));
    e.portDefaulted = e.port.trimmed().isEmpty();
    if (e.portDefaulted)
        e.port = QStringLiteral("25");
    e.login = FlagOf(f("invoice_emaillogin"));
    e.popLogin = FlagOf(f("invoice_emailpoplogin"));
    // Comes from this computer's list, not from the row, and needs smtpServer to be filled first.
    e.allowWithoutTls = IsServerWithoutTls(e.smtpServer);
    const Money trigger = MoneyOf(f("entryfee_trigger"));
    // The trigger is a negative balance, so a stored 0 or positive amount shows as 0.00.
    e.triggerAmount = trigger.isNegative() ? amountText(trigger) : QStringLiteral("0.00");
    const Money tax = MoneyOf(f("salestax_rate"));
    e.salesTax = tax > Money() ? amountText(tax) : QStringLiteral("0.00");
    e.showInvoiceNumber = FlagOf(f("show_invoicenumber"));
    const qint64 number = WholeOf(f("invoice_number"));
    // A number of 0 or less leaves the box empty.
    if (number > 0)
        e.invoiceNumber = QString::number(number);
    e.twoPayables = FlagOf(f("two_invoicepayto"));
    return e;
}

// Looks in the secret store first and falls back to the clear text in OPTIONS, moving that into
// the store on the way. The result is empty when neither holds a password. `stayedInClubDatabase`
// may be null; otherwise it is reset first and becomes true only when the move failed.
QString LoadInvoiceMailPassword(db::Database &dataDb, const QString &dataDbPath, const InvoiceSettingsEntry &entry,
                                bool *stayedInClubDatabase)
{
    if (stayedInClubDatabase)
        *stayedInClubDatabase = false;
    // The key depends on the database path, server and user name, so changing any of them looks up
    // a different password.
    const QString key = InvoiceMailSecretKey(dataDbPath, entry.smtpServer, entry.userName);
    if (auto kept = secretStore().read(key))
        return *kept;
    // A password an older database still holds in clear goes into the
    // keyring, and the club database keeps it no longer once the keyring has
    // it. Without a keyring it stays where it is (and lasts in memory for
    // this run): blanking it would lose it at the next start.
    const QString clear =
        TextOf(FieldOf(ReadSettingsRow(dataDb, club::Options), QStringLiteral("invoice_emailpassword")));
    if (!clear.isEmpty()) {
        // The clear copy is blanked only after the keyring has accepted the password; in the other
        // order a failed write would lose it.
        if (secretStore().write(key, clear))
            WriteSettingsRow(dataDb, club::Options, {{QStringLiteral("invoice_emailpassword"), QString()}});
        else if (stayedInClubDatabase)
            *stayedInClubDatabase = true;
    }
    return clear;
}

// Tests one box by its control name. An accepted amount comes back reformatted in shownText, while
// a refused one keeps the typed text so that the user can correct it. Names not listed here pass
// unchanged.
BoxCheck CheckInvoiceBox(const QString &control, const QString &text)
{
    BoxCheck check;
    check.shownText = text;
    if (control == QLatin1String("txtAddressIndent")) {
        const qint64 indent = LeadingWhole(text);
        if (indent < 0 || indent > 10)
            check.problem = EntryProblem{kIndentMessage, control};
    } else if (control == QLatin1String("txtEntryFeeRow")) {
        // 0 is turned into 2 before the test, so it passes, while -1 and 6 are refused.
        const qint64 row = entryFeeRowOf(text);
        if (row < 1 || row > 5)
            check.problem = EntryProblem{kRowMessage, control};
    } else if (control == QLatin1String("txtSalesTax")) {
        const Money rate = LeadingAmount(text);
        // Both ends are allowed: 0.00 and 25.00 pass, 25.01 does not.
        if (rate < Money() || rate > Money::fromUnits(25))
            check.problem = EntryProblem{kTaxMessage, control};
        else
            check.shownText = FormatMoney(rate);
    } else if (control == QLatin1String("txtTriggerAmt")) {
        const Money trigger = LeadingAmount(text);
        // The range runs downwards from zero: -999.00 and 0.00 pass, 0.01 and -999.01 do not.
        if (trigger < Money::fromUnits(-999) || trigger > Money())
            check.problem = EntryProblem{kTriggerMessage, control};
        else
            check.shownText = FormatMoney(trigger);
    }
    return check;
}

std::optional<EntryProblem> CheckInvoiceSettings(const InvoiceSettingsEntry &entry)
{
    const std::pair<const char *, const QString *> boxes[] = {
        {"txtAddressIndent", &entry.addressIndent},
        {"txtEntryFeeRow", &entry.entryFeeRow},
        {"txtTriggerAmt", &entry.triggerAmount},
        {"txtSalesTax", &entry.salesTax},
    };
    // Runs the same test as for a single box, so both apply the same limits. The first failure
    // ends the loop: with a wrong indent and a wrong tax, only the indent is reported.
    for (const auto &[control, text] : boxes)
        if (auto problem = CheckInvoiceBox(QString::fromLatin1(control), *text).problem)
            return problem;
    return std::nullopt;
}

// Without a login nothing is required. Either kind of login needs user name, password and SMTP
// server; a POP login needs the POP3 server as well, because the mail is still sent through SMTP.
std::optional<QString> EmailFieldsProblem(const InvoiceSettingsEntry &entry, const QString &passwordBox)
{
    const bool anyLogin = entry.login || entry.popLogin;
    if (anyLogin && (entry.userName.trimmed().isEmpty() || passwordBox.trimmed().isEmpty()))
        return QStringLiteral("When using a login, the Username and Password cannot be blank.");
    if (anyLogin && entry.smtpServer.trimmed().isEmpty())
        return QStringLiteral("When using a login, you must provide an SMTP Server address.");
    if (entry.popLogin && entry.pop3Server.trimmed().isEmpty())
        return QStringLiteral("When using a POP login, you must provide a POP3 Server address.");
    return std::nullopt;
}

// Expects the columns of LoadInvGrid: 1 is the code, 6 the second-payee flag. With rows 1 and 3
// flagged and holding "A" and "C", the result is "AC". It is empty when two payables are off,
// whatever the flags say.
QString SecondPayToCodes(const GridArray &categoryList, bool twoPayables)
{
    QString codes;
    if (!twoPayables || !categoryList.hasRows())
        return codes;
    for (int r = qMax(1, categoryList.rowLower()); r <= categoryList.rowUpper(); ++r)
        if (categoryList.value(r, 6).toBool())
            codes += categoryList.value(r, 1).toString();
    return codes;
}

// Handles a value that another workstation stored after this one had shown a default. If the box
// showed 2 for an empty field and 4 has been stored since, `loaded` becomes an ordinary 2, not 4,
// because the user never saw the 4. An entry reading 2 with its own flag off then counts as
// unedited, and the 4 stays.
void FollowStoredSettings(db::Database &dataDb, InvoiceSettingsEntry &loaded)
{
    // With no default on display there is nothing to adjust, and the row need not be read.
    if (!loaded.entryFeeRowDefaulted && !loaded.portDefaulted)
        return;
    const QVariantMap row = ReadSettingsRow(dataDb, club::Options);
    if (loaded.entryFeeRowDefaulted && WholeOf(FieldOf(row, QStringLiteral("EntryFeeEscrow_row"))) > 0) {
        loaded.entryFeeRowDefaulted = false;
        loaded.entryFeeRow = QStringLiteral("2");
    }
    if (loaded.portDefaulted && !TextOf(FieldOf(row, QStringLiteral("invoice_emailport"))).trimmed().isEmpty()) {
        loaded.portDefaulted = false;
        loaded.port = QStringLiteral("25");
    }
}

bool SaveInvoiceSettings(db::Database &dataDb, const QString &dataDbPath, const InvoiceSettingsEntry &loaded,
                         const InvoiceSettingsEntry &entry, const QString &password)
{
    // The secret store comes before the transaction because its answer decides below whether the
    // clear copy may go. It is not part of the transaction: a later database error does not undo
    // it.
    const QString key = InvoiceMailSecretKey(dataDbPath, entry.smtpServer, entry.userName);
    bool keptForGood = true;
    // An empty password removes the secret and leaves keptForGood true, so a clear copy in the
    // database is blanked too.
    if (password.isEmpty())
        secretStore().remove(key);
    else
        keptForGood = secretStore().write(key, password);

    // The password lives in the secret store; the club database keeps none,
    // except the one an older database held while no keyring can take it.
    db::Transaction tx(dataDb);
    // Adjusted on a copy, so the caller's loaded entry stays as it was.
    InvoiceSettingsEntry shown = loaded;
    FollowStoredSettings(dataDb, shown);
    db::FieldList written = db::EditedFields(invoiceFields(shown), invoiceFields(entry));
    const QString clear =
        TextOf(FieldOf(ReadSettingsRow(dataDb, club::Options), QStringLiteral("invoice_emailpassword")));
    // The clear copy stays only if the keyring refused the password and the copy equals it, as it
    // is then the one that outlives this run. If the user typed a different password, the old copy
    // is out of date and is blanked even without a keyring.
    if (!clear.isEmpty() && (keptForGood || clear != password))
        written.append({QStringLiteral("invoice_emailpassword"), QString()});
    WriteSettingsRow(dataDb, club::Options, written);
    // Read again after the write so that the globals also pick up fields another workstation
    // changed, not just the values of this entry.
    const QVariantMap row = ReadSettingsRow(dataDb, club::Options);
    tx.commit();

    // Done after the commit, so a throw while writing leaves the local list and the globals
    // unchanged.
    SetServerWithoutTls(entry.smtpServer, entry.allowWithoutTls);

    gEntryFeeTrigger = MoneyOf(FieldOf(row, QStringLiteral("entryfee_trigger")));
    gSalesTaxRate = MoneyOf(FieldOf(row, QStringLiteral("salestax_rate")));
    gTwoInvoicePayTo = FlagOf(FieldOf(row, QStringLiteral("two_invoicepayto")));
    gSecondPayToAbbr = TextOf(FieldOf(row, QStringLiteral("secnd_paytoabbr")));
    // False means that the store holds the password for this run only.
    return keptForGood;
}

QString PasswordKeptForThisRunMessage()
{
    return QStringLiteral("No desktop keyring is available on this computer, so the e-mail password is kept only "
                          "until Zentally ends.\n\nThe password is asked for again when invoices are e-mailed "
                          "after the next start.");
}

// Fits the case that LoadInvoiceMailPassword reports through `stayedInClubDatabase`.
QString PasswordStaysInClubDatabaseMessage()
{
    return QStringLiteral("No desktop keyring is available on this computer, so the e-mail password stays in the "
                          "club database, where it has been kept so far, until a keyring is available to take it.");
}

// Gives the password for sending, asking the user only when none is kept. An empty result means
// that no password is needed, while nullopt means that the user gave none, so callers must tell
// the two apart.
std::optional<QString> InvoiceMailPasswordForRun(db::Database &dataDb, const QString &dataDbPath,
                                                 const InvoiceSettingsEntry &entry)
{
    const QString kept = LoadInvoiceMailPassword(dataDb, dataDbPath, entry);
    // Without a user name there is no login to ask for, so the empty password is returned without
    // a prompt.
    if (!kept.isEmpty() || entry.userName.trimmed().isEmpty())
        return kept;
    const std::optional<QString> typed =
        ui::passwordBox(QStringLiteral("The e-mail password of ") + entry.userName.trimmed() + QStringLiteral(" on ")
                            + entry.smtpServer.trimmed()
                            + QStringLiteral(" is not kept on this computer.\n\nEnter it to send the invoices:"),
                        QStringLiteral("E-Mail Password"));
    // Cancelling and confirming an empty box are treated alike, and nothing is stored.
    if (!typed || typed->isEmpty())
        return std::nullopt;
    // Kept for the rest of the run (and in the keyring when there is one).
    secretStore().write(InvoiceMailSecretKey(dataDbPath, entry.smtpServer, entry.userName), *typed);
    return typed;
}

// Compares by meaning, not by spelling: outer blanks are ignored and numbers are compared as
// values, so retyping 8.50 as 8.5 is no change.
bool InvoiceSettingsChanged(const InvoiceSettingsEntry &loaded, const InvoiceSettingsEntry &entry,
                            const QString &password, const QString &storedPassword)
{
    const auto textDiffers = [](const QString &typed, const QString &shown) {
        return typed.trimmed() != shown.trimmed();
    };
    for (int i = 0; i < 4; ++i)
        if (textDiffers(entry.returnLines[i], loaded.returnLines[i]))
            return true;
    // The password is compared with `storedPassword`, passed separately because the entries do not
    // carry it.
    return textDiffers(entry.senderEmail, loaded.senderEmail)
        || LeadingWhole(entry.addressIndent) != LeadingWhole(loaded.addressIndent)
        || LeadingWhole(entry.entryFeeRow) != LeadingWhole(loaded.entryFeeRow)
        || textDiffers(entry.smtpServer, loaded.smtpServer) || textDiffers(entry.userName, loaded.userName)
        || password.trimmed() != storedPassword.trimmed() || textDiffers(entry.pop3Server, loaded.pop3Server)
        || textDiffers(entry.port, loaded.port) || entry.login != loaded.login || entry.popLogin != loaded.popLogin
        || LeadingAmount(entry.triggerAmount) != LeadingAmount(loaded.triggerAmount)
        || LeadingAmount(entry.salesTax) != LeadingAmount(loaded.salesTax)
        || entry.showInvoiceNumber != loaded.showInvoiceNumber
        || LeadingWhole(entry.invoiceNumber) != LeadingWhole(loaded.invoiceNumber)
        || entry.twoPayables != loaded.twoPayables || entry.allowWithoutTls != loaded.allowWithoutTls;
}

} // namespace zt::settings
