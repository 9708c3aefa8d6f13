// Every layout shipped in resources/reports reads, reads only tables that
// exist, and names only fields, parameter fields, words, phrases and totals
// that exist: a misspelt caption or field would print as an empty gap.
#include "languages/vocabulary.h"
#include "platform/report/layout.h"
#include "reports/engine/report_tables.h"
#include "schema/club_tables.h"
#include "schema/resources_path.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QRegularExpression>

using namespace zt;

namespace {

// The spelling and order of the schema are kept here. Callers compare without regard to case.
QStringList namesOf(const QList<db::FieldDef> &fields)
{
    QStringList names;
    for (const db::FieldDef &f : fields)
        names.append(f.name);
    return names;
}

QStringList vocabulary(lang::Vocabulary v)
{
    QStringList names;
    for (const lang::VocabularyColumn &c : lang::vocabularyColumns(v))
        names.append(QString::fromLatin1(c.name));
    return names;
}

// The columns of a table a layout may read; nullopt for a table that does not exist there.
std::optional<QStringList> columnsOf(const report::LayoutTable &t)
{
    // Club tables come from the club schema. On the other side, Words and Phrases get their
    // columns from the language vocabulary and are tried before the report tables.
    if (t.database == report::LayoutTable::Club) {
        const db::TableDef *def = FindClubTableDef(t.name);
        return def ? std::optional(namesOf(def->fields)) : std::nullopt;
    }
    if (t.name.compare("Words", Qt::CaseInsensitive) == 0)
        return vocabulary(lang::Vocabulary::Words);
    if (t.name.compare("Phrases", Qt::CaseInsensitive) == 0)
        return vocabulary(lang::Vocabulary::Phrases);
    for (const reports::ReportTable &r : reports::reportTables())
        if (r.name.compare(t.name, Qt::CaseInsensitive) == 0)
            return namesOf(r.def.fields);
    return std::nullopt;
}

// Gathers the faults of one layout as text instead of stopping at the first, so a single run lists
// them together. The constructor must come first, because it loads the column lists that checkRef
// looks names up in.
class LayoutRefs
{
public:
    explicit LayoutRefs(const report::Layout &layout) : m_layout(layout)
    {
        for (const report::LayoutTable &t : layout.tables) {
            const auto columns = columnsOf(t);
            if (!columns) {
                problems.append("table " + t.name + " does not exist");
                // The missing table gets no entry in m_tables, so references that name it are
                // reported as well.
                continue;
            }
            // Keys are lower-cased because QHash compares exactly, and each lookup lowers its name
            // in the same way.
            m_tables.insert(t.name.toLower(), *columns);
        }
        for (const QString &t : {layout.mainTable, layout.joinTable})
            if (!t.isEmpty() && !m_tables.contains(t.toLower()))
                problems.append("table " + t + " is not among the layout's tables");
    }

    // Resolves one reference by the part before its first dot. For example "Total.Dues" gives head
    // "total" and rest "Dues", which must then be the name of one of the layout's totals. An empty
    // reference passes, so callers can hand over optional fields unchecked.
    void checkRef(const QString &ref)
    {
        if (ref.isEmpty())
            return;
        const QString lower = ref.toLower();
        // These names are matched whole before the split; otherwise "page.number" would be looked
        // up as field "number" of a table "page" and reported.
        if (lower == "page.number" || lower == "page.count" || lower == "page.groupnumber" || lower == "page.groupcount"
            || lower == "group.continued" || lower == "report.date" || lower == "report.title")
            return;
        const qsizetype dot = ref.indexOf('.');
        const QString head = dot < 0 ? QString() : lower.left(dot), rest = dot < 0 ? ref : ref.mid(dot + 1);
        bool known = false;
        // The reserved heads are tried before table names. An unknown table yields an empty column
        // list, so its reference counts as unknown. A bare name passes if either the main or the
        // join table has it.
        if (head == "param")
            known = has(reports::reportTableDef("RPTWINSX").fields, rest);
        else if (head == "word")
            known = vocabulary(lang::Vocabulary::Words).contains(rest, Qt::CaseInsensitive);
        else if (head == "phrase")
            known = vocabulary(lang::Vocabulary::Phrases).contains(rest, Qt::CaseInsensitive);
        else if (head == "total")
            known = std::any_of(m_layout.totals.begin(), m_layout.totals.end(),
                                [&](const report::Total &t) { return t.name.compare(rest, Qt::CaseInsensitive) == 0; });
        else if (!head.isEmpty())
            known = m_tables.value(head).contains(rest, Qt::CaseInsensitive);
        else
            for (const QString &t : {m_layout.mainTable, m_layout.joinTable})
                known = known || (!t.isEmpty() && m_tables.value(t.toLower()).contains(rest, Qt::CaseInsensitive));
        if (!known)
            problems.append("unknown reference " + ref);
    }

