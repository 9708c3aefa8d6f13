#pragma once
// The rows of the interchange file reports: the two report work tables
// RPTISDIN (one row per athlete or individual swim) and RPTRSDIN (one row
// per relay with up to eight swimmers), filled from the parsed records of
// one read, and the report titles and layouts, which keep their values from
// one report to the next.
#include "core/state_reset.h"
#include "interchange/read/interchange_context.h"
#include "interchange/read/ob3_event_records.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"

#include <functional>
#include <optional>

namespace zt {

// The titles and layouts of the next file report. A title or layout that a
// report leaves unchanged keeps what the previous one set.
struct FileReportTitles
{
    QString indivTitle, relayTitle;
    QString indivLayout, relayLayout; // layout base names ("SXSDIFIndbyEvent")
};
inline FileReportTitles gFileReportTitles;
inline const bool kFileReportTitlesReset = registerStateReset([] { gFileReportTitles = {}; });

// Sets both titles from the DX2 purpose of the A0 record; true for an
// entries file (purpose "41").
bool GetSdifReportTitles(const SdifFileDescriptionRecord &a0, FileReportTitles &titles = gFileReportTitles);
// Sets both titles from the purpose code of an OB3 header line.
bool GetOb3ReportTitles(const QString &purpose, FileReportTitles &titles = gFileReportTitles);
// Chooses the two layouts and gives the four-letter report code ("AE1R",
// "AN1R"; "Y..." when names are punctuated the first way).
QString GetReportFileNames(bool byEvent, bool athletesOnly, bool athPunct1,
                           FileReportTitles &titles = gFileReportTitles);

// The report words of the current report language the rows are written with.
struct ReportWords
{
    std::function<QString(int distance)> distance;
    std::function<QString(int stroke, const QString &kind)> stroke; // kind "I" or "R"
    QString relay;                                                  // l_Relay
};

// The meet an OB3 file names on its B1 line; empty until one is read.
struct Ob3Meet
{
    QString name; // 45 characters at most
    QDate start, end;
};

// Writes report rows into the report work database from the records of one
// read. Every filler adds one row; a filler that gives false wrote none.
class FileReportRows
{
public:
    FileReportRows(db::Database &work, InterchangeContext &ctx, ReportWords words);

    // Empties both tables (OpenFileReportTables) and begins the fill: the
    // rows land together with commit(), and not at all when the fill is
    // left without it (a row commit each would cost a sync per row).
    void open();
    // Lands the rows written since open(), before they are printed.
    void commit();

    // The athlete of the parsed D1 record; false when its name cannot be split.
    bool addD1Athlete();
    // The swim of the parsed D0 record (with the D3 number when the file has D3 lines).
    bool addD0Swim(bool entries, const QString &reason);
    // The swim of an OB3 event record for the loaded athlete, or with
    // `relayOnly` an athlete who swims relays only.
    bool addOb3Event(const ImportEventRecord &event, bool entries, const QString &reason, bool relayOnly);
    // The relay of the parsed E0 record / of an OB3 relay record; it becomes
    // the current relay row that the swimmer fillers write into.
    void addE0Relay(bool entries, const QString &reason);
    void addOb3Relay(const ImportRelayRecord &relay, bool entries, const QString &reason);
    // The parsed F0 swimmer into slot 1..8 of the current relay row; a slot
    // already named is kept. False when the name cannot be split. Nothing
    // happens before the first relay row.
    bool addF0Swimmer(int slot);
    // The loaded OB3 athlete into slot `slot` of the current relay row.
    // Throws DbError 3021 when no relay row has been added yet, and
    // DbError 3265 for a slot that is not 1 to 8.
    void addOb3Swimmer(int slot);

    qint64 lastRelayKey() const { return m_lastRelay; }
    Ob3Meet ob3Meet;

private:
    struct Value
    {
        const char *field;
        QVariant value;
        int size; // text fields: the field's size; 0 for numbers
    };
    void insert(const QString &table, const QList<Value> &values);
    void fillSlot(int slot, const QString &name, const QString &sex, const QString &age, const QDate &birth,
                  const QString &regNo);
    bool realDate(const QDate &date) const;
    QString dateText(const QDate &date) const;
    QList<Value> meetValues(bool withReason, const QString &reason, const QString &meet, const QDate &start,
                            const QDate &end) const;
    QList<Value> teamValues() const;

    db::Database &m_work;
    InterchangeContext &m_ctx;
    ReportWords m_words;
    qint64 m_lastRelay = 0;
    std::optional<db::Transaction> m_fill;
};

} // namespace zt
