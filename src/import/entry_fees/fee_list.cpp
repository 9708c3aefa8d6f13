/*
 * Turns a meet file's lines into one fee row per athlete of the chosen team, and such a list into
 * printable text. Scan walks the lines once in file order: a C1 line switches the team on or off,
 * athlete and entry lines open rows and add fees, and a relay line sets the fee that the member
 * lines after it share out. OB3 and TDX find an athlete by key, DX2 by name. Rows are sorted only
 * after the walk, because row indexes are kept during it. Amounts stay exact in the rows and are
 * cut to cents when turned into text.
 */
#include "import/entry_fees/fee_list.h"

#include "interchange/read/field_kinds.h"
#include "platform/db/case_fold.h"
#include "platform/text/val.h"

#include <QHash>

#include <algorithm>

namespace zt {

namespace {

// Columns count from 1, so a field at 3 starts right after the two-character line code.
QString cols(const QString &line, int first, int width)
{
    return columns(line, first, width).toString();
}

QString trimmedUpper(const QString &text)
{
    return db::upperCase(TrimBlanks(text).toString());
}

// The last name decides the order, then the first name, then the middle; upper case keeps letter
// case out of it.
QString sortKeyOf(const QString &last, const QString &first, const QString &middle)
{
    return db::upperCase(FixedText(last, 20) + FixedText(first, 20) + middle);
}

// A fee field in currency units ("  6.00"): the number at its start, 0 without one.
Money unitsFee(const QString &field)
{
    return Money::fromDouble(Val(field));
}

// A DX2 fee field in cents ("600").
Money centsFee(const QString &field)
{
    // "600" becomes 600 / 100.0 = 6.00, the same unit unitsFee gives.
    return Money::fromDouble(Val(field) / 100.0);
}

bool isScratch(const QString &time)
{
    // Blanks and letter case do not matter, so " scr " counts as a scratch too.
    return trimmedUpper(time) == QLatin1String("SCR");
}

// One relay's fee over its charged legs: a quarter of the fee each, kept
// exact (a quarter of a whole cent is a whole count of the money's
// 1/10,000 units), so an athlete's shares add up before the row's amounts
// are cut to cents once, when shown and posted.
class RelayShares
{
public:
    // A fee of 10.50 is 105000 raw, so a leg costs 26250 raw, or 2.625. Two such legs make 5.25;
    // cutting each to 2.62 first would give 5.24.
    void start(Money fee) { m_share = Money::fromRaw(fee.raw() / 4); }
    Money next() const { return m_share; }

private:
    Money m_share;
};

class Scan
{
public:
    Scan(const QStringList &lines, const EntryFeeOptions &o, const FeeAccountLookup &accountOf)
        : m_lines(lines), m_o(o), m_accountOf(accountOf), m_team(trimmedUpper(o.teamAbbr))
    { }

    FeeList run(bool track)
    {
        const bool ob3 = m_o.fileType == QLatin1String("OB3");
        const bool tdx = m_o.fileType == QLatin1String("TDX");
        // Only the first B1 line is read, with columns that depend on the file type.
        for (const QString &line : m_lines) {
            if (line.startsWith(QLatin1String("B1"))) {
                if (track)
                    m_list.description = tdx ? TrimBlanks(cols(line, 3, 45)).toString() : QString();
                else
                    m_list.description = ob3 ? cols(line, 3, 45) : cols(line, 12, 30);
                break;
            }
        }
        if (track)
            trackScan();
        else if (ob3)
            ob3Scan();
        else
            dx2Scan();
        // Rows with equal keys keep their file order. The sort has to come after the scan, since
        // m_byKey and the current row of dx2Scan() are indexes that it makes stale.
        std::stable_sort(m_list.rows.begin(), m_list.rows.end(),
                         [](const FeeRow &a, const FeeRow &b) { return a.sortKey < b.sortKey; });
        // The list handed back has at least one row; the placeholder flag tells it from a real
        // athlete, and PrintedFeeList() then leaves its event counts blank.
        if (m_list.rows.isEmpty()) {
            FeeRow placeholder;
            placeholder.accountText = QStringLiteral("0");
            placeholder.athleteName = QStringLiteral("Unknown Athlete");
            m_list.rows << placeholder;
            m_list.placeholder = true;
        }
        return m_list;
    }

private:
    // Both sides are trimmed and upper-cased, so padding in the file's code field does not matter.
    bool isOurTeam(const QString &code) const { return trimmedUpper(code) == m_team; }

