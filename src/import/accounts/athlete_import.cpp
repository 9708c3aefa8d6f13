#include "import/accounts/athlete_import.h"

#include "core/account_helpers.h"
#include "core/date_text.h"
#include "core/ethnicity_codes.h"
#include "core/name_text.h"
#include "core/settings.h"
#include "interchange/read/athlete_matcher.h"
#include "platform/db/field_values.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "schema/club_tables.h"

#include <QHash>
#include <QScopeGuard>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace zt {

// A held statement and the values its parameters were last bound to. The
// engine keeps a parameter's value from one run to the next, so a value
// equal to the last one (the empty texts, the facility, the flags and dates
// most rows share) is not bound again.
class ImportStatements::Held
{
public:
    Held(db::Database &club, const QString &sql) : m_statement(club, sql) { }

    db::Statement &statement() { return m_statement; }

    // Binds positions 1..n to `values`, skipping those bound to an equal
    // value last time.
    void bindChanged(const QVariantList &values)
    {
        if (m_bound.size() != values.size()) {
            m_bound = QVariantList(values.size());
            m_known = std::vector<bool>(size_t(values.size()), false);
        }
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (m_known[size_t(i)] && same(m_bound.at(i), values.at(i)))
                continue;
            // Unknown until the bind has landed (it may throw).
            m_known[size_t(i)] = false;
            m_statement.bind(int(i) + 1, values.at(i));
            m_bound[i] = values.at(i);
            m_known[size_t(i)] = true;
        }
    }

private:
    // Values that bind the same: the same type and an equal value, for the
    // types the writers use; any other type is always bound again.
    static bool same(const QVariant &a, const QVariant &b)
    {
        const QMetaType type = a.metaType();
        if (type != b.metaType())
            return false;
        const auto equal = [&a, &b](auto *typed) {
            using T = std::remove_pointer_t<decltype(typed)>;
            return *static_cast<const T *>(a.constData()) == *static_cast<const T *>(b.constData());
        };
        switch (type.id()) {
        case QMetaType::QString: return equal(static_cast<QString *>(nullptr));
        case QMetaType::Bool: return equal(static_cast<bool *>(nullptr));
        case QMetaType::Int: return equal(static_cast<int *>(nullptr));
        case QMetaType::LongLong: return equal(static_cast<qlonglong *>(nullptr));
        case QMetaType::QDate: return equal(static_cast<QDate *>(nullptr));
        default: return false;
        }
    }

    db::Statement m_statement;
    QVariantList m_bound;
    std::vector<bool> m_known;
};

struct ImportStatements::Scope
{
    db::Database &club;
    // By the SQL text's characters, which the made texts keep for good.
    std::unordered_map<const QChar *, std::unique_ptr<Held>> bySql;
};

namespace {

// The innermost scan's statements; each one points to the one it hides.
ImportStatements *gImportStatements = nullptr;

} // namespace

ImportStatements::ImportStatements(db::Database &club)
    : m_scope(std::make_unique<Scope>(Scope{club, {}})), m_outer(gImportStatements)
{
    gImportStatements = this;
}

ImportStatements::~ImportStatements()
{
    // Scopes end in the reverse order of their start.
    gImportStatements = m_outer;
}

ImportStatements::Held *ImportStatements::statementFor(db::Database &club, const QString &sql)
{
    for (ImportStatements *scope = gImportStatements; scope; scope = scope->m_outer) {
        if (&scope->m_scope->club != &club)
            continue;
        std::unique_ptr<Held> &held = scope->m_scope->bySql[sql.constData()];
        if (!held)
            held = std::make_unique<Held>(club, sql);
        return held.get();
    }
    return nullptr;
}

namespace {

// The Text widths of one club table, by column name as the code spells it
// (names compare without regard to case; each spelling is looked up once).
class TextWidths
{
public:
    static TextWidths &of(const QString &table)
    {
        // By the spelling asked for (every row of an import asks again),
        // then by the lower-case name, so each table has one entry; the
        // entries stay where they are while others are added.
        static QHash<QString, TextWidths *> bySpelling;
        static QHash<QString, std::shared_ptr<TextWidths>> byLower;
        if (TextWidths *known = bySpelling.value(table))
            return *known;
        const QString key = table.toLower();
        std::shared_ptr<TextWidths> &widths = byLower[key];
        if (!widths) {
            widths = std::make_shared<TextWidths>();
            if (const db::TableDef *def = FindClubTableDef(table))
                for (const db::FieldDef &f : def->fields)
                    if (f.type == db::JetType::Text)
                        widths->m_byLower.insert(f.name.toLower(), f.size);
        }
        TextWidths *made = widths.get();
        bySpelling.insert(table, made);
        return *made;
    }