    void checkTemplate(const QString &text)
    {
        // Captures the name inside braces and drops a format after a colon, so "{total.dues:x}"
        // gives "total.dues". Text outside braces is ignored.
        static const QRegularExpression refPattern(QStringLiteral("\\{([^}:]+)(?::[^}]*)?\\}"));
        for (auto it = refPattern.globalMatch(text); it.hasNext();)
            checkRef(it.next().captured(1).trimmed());
    }

    // Recurses through nested parts. A condition that merely groups others has an empty ref, which
    // checkRef accepts.
    void checkCondition(const report::Condition &c)
    {
        checkRef(c.ref);
        for (const report::Condition &part : c.parts)
            checkCondition(part);
    }

    void checkBand(const report::Band &band)
    {
        checkCondition(band.visibleIf);
        for (const report::LayoutItem &item : band.items) {
            checkTemplate(item.text);
            checkCondition(item.visibleIf);
            checkCondition(item.upperIf);
        }
    }

    // Filled by the constructor and by each check; still empty at the end means the layout passed.
    QStringList problems;

private:
    static bool has(const QList<db::FieldDef> &fields, const QString &name)
    {
        return namesOf(fields).contains(name, Qt::CaseInsensitive);
    }

    // Held by reference, so the layout must outlive this object.
    const report::Layout &m_layout;
    QHash<QString, QStringList> m_tables;
};

TEST(ShippedLayouts, EveryLayoutReadsAndNamesOnlyWhatExists)
{
    const QDir folder(ResourcesPath() + "/reports");
    const QStringList files = folder.entryList({"*.ztr"}, QDir::Files, QDir::Name);
    // Without these names an empty or wrong folder would pass, since the loop below would have
    // nothing to check.
    for (const char *needed : {"ZTSimple.ztr", "ZTSimpleLand.ztr", "ZTGroupCodes.ztr"})
        EXPECT_TRUE(files.contains(needed)) << needed;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        report::Layout layout;
        try {
            layout = report::readLayout(folder.filePath(file));
        } catch (const report::LayoutError &e) {
            // An unreadable layout fails the test, but the remaining files are still checked.
            ADD_FAILURE() << e.what();
            continue;
        }
        LayoutRefs refs(layout);
        for (const report::Band *band :
             {&layout.pageHeader, &layout.pageFooter, &layout.reportHeader, &layout.reportFooter, &layout.detail})
            refs.checkBand(*band);
        for (const report::Group &g : layout.groups) {
            refs.checkRef(g.key);
            refs.checkBand(g.header);
            refs.checkBand(g.footer);
        }
        // A total may leave some of these references empty, and checkRef lets those through.
        for (const report::Total &t : layout.totals) {
            refs.checkRef(t.field);
            refs.checkRef(t.minus);
            refs.checkRef(t.start);
            for (const QString &ref : t.of)
                refs.checkRef(ref);
            refs.checkCondition(t.when);
        }
        for (const report::SortKey &k : layout.sort)
            refs.checkRef(k.field);
        if (layout.joinField != QLatin1String("*")) // "*": every row of a one-row table
            refs.checkRef(layout.joinField);
        // Only a layout with a plain section has these three fields to check.
        if (layout.plain)
            for (const QString &f : {layout.plain->textField, layout.plain->boldField, layout.plain->lookAheadField})
                refs.checkRef(f);
        EXPECT_TRUE(refs.problems.isEmpty()) << refs.problems.join("; ").toStdString();
    }
}

} // namespace