    // Appends a row and returns a reference to it, which holds only until the next append, as that
    // may move the rows. Without `match`, or when no lookup was given or it finds nothing,
    // accountText keeps its default.
    FeeRow &open(const QString &regId, const QString &last, const QString &first, const QString &middle,
                 const QString &sex, bool match)
    {
        FeeRow row;
        if (match) {
            const std::optional<qint32> account =
                m_accountOf ? m_accountOf(regId, last, first, middle, sex) : std::optional<qint32>();
            if (account)
                row.accountText = QString::number(*account);
        }
        row.processFee = m_o.processFee;
        row.impSex = sex;
        m_list.rows << row;
        return m_list.rows.last();
    }

    // The row of an athlete key, letter case aside; a meet of thousands of
    // athletes looks each entry's athlete up by it.
    FeeRow *rowByKey(const QString &key)
    {
        // The map holds indexes, not pointers, because rows move as the list grows. For the same
        // reason the pointer returned must not be kept across a call to open().
        const auto it = m_byKey.constFind(db::foldCase(key));
        return it == m_byKey.constEnd() ? nullptr : &m_list.rows[*it];
    }
    // Call this straight after open(): the index stored is that of the last row, whichever row is
    // passed.
    void keyRow(FeeRow &row, const QString &key)
    {
        row.impKey = key;
        m_byKey.insert(db::foldCase(key), m_list.rows.size() - 1);
    }

    // A D1 line's athlete (OB3 and TDX alike): a row of its own unless its
    // key already has one.
    void openKeyedAthlete(const QString &key, const QString &regId, const QString &last, const QString &first,
                          const QString &middle, const QString &sex)
    {
        // The first D1 line of a key wins; a repeated one leaves the row and its fees alone.
        if (rowByKey(key))
            return;
        FeeRow &row = open(regId, last, first, middle, sex, true);
        row.impFirst = first;
        row.impLast = last;
        row.impMiddle = middle;
        keyRow(row, key);
        // The outer trim removes the blank left by an empty middle initial, so "Smith", "Ann" and
        // " " give "Smith, Ann".
        row.athleteName =
            TrimBlanks(TrimBlanks(last).toString() + QLatin1String(", ") + TrimBlanks(first).toString() + u' ' + middle)
                .toString();
        // This is the surcharge of an athlete who never gets an entry; the first charged entry or
        // relay leg sets it to the full amount whatever the option says.
        row.surcharge = m_o.inclSurForNoEntries ? m_o.surcharge : Money();
        row.sortKey = sortKeyOf(last, first, middle);
    }

    // An F3 line's eight member slots (OB3 and TDX alike): each slot with
    // leg 1 to 4 whose athlete has a row is charged its share of `fee`.
    void chargeRelayLegs(const QString &line, Money fee)
    {
        RelayShares shares;
        shares.start(fee);
        for (int n = 1; n <= 8; ++n) {
            // Each slot is 13 columns on from the last: slot 1 has its key at 3 to 13 and its leg
            // at 15, slot 8 its key at 94 to 104 and its leg at 106.
            const QString legText = cols(line, 13 * n + 2, 1);
            // A blank or a letter gives leg 0, which the range test below passes over.
            const int leg = legText.size() == 1 && legText[0].isDigit() ? legText[0].digitValue() : 0;
            if (leg < 1 || leg > 4)
                continue;
            FeeRow *row = rowByKey(cols(line, 13 * n - 10, 11));
            if (!row)
                continue;
            // The surcharge and process fee are set, not added, so an athlete pays each once
            // however many entries follow; only the counts and event fees add up.
            row->surcharge = m_o.surcharge;
            ++row->relayEvents;
            row->relayFees += shares.next();
            row->processFee = m_o.processFee;
        }
    }