    // The width of a Text column; 0 for any other column.
    int operator()(const QString &column)
    {
        auto it = m_bySpelling.constFind(column);
        if (it == m_bySpelling.constEnd())
            it = m_bySpelling.insert(column, m_byLower.value(column.toLower(), 0));
        return *it;
    }
    // The same for a name spelt in the code: looked up by where its text
    // lies, so a row's columns cost no string work after the first row.
    int operator()(QLatin1StringView column)
    {
        auto it = m_byLiteral.constFind(column.data());
        if (it == m_byLiteral.constEnd())
            it = m_byLiteral.insert(column.data(), (*this)(QString(column)));
        return *it;
    }

private:
    QHash<QString, int> m_byLower, m_bySpelling;
    QHash<const char *, int> m_byLiteral;
};

// The values of one row to write, each text cut to its column. The SQL of
// a set of columns is made once and the statement prepared once (the
// connection keeps it), so an import of thousands of rows builds no SQL
// per row.
class RowValues
{
public:
    explicit RowValues(QString table) : m_table(std::move(table)), m_widths(TextWidths::of(m_table))
    {
        m_columns.reserve(64);
        m_values.reserve(64);
    }

    // Each column once per row. Column names are literals of the code: the
    // row keeps only a view of them.
    void always(QLatin1StringView column, const QVariant &value)
    {
        if (value.typeId() == QMetaType::QString) {
            textValue(column, *static_cast<const QString *>(value.constData()));
            return;
        }
        Q_ASSERT(!m_columns.contains(column));
        m_columns << column;
        m_values << value;
    }
    // A text, cut to its column's width.
    void textValue(QLatin1StringView column, QString text)
    {
        Q_ASSERT(!m_columns.contains(column));
        m_columns << column;
        if (!text.isEmpty()) {
            const int width = m_widths(column);
            if (width > 0 && text.size() > width)
                text.truncate(width);
        }
        m_values.emplaceBack(std::move(text));
    }
    // Trimmed text, written only when not empty.
    void ifSet(QLatin1StringView column, const QString &value)
    {
        QString t = value.trimmed();
        if (!t.isEmpty())
            textValue(column, std::move(t));
    }
    void text(QLatin1StringView column, const QString &value) { textValue(column, value.trimmed()); }

    bool isEmpty() const { return m_columns.isEmpty(); }
    // The value a column will be written with; null when it is not written.
    QVariant valueOf(QLatin1StringView column) const
    {
        const qsizetype at = m_columns.indexOf(column);
        return at < 0 ? QVariant() : m_values.at(at);
    }
    // The matcher's stored key of a name column written in this row.
    void matchKey(QLatin1StringView keyColumn, QLatin1StringView column)
    {
        const QVariant v = valueOf(column);
        if (v.isValid())
            always(keyColumn, AthleteMatchKey(v.toString()));
    }

    // The values this row's columns hold now in the row of `keyColumn` =
    // `key`; nothing when there is no such row.
    std::optional<QVariantList> current(db::Database &club, const QString &keyColumn, qint32 key) const
    {
        const QString &text = sql('S', keyColumn, [&] {
            QStringList names;
            for (QLatin1StringView c : m_columns)
                names << db::quoteIdent(c);
            if (names.isEmpty())
                names << QStringLiteral("1");
            return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(names.join(QStringLiteral(", ")), db::quoteIdent(m_table), db::quoteIdent(keyColumn));
        });
        ImportStatements::Held *found = ImportStatements::statementFor(club, text);
        if (!found) {
            const db::ResultSet rows = club.select(text, {key});
            if (rows.isEmpty())
                return std::nullopt;
            return m_columns.isEmpty() ? QVariantList() : rows.rows.first();
        }
        db::Statement *held = &found->statement();
        held->bind(1, key);
        if (!held->next())
            return std::nullopt;
        const auto done = qScopeGuard([held] { held->reset(); });
        QVariantList values;
        values.reserve(m_columns.size());
        for (int c = 0; c < int(m_columns.size()); ++c)
            values << held->value(c);
        return values;
    }
    // The same columns with other values, as they stand (nothing cut).
    RowValues withValues(QVariantList values) const
    {
        RowValues other(*this);
        other.m_values = std::move(values);
        return other;
    }

