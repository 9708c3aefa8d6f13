/*
 * Turns a downloaded registrations document into rows of a RegistrantRun. Each child element of
 * the root is one registrant, whose fields are looked up in kElements, converted and gathered in a
 * ReadRow. The rows wait in a local list until the whole document is read, because only then is it
 * known whether it counts as a registrations file; after that they are copied to the run's two
 * arrays. During the copy each row is checked against the club's athletes, held in a
 * ClubAthleteNames. AthleteExists makes the same check for one row by a query, so the two must
 * stay in step.
 */
#include "registration/online/registration_parse.h"

#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "schema/reference_lists.h"
#include "schema/system_db.h"

#include <QFile>
#include <QLocale>

#include <pugixml.hpp>

#include <array>
#include <optional>

namespace zt::online {

namespace {

// How a field's text becomes its stored form; the switch in ParseRegistrations has a case for
// each. CountryCode, Flag and Ethnic can also mark the registrant as carrying registration
// details.
enum class Conv {
    Text,
    UpperFirst,    // first character, upper case
    State,         // state code
    CountryLetter, // "CAN" or "USA"
    CountryCode,   // country code, only for a value
    Flag,          // "True" / "False"
    Ethnic,        // ethnicity code
    TextUpper,     // text, cut, then upper case
};

// One service element and where its value goes: a column of RegistrantArray and, for the few with
// a grid column, the grid as well.
struct Element
{
    // Must be written in upper case, since the name from the file is upper-cased before it is
    // compared.
    const char *name;
    int column;
    int limit; // 0: the whole text
    Conv conv;
    int grid; // -1: none
};

// clang-format off
const Element kElements[] = {
    {"FIRSTNAME", FIRST_NAME, 20, Conv::Text, GridFirstName},
    {"LASTNAME", LAST_NAME, 20, Conv::Text, GridLastName},
    {"MIDDLE", MIDDLE_NAME, 20, Conv::Text, GridMiddle},
    {"PREF", PREF_NAME, 20, Conv::Text, GridPrefName},
    {"SEX", ATH_SEX, 1, Conv::UpperFirst, GridGen},
    {"BIRTH", BIRTH_DATE, 0, Conv::Text, GridBirthDate},
    {"ADDR", PRIMARY_ADDRESS1, 30, Conv::Text, -1},
    {"CITY", PRIMARY_CITY, 30, Conv::Text, -1},
    {"STATE", PRIMARY_STATE, 3, Conv::State, -1},
    {"ZIP", PRIMARY_ZIP, 10, Conv::Text, -1},
    {"ZIP2", SEC_ZIP, 10, Conv::Text, -1},
    {"CNTRY", PRIMARY_COUNTRY, 3, Conv::CountryLetter, -1},
    {"DAYP1", PRIMARY_HOMEPHONE, 20, Conv::Text, -1},
    {"EVEP1", PRIMARY_OFFPHONE, 20, Conv::Text, -1},
    {"FAXP1", PRIMARY_FAXPHONE, 20, Conv::Text, -1},
    {"EMAIL", PRIMARY_EMAIL, 50, Conv::Text, -1},
    {"ADDR2", SEC_ADDRESS1, 30, Conv::Text, -1},
    {"CITY2", SEC_CITY, 30, Conv::Text, -1},
    {"DAYP2", SEC_HOMEPHONE, 20, Conv::Text, -1},
    {"EVEP2", SEC_OFFPHONE, 20, Conv::Text, -1},
    {"FAXP2", SEC_FAXPHONE, 20, Conv::Text, -1},
    {"CELLP2", SEC_CELLPHONE, 20, Conv::Text, -1},
    {"CELLP1", PRIMARY_CELLPHONE, 20, Conv::Text, -1},
    {"EMAIL2", SEC_EMAIL, 50, Conv::Text, -1},
    {"MAILTO", PRIMARY_MAILTO, 40, Conv::Text, -1},
    {"INITIAL", INITIAL, 0, Conv::Text, -1},
    {"STATE2", SEC_STATE, 3, Conv::State, -1},
    {"CNTRY2", SEC_COUNTRY, 3, Conv::CountryLetter, -1},
    {"SECADDR", PRIMARY_ADDRESS2, 30, Conv::Text, -1},
    {"EVEP1P2", PRIMARY_OFFPHONEP2, 20, Conv::Text, -1},
    {"EVEP2P2", SEC_OFFPHONEP2, 20, Conv::Text, -1},
    {"MAILTO2", SEC_MAILTO, 40, Conv::Text, -1},
    {"SECADDR2", SEC_ADDRESS2, 30, Conv::Text, -1},
    {"CELLP2P2", SEC_CELLPHONEP2, 20, Conv::Text, -1},
    {"CELLP1P2", PRIMARY_CELLPHONEP2, 20, Conv::Text, -1},
    {"EMAIL1P2", PRIMARY_EMAILP2, 50, Conv::Text, -1},
    {"EMAIL2P2", SEC_EMAILP2, 50, Conv::Text, -1},
    {"CELLATHLETE", ATH_PHONE, 20, Conv::Text, -1},
    {"EMAILATHLETE", ATH_EMAIL, 50, Conv::Text, -1},
    {"PRIMARYLAST", PRIMARY_LASTNAME, 20, Conv::Text, -1},
    {"PRIMARYLAST2", PRIMARY_LASTNAME2, 20, Conv::Text, -1},
    {"PRIMARYFIRST1", PRIMARY_FIRSTNAME1, 20, Conv::Text, -1},
    {"PRIMARYFIRST2", PRIMARY_FIRSTNAME2, 20, Conv::Text, -1},
    {"MEDCONDITION", MEDCONDITION, 120, Conv::Text, -1},
    {"MEDICATION", MEDICATION, 120, Conv::Text, -1},
    {"DOCTORNAME", DOCTORNAME, 30, Conv::Text, -1},
    {"DOCTORPHONE", DOCTORPHONE, 20, Conv::Text, -1},
    {"EMERCONTACT", EMERCONTACT, 30, Conv::Text, -1},
    {"EMERPHONE", EMERPHONE, 20, Conv::Text, -1},
    {"SECONDARYLAST", SEC_LASTNAME, 20, Conv::Text, -1},
    {"SECONDARYFIRST1", SEC_FIRSTNAME1, 20, Conv::Text, -1},
    {"SECONDARYFIRST2", SEC_FIRSTNAME2, 20, Conv::Text, -1},
    {"GROUP_2", GROUP, 3, Conv::TextUpper, -1},
    {"SUBGR", SUBGR, 3, Conv::TextUpper, -1},
    {"BLIND", IS_BLIND, 5, Conv::Flag, -1},
    {"DEAF", IS_DEAF, 5, Conv::Flag, -1},
    {"PHYSICAL", HAS_PHYSICALDISAB, 5, Conv::Flag, -1},
    {"COGNITIVE", IS_COGNITIVE, 5, Conv::Flag, -1},
    {"FINAFED", IS_FINAFED, 5, Conv::Flag, -1},
    {"FINAFEDCNTRY", FINAFEDCNTRY, 3, Conv::CountryCode, -1},
    {"SEASONAL", SEASONAL_CODE, 1, Conv::Text, -1},
    {"NRCD", NRCDX_STATUS, 1, Conv::Text, -1},
    {"ETHNIC", ETHNIC_CHOICE, 2, Conv::Ethnic, -1},
    {"CITIZEN", CITIZEN_OF, 3, Conv::CountryCode, -1},
    {"FACILITY", FACILITY_ABBR, 3, Conv::Text, GridFacility},
};
// clang-format on

const Element *findElement(const QString &upperName)
{
    for (const Element &e : kElements)
        if (upperName == QLatin1String(e.name))
            return &e;
    // The caller skips an element it gets no entry for, so new elements of the service do no harm
    // until they are listed.
    return nullptr;
}

QString codeFor(const QList<QPair<QString, QString>> &rows, const QString &name)
{
    if (name.size() < 2)
        return {};
    if (name.size() <= 3)
        return db::upperCase(name);
    // Reached only by names of four characters or more; the first row with that name gives the
    // code.
    for (const auto &row : rows)
        if (row.second.compare(name, Qt::CaseInsensitive) == 0)
            return row.first;
    return {};
}

// The text of an element: its character data, CDATA included.
QString elementText(const pugi::xml_node &node)
{
    // The pieces are joined as bytes and decoded once, so text split over several nodes comes out
    // whole.
    QByteArray bytes;
    for (const pugi::xml_node &c : node.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            bytes += c.value();
    return QString::fromUtf8(bytes);
}

// The integer 0 counts as empty because EthnicityCode returns it when no listed letter is found.
bool isEmptyValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (v.typeId() == QMetaType::Int)
        return v.toInt() == 0;
    return v.toString().isEmpty();
}

// One registrant read from the file, before it joins the arrays.
struct ReadRow
{
    // Both arrays are indexed by the column constants themselves. Place 0 of `cells` is not copied
    // to the run, whose columns are filled from 1; the grid is filled from 0.
    std::array<QVariant, kRegLastColumn + 1> cells;
    std::array<QVariant, kGridLastColumn + 1> grid;
    bool removed = false;
    bool details = false; // carried registration details
};

} // namespace

RegionLookups LoadRegionLookups(db::Database &sysDb)
{
    RegionLookups l;
    l.states = ReadReferenceList(sysDb, sys::States);
    l.countries = ReadReferenceList(sysDb, sys::Country);
    return l;
}

QString GetState(const RegionLookups &lookups, const QString &FullName)
{
    return codeFor(lookups.states, FullName);
}

QString GetCountry(const RegionLookups &lookups, const QString &FullName)
{
    return codeFor(lookups.countries, FullName);
}

QVariant EthnicityCode(const QString &value)
{
    // A letter's place here, counted from 1, is the digit that is stored, so changing the order
    // would change what existing codes mean.
    static const QString listed = QStringLiteral("XQRSTUVW");
    for (qsizetype i = 0; i < value.size(); ++i) {
        const qsizetype first = listed.indexOf(value.at(i));
        if (first < 0)
            continue;
        QString digits = QString::number(first + 1);
        // A character that is not listed has index -1 and so gives 0: in "XZQ" the X gives 1, the
        // Z gives 0 and the Q is not looked at. A listed letter at the very end gives one digit,
        // "Q" just "2".
        if (i + 1 < value.size())
            digits += QString::number(listed.indexOf(value.at(i + 1)) + 1);
        return digits;
    }
    // A number and not text, which keeps it out of the cutting to field size later on.
    return 0;
}

namespace {

// The separator keeps the parts apart: without it last name "Lee" with first name "Ann" and last
// name "Leea" with first name "nn" would share a key.
QString nameKey(const QString &last, const QString &first, const QString &sex)
{
    return db::foldCase(last) + QLatin1Char('\x1f') + db::foldCase(first) + QLatin1Char('\x1f') + db::foldCase(sex);
}

// The athlete test of AthleteExists on the initial found for the row's names.
bool initialAgrees(const RegistrantRun &run, int row, const QString &found)
{
    // The comparison minds letter case: middle name "Marie" agrees with a stored "M" but not with
    // "m" or "J". When either side is empty the names and sex alone decide.
    const QString middle = run.gridText(row, GridMiddle).left(1);
    if (!middle.isEmpty() && !found.isEmpty())
        return found == middle;
    return true;
}

} // namespace

bool AthleteExists(db::Database &club, const RegistrantRun &run, int row)
{
    const QString last = run.gridText(row, GridLastName);
    const QString first = run.gridText(row, GridFirstName);
    const QString sex = run.gridText(row, GridGen);
    if (last.isEmpty())
        return false;
    // Only the athlete with the lowest rowid is judged, even if a later one of the same name has a
    // fitting initial. COALESCE turns a Null initial into text, so an invalid result can be taken
    // to mean that no athlete was found.
    const QVariant initial =
        club.scalar(QStringLiteral("SELECT COALESCE(initial, '') FROM athletezt WHERE foldcase(last_name) = ? AND "
                                   "foldcase(first_name) = ? AND foldcase(ath_sex) = ? ORDER BY rowid LIMIT 1"),
                    {db::foldCase(last), db::foldCase(first), db::foldCase(sex)});
    if (!initial.isValid())
        return false;
    return initialAgrees(run, row, initial.toString());
}

ClubAthleteNames::ClubAthleteNames(db::Database &club)
{
    // The rowid order matters: together with the contains test below it keeps the same athlete
    // that the query in AthleteExists picks.
    db::Statement rows(club,
                       QStringLiteral("SELECT last_name, first_name, ath_sex, COALESCE(initial, '') "
                                      "FROM athletezt ORDER BY rowid"));
    while (rows.next()) {
        // A Null name or sex never equals a registrant's, as in AthleteExists.
        if (rows.isNull(0) || rows.isNull(1) || rows.isNull(2))
            continue;
        const QString key = nameKey(rows.text(0), rows.text(1), rows.text(2));
        // A later athlete with the same names and sex must not replace the first one's initial.
        if (!m_initial.contains(key))
            m_initial.insert(key, rows.text(3));
    }
}

bool ClubAthleteNames::exists(const RegistrantRun &run, int row) const
{
    const QString last = run.gridText(row, GridLastName);
    if (last.isEmpty())
        return false;
    // Folded by the same nameKey as the stored names; a registrant whose sex is missing looks for
    // an empty sex, which a Null one in the table does not match.
    const auto found = m_initial.constFind(nameKey(last, run.gridText(row, GridFirstName), run.gridText(row, GridGen)));
    return found != m_initial.constEnd() && initialAgrees(run, row, *found);
}

bool ParseRegistrations(RegistrantRun &run, const QByteArray &document, const RegionLookups &lookups,
                        db::Database *club, bool &isEmpty)
{
    // Owns the tree. The nodes gathered below are mere handles into it, so it has to live until
    // the last registrant is read.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(document.constData(), std::size_t(document.size()), pugi::parse_default, pugi::encoding_utf8);
    // Set before the first return, so that a document that fails to parse does not leave the count
    // of the file before it.
    run.RegFileCount = 0;
    if (!parsed)
        return false;
    const pugi::xml_node list = doc.document_element();
    QList<pugi::xml_node> registrants;
    // Comments and stray text below the root are not registrants and must not be counted.
    for (const pugi::xml_node &n : list.children())
        if (n.type() == pugi::node_element)
            registrants.append(n);
    run.RegFileCount = qint32(registrants.size());
    if (registrants.isEmpty()) {
        // This function never clears the flag; the caller has to pass it in as false.
        isEmpty = true;
        return false;
    }

    QString lastConfirmed; // carried to a registrant that sends none
    bool hasDayPhone = false;
    // A registration removed since it was made is listed unticked when it
    // comes in the first file of a run, and left out of any later file.
    const bool firstFile = run.RegRowCount == 0;
    // Nothing is added to the run while reading, so a document turned down below leaves the arrays
    // untouched.
    QList<ReadRow> rows;
    rows.reserve(registrants.size());
    for (const pugi::xml_node &registrant : registrants) {
        ReadRow row;
        // A default only; a CONFIRMEDON of the registrant's own replaces it.
        row.grid[GridSignedUp] = lastConfirmed;
        std::optional<QString> confirmed;
        for (const pugi::xml_node &field : registrant.children()) {
            if (field.type() != pugi::node_element)
                continue;
            const QString name = QString::fromUtf8(field.name()).toUpper();
            const QString value = elementText(field);
            if (name == QLatin1String("CONFIRMEDON")) {
                const QDate d = ServiceDate(value);
                // The C locale keeps the English day and month names whatever the user's language:
                // 5 March 2024 becomes "Tue Mar-05-2024". Text that is no valid date is shown as
                // it was sent.
                confirmed = d.isValid() ? QLocale::c().toString(d, QStringLiteral("ddd MMM-dd-yyyy")) : value;
                row.grid[GridSignedUp] = *confirmed;
                continue;
            }
            if (name == QLatin1String("REMOVEDON")) {
                if (!value.isEmpty()) {
                    // An empty REMOVEDON means the registration still stands. In the first file
                    // reading goes on after a removal, since the row is still listed with its
                    // details; in a later file the rest of the registrant is of no use.
                    row.removed = true;
                    if (!firstFile)
                        break;
                }
                continue;
            }
            const Element *e = findElement(name);
            if (!e)
                continue;
            // The element being there is enough, even when it is empty. One registrant with it
            // makes the whole document count as a registrations file.
            if (e->column == PRIMARY_HOMEPHONE)
                hasDayPhone = true;
            QVariant stored;
            switch (e->conv) {
            case Conv::Text:
            case Conv::TextUpper: stored = value; break;
            case Conv::UpperFirst: stored = db::upperCase(value.left(1)); break;
            case Conv::State: stored = GetState(lookups, value); break;
            case Conv::CountryLetter:
                // Only a capital C at the start gives Canada; any other text, an empty one
                // included, becomes "USA".
                stored = value.startsWith(QLatin1Char('C')) ? QStringLiteral("CAN") : QStringLiteral("USA");
                break;
            case Conv::CountryCode:
                if (value.isEmpty())
                    continue; // leaves the cell as it was
                // Details count as carried as soon as a value was sent, even if no country of that
                // name is found and the code is "".
                stored = GetCountry(lookups, value);
                row.details = true;
                break;
            case Conv::Flag:
                // Any letter case of "true" sets the flag. A "False" is stored too but is no sign
                // of registration details.
                if (value.toUpper() == QLatin1String("TRUE")) {
                    stored = QStringLiteral("True");
                    row.details = true;
                } else {
                    stored = QStringLiteral("False");
                }
                break;
            case Conv::Ethnic:
                stored = EthnicityCode(value);
                if (!value.isEmpty())
                    row.details = true;
                break;
            }
            // The type test leaves the number 0 of an unmatched ethnicity as a number.
            if (e->limit > 0 && !isEmptyValue(stored) && stored.typeId() == QMetaType::QString)
                stored = stored.toString().left(e->limit);
            if (e->conv == Conv::TextUpper)
                stored = db::upperCase(stored.toString());
            row.cells[std::size_t(e->column)] = stored;
            // The grid takes the text as sent while the array takes the cut form: a last name of
            // 25 characters keeps all 25 in the grid and 20 in the array. The athlete check reads
            // the grid, so it compares the full name.
            if (e->grid >= 0)
                row.grid[std::size_t(e->grid)] = e->conv == Conv::UpperFirst ? stored.toString() : value;
        }
        if (row.removed && !firstFile)
            continue; // nothing of a removed registration is kept, not even its confirmation date
        // Set only after the check above, so that a skipped registrant does not pass its date on
        // to the next one.
        if (confirmed)
            lastConfirmed = *confirmed;
        rows.append(row);
    }
    if (!hasDayPhone)
        return false; // not a registrations file: none of its rows are kept

    bool details = false;
    std::optional<ClubAthleteNames> athletes;
    // Read once before the rows are added, and not at all without a club; each row is then marked
    // as not on file.
    if (club)
        athletes.emplace(*club);
    for (const ReadRow &row : rows) {
        const int r = run.appendRow();
        for (int c = 1; c <= kRegLastColumn; ++c)
            run.RegistrantArray.setValue(r, c, row.cells[std::size_t(c)]);
        for (int c = 0; c <= kGridLastColumn; ++c)
            run.RegGridArray.setValue(r, c, row.grid[std::size_t(c)]);
        // Must follow the copy of the grid cells, which would overwrite the tick with an empty
        // value.
        run.RegGridArray.setValue(r, GridImport, !row.removed);
        run.RegRowCount = r + 1;
        // The check takes the names and sex from the run's grid, so the row's cells have to be in
        // place by now.
        run.RegGridArray.setValue(r, GridExist, athletes ? athletes->exists(run, r) : false);
        details = details || row.details;
    }
    run.HasRegDetails = details;
    return true;
}

bool ParseXMLFileActive(RegistrantRun &run, const QString &path, const RegionLookups &lookups, db::Database *club,
                        bool &isEmpty)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Matches what a document that cannot be parsed leaves behind; isEmpty is not touched.
        run.RegFileCount = 0;
        return false;
    }
    return ParseRegistrations(run, file.readAll(), lookups, club, isEmpty);
}

} // namespace zt::online