    // Relies on the file's order: a C1 line governs the lines up to the next C1, an athlete's D1
    // comes before the entries, and an F1 before its F3.
    void ob3Scan()
    {
        bool inTeam = false;
        QStringList chargedEvents, chargedRelays;
        QString relayKey;
        Money relayFee;
        for (const QString &line : m_lines) {
            const QString code = line.left(2);
            if (code == QLatin1String("C1")) {
                inTeam = isOurTeam(cols(line, 3, 5));
                continue;
            }
            if (!inTeam)
                continue;
            if (code == QLatin1String("D1")) {
                const QString key = cols(line, 3, 11);
                if (rowByKey(key))
                    continue;
                // The events charged so far belong to one athlete, so a new one starts with an
                // empty list. A repeated D1 has already been skipped, and its athlete's events
                // stay charged.
                chargedEvents.clear();
                openKeyedAthlete(key, cols(line, 70, 14), cols(line, 9, 20), cols(line, 29, 20), cols(line, 69, 1),
                                 cols(line, 3, 1));
            } else if (code == QLatin1String("E1")) {
                FeeRow *row = rowByKey(cols(line, 3, 11));
                const QString event = cols(line, 39, 4);
                // An event is charged once per athlete: a further E1 line with the same event
                // columns adds neither count nor fee.
                if (!row || chargedEvents.contains(event))
                    continue;
                // The typed fee is the start, a fee above zero in the file replaces it unless
                // overrideFees is set, and an HD file without inclIndivEventFee ends at zero. With
                // 5.00 typed and 6.00 in the file the charge is 6.00, or 5.00 when overriding. The
                // event is counted even at zero.
                Money fee = m_o.indivEventFee;
                const Money fileFee = unitsFee(cols(line, 33, 6));
                if (fileFee > Money() && !m_o.overrideFees)
                    fee = fileFee;
                if (m_o.maker == QLatin1String("HD") && !m_o.inclIndivEventFee)
                    fee = Money();
                row->surcharge = m_o.surcharge;
                ++row->indivEvents;
                chargedEvents << event;
                row->indivFees += fee;
                row->processFee = m_o.processFee;
            } else if (code == QLatin1String("F1")) {
                // Key and fee are kept for the F3 lines that follow, which carry neither.
                relayKey = cols(line, 39, 4) + cols(line, 3, 11);
                relayFee = m_o.relayEventFee;
                const Money fileFee = unitsFee(cols(line, 33, 6));
                if (fileFee > Money() && !m_o.overrideFees)
                    relayFee = fileFee;
                if (m_o.maker == QLatin1String("HD") && !m_o.inclRelayEventFee)
                    relayFee = Money();
            } else if (code == QLatin1String("F3")) {
                // Only the first F3 line under a relay key is charged, even if the same F1 comes
                // again later in the file.
                if (chargedRelays.contains(relayKey))
                    continue;
                chargedRelays << relayKey;
                chargeRelayLegs(line, relayFee);
            }
        }
    }