    void update(db::Database &club, const QString &keyColumn, qint32 key) const
    {
        if (m_columns.isEmpty())
            return;
        // The key goes after the values for the one call.
        m_values << key;
        const auto dropKey = qScopeGuard([this] { m_values.removeLast(); });
        run(club, sql('U', keyColumn, [&] {
                return db::updateSql(m_table, columnNames(), db::quoteIdent(keyColumn) + QStringLiteral(" = ?"));
            }));
    }

    qint32 insert(db::Database &club) const
    {
        run(club, sql('I', {}, [&] { return db::insertSql(m_table, columnNames()); }));
        return qint32(club.lastInsertRowId());
    }

private:
    // The columns as the SQL builders take them; they refuse a column named
    // twice in any case, which the engine would take once without a word.
    QStringList columnNames() const
    {
        QStringList names;
        names.reserve(m_columns.size());
        for (QLatin1StringView c : m_columns)
            names << QString(c);
        return names;
    }

    // Runs the write `text` with this row's values: through the scan's
    // statement when one holds it, else the connection's.
    void run(db::Database &club, const QString &text) const
    {
        if (ImportStatements::Held *held = ImportStatements::statementFor(club, text)) {
            held->bindChanged(m_values);
            held->statement().execute();
        } else {
            club.execute(text, m_values);
        }
    }

    // The SQL of this row's statement kind and columns, made by `make` the
    // first time they come together.
    template <class Make> const QString &sql(char kind, const QString &keyColumn, Make make) const
    {
        struct Made
        {
            char kind;
            QString keyColumn, table;
            QList<QLatin1StringView> columns;
            QString sql;
        };
        static QMultiHash<size_t, Made> made;
        // A cheap key: where the names' texts lie (the same literal gives the
        // same place; the same name spelt elsewhere only gives one more entry).
        size_t key = qHashMulti(0, kind, keyColumn, m_table);
        for (QLatin1StringView c : m_columns)
            key = key * 31 + size_t(quintptr(c.data()));
        const auto sameColumns = [this](const QList<QLatin1StringView> &columns) {
            if (columns.size() != m_columns.size())
                return false;
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (columns[i].data() != m_columns[i].data() && columns[i] != m_columns[i])
                    return false;
            return true;
        };
        for (auto it = made.constFind(key); it != made.constEnd() && it.key() == key; ++it)
            if (it->kind == kind && sameColumns(it->columns) && it->keyColumn == keyColumn && it->table == m_table)
                return it->sql;
        return made.insert(key, Made{kind, keyColumn, m_table, m_columns, make()})->sql;
    }

    QString m_table;
    TextWidths &m_widths;
    QList<QLatin1StringView> m_columns;
    mutable QVariantList m_values;
};

// The writes of one athlete, which land whole or not at all. With no
// transaction open on the connection they are a transaction of their own.
// Inside a larger one (an import's batch) a savepoint per athlete would copy
// every page the athlete touches once more; instead each write but the last
// is noted with what undoes it, and when a later write fails the earlier ones
// are undone in reverse order: added rows deleted and their table's sequence
// set back, an updated row given its old values again. Should an undo fail
// in turn, the larger transaction is rolled back, as a crash would lose it,
// rather than keep half an athlete.
class AthleteWrites
{
public:
    explicit AthleteWrites(db::Database &club) : m_club(club)
    {
        if (!club.inTransaction())
            m_own = std::make_unique<db::Transaction>(club);
    }
    ~AthleteWrites()
    {
        if (m_own || m_undo.empty() || !m_club.inTransaction())
            return; // own transaction (rolled back by its guard), nothing written, or all rolled back already
        try {
            for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
                (*it)();
        } catch (...) {
            try {
                m_club.execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
        }
    }
    AthleteWrites(const AthleteWrites &) = delete;
    AthleteWrites &operator=(const AthleteWrites &) = delete;

    // After an insert into `table` (keyed by an AutoNumber) gave `key`.
    // Undone, the row goes and the table's sequence is set back to the key
    // before it. An AutoNumber is one more than the larger of the sequence
    // and the largest key, so the next insert is given `key` again, as if
    // this one had never been.
    qint64 added(const QString &table, qint64 key)
    {
        if (!m_own)
            m_undo.emplace_back([this, table, key] { removeAdded(table, key - 1, key); });
        return key;
    }

    // Runs `write`, which may or may not add rows to `table` (keyed by an
    // AutoNumber); undone, whatever it added goes again.
    template <class Write> void adding(const QString &table, Write write)
    {
        if (m_own) {
            write();
            return;
        }
        const std::optional<qint64> before = sequence(table);
        write();
        const std::optional<qint64> after = sequence(table);
        if (after && after != before)
            m_undo.emplace_back(
                [this, table, from = before.value_or(0), to = *after] { removeAdded(table, from, to); });
    }

    // Updates the row of `keyColumn` = `key` with `row`; false when there is
    // no such row (nothing is then written).
    bool update(const RowValues &row, const QString &keyColumn, qint32 key)
    {
        const std::optional<QVariantList> old = row.current(m_club, keyColumn, key);
        if (!old)
            return false;
        row.update(m_club, keyColumn, key);
        if (!m_own)
            m_undo.emplace_back(
                [this, restore = row.withValues(*old), keyColumn, key] { restore.update(m_club, keyColumn, key); });
        return true;
    }

    // Every write landed: keeps them (commits an own transaction).
    void done()
    {
        if (m_own)
            m_own->commit();
        m_undo.clear();
    }

private:
    // Deletes the rows of `table` keyed after `from` up to `to`, and sets
    // the table's sequence back to `from`.
    void removeAdded(const QString &table, qint64 from, qint64 to)
    {
        m_club.execute(QStringLiteral("DELETE FROM %1 WHERE rowid > ? AND rowid <= ?").arg(db::quoteIdent(table)),
                       {from, to});
        m_club.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? COLLATE NOCASE"),
                       {from, table});
    }

