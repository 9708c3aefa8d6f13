#include "accounts/browser_prefs.h"

#include "core/error_guard.h"
#include "core/globals.h"
#include "core/program_folder.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/text/line_file.h"
#include "platform/ui/date_box.h"
#include "shell/ui/form_helpers.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zt {

namespace {

const QString kFamilyPrefFile = QStringLiteral("familypref.mem");

// The first LocalOptions row's rowid, adding a row of defaults when there is none.
qint64 localOptionsRow(db::Database &sysDb)
{
    QVariant row = sysDb.scalar(QStringLiteral("SELECT rowid FROM \"LocalOptions\" ORDER BY rowid LIMIT 1"));
    if (!row.isValid()) {
        sysDb.execute(QStringLiteral("INSERT INTO \"LocalOptions\" DEFAULT VALUES"));
        return sysDb.lastInsertRowId();
    }
    return row.toLongLong();
}

} // namespace

FamilyPrefArray DefaultFamilyPrefs()
{
    return {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("2")};
}

QString FamilyPrefsPath()
{
    return programFile(kFamilyPrefFile);
}

FamilyPrefArray LoadFamilyPrefsFile(const QString &path)
{
    FamilyPrefArray prefs = DefaultFamilyPrefs();
    QFile file(path);
    if (!file.exists()) {
        SaveFamilyPrefsFile(path, prefs);
        return prefs;
    }
    QString error;
    const auto lines = readLines(path, LineEncoding::Utf8, &error);
    if (!lines)
        throw FileError(75, error, path);
    for (size_t i = 0; i < prefs.size() && qsizetype(i) < lines->size(); ++i)
        prefs[i] = lines->at(qsizetype(i)).trimmed();
    return prefs;
}

void SaveFamilyPrefsFile(const QString &path, const FamilyPrefArray &prefs)
{
    QString error;
    if (!saveLines(path, QStringList(prefs.begin(), prefs.end()), LineEncoding::Utf8, &error))
        throw FileError(75, error, path);
}

std::pair<bool, bool> PairTicks(const QString &state)
{
    if (state == QLatin1String("0"))
        return {true, false};
    if (state == QLatin1String("1"))
        return {false, true};
    return {false, false};
}

QString PairState(bool first, bool second)
{
    if (first)
        return QStringLiteral("0");
    if (second)
        return QStringLiteral("1");
    return QStringLiteral("2");
}

bool ShowAllTicked(const QString &state)
{
    return state != QLatin1String("0");
}

void SaveBrowserOptions(db::Database &sysDb)
{
    const qint64 row = localOptionsRow(sysDb);
    sysDb.execute(
        QStringLiteral("UPDATE \"LocalOptions\" SET Browser_ShowAthAges = ?, Browser_ShowAthBirthDate = ?, "
                       "Browser_ShowAthClassYear = ?, Browser_ShowAthRegID = ?, Browser_ShowAthPrefName = ? "
                       "WHERE rowid = ?"),
        {gBrowseShowAges, gBrowseShowBirthDate, gBrowseShowClassYear, gBrowseShowRegID, gBrowseShowPrefName, row});
}

QDate HistorySinceShown(const QDate &stored, const QDate &today)
{
    if (stored.isValid() && stored.year() > 1959)
        return stored;
    return today.addDays(-365);
}

void SaveHistoryPreferences(db::Database &sysDb, qint16 sortOrder, const QDate &since)
{
    const qint64 row = localOptionsRow(sysDb);
    sysDb.execute(QStringLiteral("UPDATE \"LocalOptions\" SET HistSince_Date = ?, HistSort_Order = ? WHERE rowid = ?"),
                  {since, sortOrder, row});
    gHistSortOrder = sortOrder;
    // No date stored reads back as a year before today, as the option rows load it.
    gHistSinceDate = since.isValid() ? since : QDate::currentDate().addDays(-365);
}

// --- frmFamHistPref -------------------------------------------------------------

frmFamHistPref::frmFamHistPref(db::Database *sysDb, QWidget *parent) : QDialog(parent), m_sysDb(sysDb)
{
    setObjectName(QStringLiteral("frmFamHistPref"));
    setWindowTitle(QStringLiteral("History Report Preferences"));
    FitTitle(*this);
    setModal(true);

    auto *sortFrame = new QGroupBox(QStringLiteral("Sort"), this);
    sortFrame->setObjectName(QStringLiteral("fraLabel_0"));
    auto *sortLayout = new QHBoxLayout(sortFrame);
    const QString captions[2] = {QStringLiteral("Invoice Code"), QStringLiteral("Posting Date")};
    for (int i = 0; i < 2; ++i) {
        m_sort[i] = new QRadioButton(captions[i], sortFrame);
        m_sort[i]->setObjectName(QStringLiteral("optInvSort_%1").arg(i));
        sortLayout->addWidget(m_sort[i]);
        // The order takes effect in memory at the click, stored or not.
        connect(m_sort[i], &QRadioButton::clicked, this, [i] { gHistSortOrder = qint16(i); });
    }

    auto *dateFrame = new QGroupBox(QStringLiteral("Since Date for Transactions"), this);
    dateFrame->setObjectName(QStringLiteral("fraLabel_1"));
    auto *dateLayout = new QHBoxLayout(dateFrame);
    m_since = new ui::DateBox(QDate(1960, 1, 1), QDate(2050, 1, 1), dateFrame);
    m_since->setObjectName(QStringLiteral("SSDateTrans"));
    dateLayout->addWidget(m_since);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!m_since->CheckDate())
            return;
        if (SaveOptions())
            accept();
        else
            reject();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sortFrame);
    layout->addWidget(dateFrame);
    layout->addLayout(buttons);
}

void frmFamHistPref::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    PlaceForm(*this, 0.5f, 0.3f);
    LoadFields();
}

void frmFamHistPref::LoadFields()
{
    ErrorGuard guard(QStringLiteral("frmFamHistPref.LoadFields"));
    guard.step([&] { m_since->setDate(HistorySinceShown(gHistSinceDate)); });
    guard.step([&] {
        if (gHistSortOrder == 0 || gHistSortOrder == 1)
            m_sort[gHistSortOrder]->setChecked(true);
    });
    if (guard.abandoned())
        reject();
}

bool frmFamHistPref::SaveOptions()
{
    ErrorGuard guard(QStringLiteral("frmFamHistPref.SaveOptions"));
    guard.step([&] {
        if (!m_sysDb)
            throw NumberedError(91, QStringLiteral("The system database is not open."));
        SaveHistoryPreferences(*m_sysDb, gHistSortOrder, m_since->date());
    });
    return !guard.abandoned();
}

void frmFamHistPref::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_C && event->modifiers().testFlag(Qt::AltModifier))) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zt