    // A TDX file names no fees: every individual entry and every relay leg
    // of the team is charged the typed fee, repeated entries included.
    void trackScan()
    {
        const bool results = m_o.maker == QLatin1String("HD");
        bool inTeam = false;
        Money relayFee;
        for (const QString &line : m_lines) {
            const QString code = line.left(2);
            if (code == QLatin1String("C1")) {
                inTeam = isOurTeam(cols(line, 3, 4));
                continue;
            }
            if (!inTeam)
                continue;
            if (code == QLatin1String("D1")) {
                // Each name stands in two pieces: 15 + 5 columns for the last name and 12 + 8 for
                // the first, joined here to 20 each.
                openKeyedAthlete(cols(line, 3, 11), cols(line, 37, 12), cols(line, 9, 15) + cols(line, 99, 5),
                                 cols(line, 24, 12) + cols(line, 104, 8), cols(line, 36, 1), cols(line, 3, 1));
            } else if (code == QLatin1String("E1")) {
                FeeRow *row = rowByKey(cols(line, 3, 11));
                if (!row)
                    continue;
                row->surcharge = m_o.surcharge;
                ++row->indivEvents;
                // The condition picks the whole amount added: nothing for an HD file unless
                // individual fees are included, else the typed fee. The event count above goes up
                // either way.
                row->indivFees += results && !m_o.inclIndivEventFee ? Money() : m_o.indivEventFee;
                row->processFee = m_o.processFee;
            } else if (code == QLatin1String("F1")) {
                relayFee = results && !m_o.inclRelayEventFee ? Money() : m_o.relayEventFee;
            } else if (code == QLatin1String("F3")) {
                chargeRelayLegs(line, relayFee);
            }
        }
    }