    // The last AutoNumber given out in `table`; nothing before the first.
    std::optional<qint64> sequence(const QString &table)
    {
        const QVariant seq =
            m_club.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {table});
        return seq.isValid() ? std::optional<qint64>(seq.toLongLong()) : std::nullopt;
    }

    db::Database &m_club;
    std::unique_ptr<db::Transaction> m_own;
    std::vector<std::function<void()>> m_undo;
};

// The group codes the producer carries: the roster program's pair for "SX"
// and "ZT", the club's pair for "ZT" only. A code the club does not know is
// added to the group list with itself as description; an empty code empties
// its column.
void writeGroups(db::Database &club, AthleteWrites &writes, RowValues &row, const ImportAthleteRecord &rec,
                 const QString &maker)
{
    struct Pair
    {
        const QString *code;
        const char *column;
        int type;
    };
    const Pair pairs[] = {{&rec.sxgroup_abbr, "sxgroup_abbr", 2},
                          {&rec.sxsubgroup_abbr, "sxsubgroup_abbr", 3},
                          {&rec.group_abbr, "group_abbr", 0},
                          {&rec.subgroup_abbr, "subgroup_abbr", 1}};
    const bool zt = maker == QLatin1String("ZT");
    if (!zt && maker != QLatin1String("SX"))
        return;
    for (const Pair &p : pairs) {
        if (p.type < 2 && !zt)
            continue;
        const QString code = FitClubColumn(club::AthleteZT, QLatin1String(p.column), p.code->trimmed());
        if (!code.isEmpty())
            writes.adding(club::GroupCodes, [&] { AddImportGroupCode(club, p.type, code, code); });
        row.always(QLatin1String(p.column), code);
    }
}

// The swimming-only registration fields (dates, flags, federation marks).
void writeSwimmingFields(RowValues &row, const ImportAthleteRecord &rec)
{
    if (IsAcceptedImportDate(rec.Reg_Date))
        row.always(QLatin1String("Reg_Date"), rec.Reg_Date);
    row.always(QLatin1String("is_Blind"), ImportRegFlag(rec.reg_flags, 12));
    row.always(QLatin1String("is_Deaf"), ImportRegFlag(rec.reg_flags, 13));
    row.always(QLatin1String("has_Physicaldisab"), ImportRegFlag(rec.reg_flags, 14));
    row.always(QLatin1String("is_Cognitive"), ImportRegFlag(rec.reg_flags, 15));
    // The ethnicity letters read through the one code table; a first
    // position without a code letter leaves the stored choice alone.
    if (const std::optional<int> choice = ethnicity::ChoiceOfText(QStringView(rec.reg_flags).left(2));
        choice && *choice > 0)
        row.always(QLatin1String("Ethnic_choice"), *choice);
    row.always(QLatin1String("is_FinaFed"), ImportYes(rec.is_FinaFed));
    row.always(QLatin1String("dual_citizen"), ImportYes(rec.dual_citizen));
    row.always(QLatin1String("hsgrad_year"), ImportHsGradYear(rec.hsgrad_year));
}