    void dx2Scan()
    {
        const bool results = m_o.maker == QLatin1String("HD");
        bool inTeam = false;
        // The name of the D0 line that opened the current athlete's row, and
        // that row: relay swimmers may have opened rows after it.
        QString remembered = QStringLiteral(" ");
        // An index, since relay swimmers may add rows and move the list in memory; -1 means no
        // athlete has been opened yet.
        qsizetype current = -1;
        bool relaySeen = false, relayCounts = false;
        int legs = 0;
        RelayShares shares;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QString &line = m_lines[i];
            const QString code = line.left(2);
            if (code == QLatin1String("Z0"))
                break;
            if (code == QLatin1String("C1")) {
                inTeam = isOurTeam(cols(line, 14, 4) + cols(line, 150, 1));
                continue;
            }
            if (!inTeam)
                continue;
            if (code == QLatin1String("D0")) {
                Money fee = m_o.indivEventFee;
                // With an HD file the fee comes from the line, in cents, and the typed fee is not
                // used; without inclIndivEventFee it is zero.
                if (results) {
                    fee = centsFee(cols(line, 147, 3));
                    if (!m_o.inclIndivEventFee)
                        fee = Money();
                }
                bool counts = true;
                // SCR in either time field makes the entry free and uncounted unless scratches are
                // included. The athlete still gets a row with surcharge and process fee.
                if (!m_o.inclScratches && (isScratch(cols(line, 98, 8)) || isScratch(cols(line, 116, 8)))) {
                    fee = Money();
                    counts = false;
                }
                const QString name = cols(line, 12, 28);
                // Entry lines in a row with the same 28 name columns belong to one athlete: they
                // add to the counts and fees, while the surcharge set on opening is not added
                // again.
                if (name == remembered && current >= 0) {
                    FeeRow &row = m_list.rows[current];
                    row.indivEvents += counts ? 1 : 0;
                    row.indivFees += fee;
                    continue;
                }
                remembered = name;
                const QString sex = cols(line, 66, 1);
                QString first = QStringLiteral(" "), last = QStringLiteral(" "), initial = QStringLiteral(" ");
                const bool split = SplitSdifName(TrimBlanks(name).toString(), first, last, initial);
                const QString middle = initial.isEmpty() ? QStringLiteral(" ") : initial.left(1);
                QString regId = QStringLiteral(" ");
                // The registration number is taken only from a D3 line directly after this one;
                // otherwise the lookup gets a blank.
                if (i + 1 < m_lines.size() && m_lines[i + 1].startsWith(QLatin1String("D3")))
                    regId = cols(m_lines[i + 1], 3, 14);
                FeeRow &row = open(regId, last, first, middle, sex, split);
                current = m_list.rows.size() - 1;
                // A name that cannot be split gets no account lookup and no import names, so no
                // relay leg is matched to it by name; its blank sort key puts it ahead of the
                // named athletes.
                if (split) {
                    row.impFirst = first;
                    row.impLast = last;
                    row.impMiddle = middle;
                }
                row.athleteName = TrimBlanks(name).toString();
                row.surcharge = m_o.surcharge;
                row.indivEvents = counts ? 1 : 0;
                row.indivFees = fee;
                row.sortKey =
                    split ? sortKeyOf(last, first, middle) : sortKeyOf(QString(), QString(), QStringLiteral(" "));
            } else if (code == QLatin1String("E0")) {
                Money fee = m_o.relayEventFee;
                if (results) {
                    fee = centsFee(cols(line, 146, 4));
                    if (!m_o.inclRelayEventFee)
                        fee = Money();
                }
                relayCounts = true;
                if (!m_o.inclScratches && (isScratch(cols(line, 55, 8)) || isScratch(cols(line, 73, 8)))) {
                    fee = Money();
                    relayCounts = false;
                }
                relaySeen = true;
                // The F0 lines that follow count as this relay's legs, up to the next E0.
                legs = 0;
                shares.start(fee);
            } else if (code == QLatin1String("F0")) {
                if (!relaySeen || !relayCounts)
                    continue;
                // The leg is counted before its name is split, so an unreadable name still uses up
                // one of the four places and its quarter is charged to nobody. A fifth swimmer is
                // free.
                if (++legs > 4)
                    continue;
                QString first = QStringLiteral(" "), last = QStringLiteral(" "), initial = QStringLiteral(" ");
                if (!SplitSdifName(TrimBlanks(cols(line, 23, 28)).toString(), first, last, initial))
                    continue;
                const QString middle = initial.isEmpty() ? QStringLiteral(" ") : initial.left(1);
                const QString sex = cols(line, 76, 1);
                FeeRow *found = nullptr;
                // With no athlete key to go by, the swimmer is sought by first name, last name,
                // initial and sex, all compared exactly.
                for (FeeRow &r : m_list.rows) {
                    if (r.impFirst == first && r.impLast == last && r.impMiddle == middle && r.impSex == sex) {
                        found = &r;
                        break;
                    }
                }
                if (found) {
                    ++found->relayEvents;
                    found->relayFees += shares.next();
                    continue;
                }
                // A swimmer without a row so far, such as one who swims only relays, gets one
                // here, with a blank registration number for the account lookup.
                FeeRow &row = open(QStringLiteral(" "), last, first, middle, sex, true);
                row.impFirst = first;
                row.impLast = last;
                row.impMiddle = middle;
                row.athleteName = TrimBlanks(cols(line, 23, 28)).toString();
                row.surcharge = m_o.surcharge;
                row.relayEvents = 1;
                row.relayFees = shares.next();
                row.sortKey = sortKeyOf(last, first, middle);
            }
        }
    }

    const QStringList &m_lines;
    const EntryFeeOptions &m_o;
    const FeeAccountLookup &m_accountOf;
    const QString m_team;
    FeeList m_list;
    QHash<QString, qsizetype> m_byKey; // upper-case athlete key -> row, until the rows are sorted
};

} // namespace

// Any file type other than "OB3" is read as DX2 here. The Scan refers to its arguments without
// copying them, which holds because it lives only for this call.
FeeList BuildSwimmingFeeList(const QStringList &lines, const EntryFeeOptions &options,
                             const FeeAccountLookup &accountOf)
{
    return Scan(lines, options, accountOf).run(false);
}

FeeList BuildTrackFeeList(const QStringList &lines, const EntryFeeOptions &options, const FeeAccountLookup &accountOf)
{
    return Scan(lines, options, accountOf).run(true);
}

QString FeeMoneyText(const Money &amount)
{
    // Raw 26250 gives 262 cents and prints as "2.62".
    const qint64 cents = amount.raw() / 100; // cut, not rounded
    const qint64 whole = cents / 100, part = qAbs(cents % 100);
    // A whole part of 0 loses its minus, so it is put back by hand: -5 cents prints as "-0.05",
    // while -105 cents gets its sign from the whole part, -1.
    const QString sign = cents < 0 && whole == 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(whole) + u'.' + QString::number(part).rightJustified(2, u'0');
}

namespace {

QString right(const QString &text, int width)
{
    // Short text is padded on the left, and text wider than the column loses its leading
    // characters, so the columns after it stay in place.
    return (QString(width, u' ') + text).right(width);
}

QString amountFields(const QString &surcharge, const QString &indivEvents, const QString &indivFees,
                     const QString &relayEvents, const QString &relayFees, const QString &processFee,
                     const QString &total)
{
    // These widths add up to 50 characters, and athlete rows and the totals line share them so
    // that their columns meet.
    return right(surcharge, 8) + right(indivEvents, 4) + right(indivFees, 8) + right(relayEvents, 4)
        + right(relayFees, 8) + right(processFee, 8) + right(total, 10);
}

} // namespace

QList<FeeListLine> PrintedFeeList(const FeeList &list)
{
    QList<FeeListLine> lines;
    lines << FeeListLine{QStringLiteral("     Acct# Athlete Name                Surcharg  Indiv Evts  Relay Evts "
                                        "ProcFee     Total"),
                         true};
    lines << FeeListLine{QStringLiteral("    ------ --------------------------- -------- ----------- ----------- "
                                        "------- ---------"),
                         true};
    Money surcharge, indivFees, relayFees, processFee, total;
    qint64 indivEvents = 0, relayEvents = 0;
    for (qsizetype i = 0; i < list.rows.size(); ++i) {
        const FeeRow &r = list.rows[i];
        // The placeholder row prints blanks for its event counts, while its amounts still appear.
        const bool counted = !list.placeholder;
        lines << FeeListLine{
            right(QString::number(i + 1), 3) + right(r.accountText, 7) + u' '
                + (r.athleteName + QString(30, u' ')).left(28)
                + amountFields(FeeMoneyText(r.surcharge), counted ? QString::number(r.indivEvents) : QString(),
                               FeeMoneyText(r.indivFees), counted ? QString::number(r.relayEvents) : QString(),
                               FeeMoneyText(r.relayFees), FeeMoneyText(r.processFee), FeeMoneyText(r.total())),
            false};
        // The sums add the amounts as printed.
        auto cut = [](const Money &m) { return Money::fromRaw(m.raw() / 100 * 100); };
        // Two rows with relay fees of 2.625 each print 2.62, so the column adds up to 5.24 and not
        // 5.25.
        surcharge += cut(r.surcharge);
        indivFees += cut(r.indivFees);
        relayFees += cut(r.relayFees);
        processFee += cut(r.processFee);
        // The row's total is formed first and cut afterwards, as in the printed row.
        total += cut(r.total());
        indivEvents += r.indivEvents;
        relayEvents += r.relayEvents;
    }
    lines << FeeListLine{QString(39, u' ') + QStringLiteral("-------- ----------- ----------- ------- ---------"),
                         true};
    // 30 blanks and the 9 characters of the label make 39, the same as the 3 + 7 + 1 + 28 before
    // the amounts in an athlete's row.
    lines << FeeListLine{QString(30, u' ') + QStringLiteral("Totals:  ")
                             + amountFields(FeeMoneyText(surcharge), QString::number(indivEvents),
                                            FeeMoneyText(indivFees), QString::number(relayEvents),
                                            FeeMoneyText(relayFees), FeeMoneyText(processFee), FeeMoneyText(total)),
                         true};
    return lines;
}

} // namespace zt