// The largest account number, as GetLastAccountNumber reads it; a whole
// number stored as such is taken without going through its text.
qint32 lastAccountNumber(db::Database &club)
{
    const QVariant max = club.scalar(QStringLiteral("SELECT MAX(\"acct_no\") FROM \"Family\""));
    return qint32(max.typeId() == QMetaType::LongLong ? max.toLongLong() : WholeNumberOf(max));
}

struct Names
{
    QString last, first1, first2;
};

// A contact block's names, from the mail-to line when the last name is empty.
Names contactNames(const QString &last, const QString &first1, const QString &first2, const QString &mailTo,
                   bool fromMailTo)
{
    Names n{last.trimmed(), first1.trimmed(), first2.trimmed()};
    if (fromMailTo)
        SplitFullName(mailTo.trimmed(), n.last, n.first1, n.first2);
    return n;
}

} // namespace

bool IsAcceptedImportDate(const QDate &date)
{
    return date.isValid() && date != kImportBlankDate && date != kImportBaseDate;
}

bool ImportYes(const QString &field)
{
    return field.trimmed() == QLatin1String("Y");
}

bool ImportRegFlag(const QString &flags, int position)
{
    return position >= 1 && position <= flags.size() && flags.at(position - 1) == QLatin1Char('T');
}

int ImportHsGradYear(const QString &field)
{
    const QString t = field.trimmed();
    qsizetype n = 0;
    while (n < t.size() && n < 9 && t.at(n).isDigit() && t.at(n).unicode() < 128)
        ++n;
    return n == 0 ? 0 : t.left(n).toInt();
}

QString FitClubColumn(const QString &table, const QString &column, const QString &value)
{
    const int width = TextWidths::of(table)(column);
    return width > 0 && value.size() > width ? value.left(width) : value;
}

bool UpdateCustomPrompts(db::Database &club, const QString &prompt1, const QString &prompt2, const QString &prompt3)
{
    const QString p[3] = {FitClubColumn(club::Options, QStringLiteral("CusPrompt1"), prompt1.trimmed()),
                          FitClubColumn(club::Options, QStringLiteral("CusPrompt2"), prompt2.trimmed()),
                          FitClubColumn(club::Options, QStringLiteral("CusPrompt3"), prompt3.trimmed())};
    if ((p[0] + p[1] + p[2]).isEmpty())
        return false;
    const db::ResultSet options =
        club.select(QStringLiteral("SELECT CusPrompt1, CusPrompt2, CusPrompt3 FROM OPTIONS LIMIT 1"));
    QString own[3];
    if (!options.isEmpty())
        for (int i = 0; i < 3; ++i)
            own[i] = options.rows.first().at(i).toString().trimmed();
    if ((own[0] + own[1] + own[2]).isEmpty()) {
        db::Transaction tx(club);
        club.execute(QStringLiteral("UPDATE OPTIONS SET CusPrompt1 = ?, CusPrompt2 = ?, CusPrompt3 = ?"),
                     {p[0], p[1], p[2]});
        club.execute(QStringLiteral("UPDATE athletezt SET CusPrompt1 = ?, CusPrompt2 = ?, CusPrompt3 = ?"),
                     {p[0], p[1], p[2]});
        tx.commit();
        return true;
    }
    for (int i = 0; i < 3; ++i)
        if (own[i].compare(p[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

void UpdateImportedAthlete(db::Database &club, const ImportAthleteRecord &rec, qint32 familyNo, qint32 athNo,
                           const ImportSettings &settings)
{
    const bool zt = settings.maker == QLatin1String("ZT");
    AthleteWrites writes(club);

    // The account, when the file names its contact and the row exists.
    const bool accountNamed = !(rec.primary_lastname.trimmed() + rec.primary_MailTo.trimmed()).isEmpty();
    if (familyNo > 0 && accountNamed) {
        RowValues family(club::Family);
        if (zt)
            family.always(QLatin1String("is_inactive"), ImportYes(rec.is_inactive2));
        const Names primary = contactNames(rec.primary_lastname, rec.primary_firstname1, rec.Primary_firstname2,
                                           rec.primary_MailTo, rec.primary_lastname.trimmed().isEmpty());
        family.ifSet(QLatin1String("primary_lastname"), primary.last);
        family.ifSet(QLatin1String("Primary_lastname2"), rec.Primary_lastname2);
        family.ifSet(QLatin1String("primary_firstname1"), primary.first1);
        family.ifSet(QLatin1String("Primary_firstname2"), primary.first2);
        const std::pair<const char *, const QString *> primaryFields[] = {
            {"primary_MailTo", &rec.primary_MailTo},
            {"primary_address1", &rec.primary_address1},
            {"primary_address2", &rec.primary_address2},
            {"primary_city", &rec.primary_city},
            {"primary_state", &rec.primary_state},
            {"primary_zip", &rec.primary_zip},
            {"primary_country", &rec.primary_country},
            {"primary_email", &rec.primary_email},
            {"primary_homephone", &rec.primary_homephone},
            {"primary_offphone", &rec.primary_offphone},
            {"primary_faxphone", &rec.primary_faxphone},
            {"primary_cellphone", &rec.primary_cellphone},
            {"primary_offphonep2", &rec.primary_offphonep2},
            {"primary_cellphonep2", &rec.primary_cellphonep2},
            {"sec_cellphone", &rec.sec_cellphone},
            {"sec_offphonep2", &rec.sec_offphonep2},
            {"sec_cellphonep2", &rec.sec_cellphonep2},
            {"primary_emailp2", &rec.primary_emailp2},
            {"sec_emailp2", &rec.sec_emailp2},
        };
        for (const auto &[column, value] : primaryFields)
            family.ifSet(QLatin1String(column), *value);
        const Names sec = contactNames(rec.sec_lastname, rec.sec_firstname1, rec.sec_firstname2, rec.sec_MailTo,
                                       rec.sec_lastname.trimmed().isEmpty());
        family.ifSet(QLatin1String("sec_lastname"), sec.last);
        family.ifSet(QLatin1String("sec_firstname1"), sec.first1);
        family.ifSet(QLatin1String("sec_firstname2"), sec.first2);
        const std::pair<const char *, const QString *> secFields[] = {
            {"sec_MailTo", &rec.sec_MailTo},       {"sec_address1", &rec.sec_address1},
            {"sec_address2", &rec.sec_address2},   {"sec_city", &rec.sec_city},
            {"sec_state", &rec.sec_state},         {"sec_zip", &rec.sec_zip},
            {"sec_country", &rec.sec_country},     {"sec_email", &rec.sec_email},
            {"sec_homephone", &rec.sec_homephone}, {"sec_offphone", &rec.sec_offphone},
            {"sec_faxphone", &rec.sec_faxphone},
        };
        for (const auto &[column, value] : secFields)
            family.ifSet(QLatin1String(column), *value);
        writes.update(family, QStringLiteral("family_no"), familyNo);
    }

    // The athlete.
    RowValues athlete(club::AthleteZT);
    if (zt) {
        athlete.always(QLatin1String("is_inactive"), ImportYes(rec.is_inactive));
        athlete.always(QLatin1String("pay_code"), rec.pay_code);
    }
    if (settings.updateGroups)
        writeGroups(club, writes, athlete, rec, settings.maker);
    athlete.ifSet(QLatin1String("Initial"), rec.Initial);
    athlete.ifSet(QLatin1String("Pref_name"), rec.Pref_name);
    athlete.text(QLatin1String("ath_sex"), rec.ath_sex);
    if (IsAcceptedImportDate(rec.birth_date)) {
        athlete.always(QLatin1String("birth_date"), rec.birth_date);
        athlete.always(QLatin1String("ath_age"), AgeOnDate(rec.birth_date, settings.today));
    }
    const std::pair<const char *, const QString *> ifSetFields[] = {
        {"middle_name", &rec.middle_name}, {"ath_email", &rec.ath_email},   {"ath_phone", &rec.ath_phone},
        {"class_year", &rec.class_year},   {"reg_id", &rec.reg_id},         {"citizen_of", &rec.citizen_of},
        {"school_name", &rec.school_name}, {"DoctorName", &rec.DoctorName}, {"DoctorPhone", &rec.DoctorPhone},
        {"EmerContact", &rec.EmerContact}, {"EmerPhone", &rec.EmerPhone},   {"MedCondition", &rec.MedCondition},
        {"Medication", &rec.Medication},
    };
    for (const auto &[column, value] : ifSetFields)
        athlete.ifSet(QLatin1String(column), *value);
    athlete.matchKey(QLatin1String("reg_id_key"), QLatin1String("reg_id"));
    if (settings.saveCustom) {
        athlete.text(QLatin1String("CusPrompt1"), rec.CusPrompt1);
        athlete.text(QLatin1String("CusValue1"), rec.CusValue1);
        athlete.text(QLatin1String("CusPrompt2"), rec.CusPrompt2);
        athlete.text(QLatin1String("CusValue2"), rec.CusValue2);
        athlete.text(QLatin1String("CusPrompt3"), rec.CusPrompt3);
        athlete.text(QLatin1String("CusValue3"), rec.CusValue3);
    }
    if (settings.sport == 0)
        writeSwimmingFields(athlete, rec);
    athlete.update(club, QStringLiteral("ath_no"), athNo);
    writes.done();
}

QString addRefusalText(AddRefusal refusal)
{
    switch (refusal) {
    case AddRefusal::None: return {};
    case AddRefusal::NoFacility: return QStringLiteral("Please select a facility for the athlete.");
    case AddRefusal::NoTickedAccount:
        return QStringLiteral(
            "Please select an account from the account list or \rSelect the first radio button for Account Choice.");
    case AddRefusal::NoAccountName:
        return QStringLiteral("Cannot add this athlete since the account has no Mail To or Last Name.");
    }
    return {};
}

AddResult AddImportedAthlete(db::Database &club, const ImportAthleteRecord &rec, const NewAthleteChoice &choice,
                             const ImportSettings &settings)
{
    AddResult result;
    const QString facility = choice.facility.trimmed();
    if (facility.isEmpty()) {
        result.refusal = AddRefusal::NoFacility;
        return result;
    }
    if (choice.familyNo == 0 && choice.toTickedAccount) {
        result.refusal = AddRefusal::NoTickedAccount;
        return result;
    }
    const bool zt = settings.maker == QLatin1String("ZT");
    if (choice.familyNo == 0 && (rec.primary_lastname.trimmed() + rec.primary_MailTo.trimmed()).isEmpty()) {
        result.refusal = AddRefusal::NoAccountName;
        return result;
    }

    AthleteWrites writes(club);
    result.familyNo = choice.familyNo;
    if (result.familyNo == 0) {
        RowValues family(club::Family);
        family.always(QLatin1String("start_date"),
                      zt && IsAcceptedImportDate(rec.start_date) ? rec.start_date : settings.today);
        family.always(QLatin1String("facility_abbr"), facility);
        // Read inside the write transaction: no other workstation can take
        // the same number before this one commits.
        family.always(QLatin1String("acct_no"), lastAccountNumber(club) + 1);
        family.always(QLatin1String("is_inactive"), zt && ImportYes(rec.is_inactive2));
        family.always(QLatin1String("reference_no"), QStringLiteral(" "));
        family.always(QLatin1String("entryfee_escrow"), 0);
        Names primary{rec.primary_lastname.trimmed(), rec.primary_firstname1.trimmed(),
                      rec.Primary_firstname2.trimmed()};
        const QString last2 = rec.Primary_lastname2.trimmed();
        if (primary.last.isEmpty() && last2.isEmpty())
            SplitFullName(rec.primary_MailTo.trimmed(), primary.last, primary.first1, primary.first2);
        if (primary.last.isEmpty() && !last2.isEmpty())
            primary.last = last2;
        family.text(QLatin1String("primary_lastname"), primary.last);
        family.text(QLatin1String("Primary_lastname2"), last2);
        family.text(QLatin1String("primary_firstname1"), primary.first1);
        family.text(QLatin1String("Primary_firstname2"), primary.first2);
        const std::pair<const char *, const QString *> primaryFields[] = {
            {"primary_MailTo", &rec.primary_MailTo},       {"primary_address1", &rec.primary_address1},
            {"primary_address2", &rec.primary_address2},   {"primary_city", &rec.primary_city},
            {"primary_state", &rec.primary_state},         {"primary_zip", &rec.primary_zip},
            {"primary_country", &rec.primary_country},     {"primary_email", &rec.primary_email},
            {"primary_homephone", &rec.primary_homephone}, {"primary_offphone", &rec.primary_offphone},
            {"primary_faxphone", &rec.primary_faxphone},
        };
        for (const auto &[column, value] : primaryFields)
            family.text(QLatin1String(column), *value);
        const Names sec = contactNames(rec.sec_lastname, rec.sec_firstname1, rec.sec_firstname2, rec.sec_MailTo,
                                       rec.sec_lastname.trimmed().isEmpty());
        family.text(QLatin1String("sec_lastname"), sec.last);
        family.text(QLatin1String("sec_firstname1"), sec.first1);
        family.text(QLatin1String("sec_firstname2"), sec.first2);
        const std::pair<const char *, const QString *> secFields[] = {
            {"sec_MailTo", &rec.sec_MailTo},
            {"sec_address1", &rec.sec_address1},
            {"sec_address2", &rec.sec_address2},
            {"sec_city", &rec.sec_city},
            {"sec_state", &rec.sec_state},
            {"sec_zip", &rec.sec_zip},
            {"sec_country", &rec.sec_country},
            {"sec_email", &rec.sec_email},
            {"sec_homephone", &rec.sec_homephone},
            {"sec_offphone", &rec.sec_offphone},
            {"sec_faxphone", &rec.sec_faxphone},
            {"primary_cellphone", &rec.primary_cellphone},
            {"primary_offphonep2", &rec.primary_offphonep2},
            {"primary_cellphonep2", &rec.primary_cellphonep2},
            {"sec_cellphone", &rec.sec_cellphone},
            {"sec_offphonep2", &rec.sec_offphonep2},
            {"sec_cellphonep2", &rec.sec_cellphonep2},
            {"primary_emailp2", &rec.primary_emailp2},
            {"sec_emailp2", &rec.sec_emailp2},
        };
        for (const auto &[column, value] : secFields)
            family.text(QLatin1String(column), *value);
        result.familyNo = qint32(writes.added(club::Family, family.insert(club)));
    }

    RowValues athlete(club::AthleteZT);
    athlete.always(QLatin1String("family_no"), result.familyNo);
    athlete.always(QLatin1String("facility_abbr"), facility);
    athlete.always(QLatin1String("is_inactive"), ImportYes(rec.is_inactive));
    athlete.always(QLatin1String("team_no"), 0);
    athlete.always(QLatin1String("begin_date"),
                   zt && IsAcceptedImportDate(rec.begin_date) ? rec.begin_date : settings.today);
    athlete.always(QLatin1String("pay_code"), QStringLiteral("STD"));
    writeGroups(club, writes, athlete, rec, settings.maker);
    athlete.text(QLatin1String("last_name"), rec.last_name);
    athlete.text(QLatin1String("first_name"), rec.first_name);
    athlete.text(QLatin1String("Initial"), rec.Initial);
    athlete.text(QLatin1String("Pref_name"), rec.Pref_name);
    athlete.text(QLatin1String("ath_sex"), rec.ath_sex);
    const bool born = IsAcceptedImportDate(rec.birth_date) && rec.birth_date.year() >= 1900;
    athlete.always(QLatin1String("ath_age"), born ? AgeOnDate(rec.birth_date, settings.today) : 0);
    if (born)
        athlete.always(QLatin1String("birth_date"), rec.birth_date);
    const std::pair<const char *, const QString *> fields[] = {
        {"middle_name", &rec.middle_name}, {"ath_email", &rec.ath_email},   {"ath_phone", &rec.ath_phone},
        {"class_year", &rec.class_year},   {"reg_id", &rec.reg_id},         {"citizen_of", &rec.citizen_of},
        {"school_name", &rec.school_name}, {"DoctorName", &rec.DoctorName}, {"DoctorPhone", &rec.DoctorPhone},
        {"EmerContact", &rec.EmerContact}, {"EmerPhone", &rec.EmerPhone},   {"MedCondition", &rec.MedCondition},
        {"Medication", &rec.Medication},
    };
    for (const auto &[column, value] : fields)
        athlete.text(QLatin1String(column), *value);
    athlete.matchKey(QLatin1String("last_name_key"), QLatin1String("last_name"));
    athlete.matchKey(QLatin1String("first_name_key"), QLatin1String("first_name"));
    athlete.matchKey(QLatin1String("reg_id_key"), QLatin1String("reg_id"));
    athlete.text(QLatin1String("CusPrompt1"), choice.clubPrompts[0]);
    athlete.text(QLatin1String("CusPrompt2"), choice.clubPrompts[1]);
    athlete.text(QLatin1String("CusPrompt3"), choice.clubPrompts[2]);
    if (settings.saveCustom) {
        athlete.text(QLatin1String("CusValue1"), rec.CusValue1);
        athlete.text(QLatin1String("CusValue2"), rec.CusValue2);
        athlete.text(QLatin1String("CusValue3"), rec.CusValue3);
    }
    if (settings.sport == 0)
        writeSwimmingFields(athlete, rec);
    result.athNo = athlete.insert(club);
    writes.done();
    return result;
}

} // namespace zt
