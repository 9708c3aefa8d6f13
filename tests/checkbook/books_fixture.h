#pragma once
// A fresh club database as the program's open connection, with checkbook
// accounts and categories, builders of split arrays and register rows, and
// the check that the books are consistent: every row's splits add up to its
// amount (an opening balance row has none), every transfer split has its mirror and every mirror its parent,
// and every running and ending balance equals the register's arithmetic.
#include "checkbook/balances.h"
#include "checkbook/split_array.h"
#include "checkbook/trans_save.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/statement.h"
#include "schema/new_database.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "support/test_support.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace zt {
inline void PrintTo(const Money &m, std::ostream *os)
{
    *os << m.toDouble();
}
} // namespace zt

namespace zt::test {

inline Money M(double v)
{
    return Money::fromDouble(v);
}

// Shows a window as the treasurer meets it (1000 x 600, active); false when
// it did not become the active window.
inline bool ShowActive(QWidget &window)
{
    window.resize(1000, 600);
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Everything wrong with the books, one line per fault; empty when consistent.
inline QStringList BooksFaults(db::Database &club)
{
    QStringList faults;
    // Splits add up to the row's amount (payment when not zero, else deposit).
    const db::ResultSet sums = club.select(QStringLiteral(
        "SELECT t.splittran_ptr, CASE WHEN COALESCE(t.debit_amount,0) <> 0 THEN t.debit_amount ELSE "
        "COALESCE(t.credit_amount,0) END, (SELECT COALESCE(SUM(split_amount),0) FROM ChkSplitTran s "
        "WHERE s.splittran_ptr = t.splittran_ptr AND s.trans_fer = 0), "
        "(SELECT COUNT(*) FROM ChkSplitTran s WHERE s.splittran_ptr = t.splittran_ptr AND s.trans_fer = 1) "
        "FROM ChkTrans t WHERE EXISTS (SELECT 1 FROM ChkSplitTran s WHERE s.splittran_ptr = t.splittran_ptr)"));
    for (const QVariantList &r : sums.rows)
        if (r[3].toInt() == 0 && r[1].toLongLong() != r[2].toLongLong()
            && !(r[2].toLongLong() == 0 && r[1].toLongLong() == 0))
            faults << QStringLiteral("row %1: splits %2 for amount %3")
                          .arg(r[0].toString(), r[2].toString(), r[1].toString());
    // Each parent transfer split has exactly its mirror, and each mirror its parent.
    const int parents = club.scalar(QStringLiteral("SELECT COUNT(*) FROM ChkSplitTran s WHERE s.cat_ptr < 0 AND "
                                                   "s.trans_fer = 0 AND s.split_amount <> 0 AND EXISTS (SELECT 1 FROM "
                                                   "ChkAccount a WHERE a.acct_no = -s.cat_ptr)"))
                            .toInt();
    const int mirrors = club.scalar(QStringLiteral("SELECT COUNT(*) FROM ChkSplitTran WHERE trans_fer = 1")).toInt();
    if (parents != mirrors)
        faults << QStringLiteral("%1 transfer splits but %2 mirrors").arg(parents).arg(mirrors);
    const int orphans =
        club
            .scalar(QStringLiteral(
                "SELECT COUNT(*) FROM ChkSplitTran m WHERE m.trans_fer = 1 AND (NOT EXISTS (SELECT 1 FROM ChkTrans t "
                "WHERE t.splittran_ptr = m.splittran_ptr) OR NOT EXISTS (SELECT 1 FROM ChkSplitTran p WHERE "
                "p.splittran_ptr = m.trans_link AND p.acct_no = -m.cat_ptr AND p.cat_ptr = -m.acct_no))"))
            .toInt();
    if (orphans)
        faults << QStringLiteral("%1 mirrors without a parent or a row").arg(orphans);
    // Running and ending balances.
    const db::ResultSet accounts = club.select(QStringLiteral("SELECT acct_no, cur_balance FROM ChkAccount"));
    for (const QVariantList &a : accounts.rows) {
        db::Statement st(club,
                         QStringLiteral("SELECT splittran_ptr, debit_amount, credit_amount, check_balance FROM "
                                        "ChkTrans WHERE acct_no = ? ORDER BY ")
                             + QLatin1String(checkbook::RegisterOrder));
        st.bind(1, a[0]);
        Money balance;
        while (st.next()) {
            balance += checkbook::positivePart(st.money(2)) - checkbook::positivePart(st.money(1));
            if (st.money(3) != balance)
                faults << QStringLiteral("row %1: balance %2, register says %3")
                              .arg(st.int64(0))
                              .arg(st.money(3).toDouble())
                              .arg(balance.toDouble());
        }
        if (Money::fromRaw(a[1].toLongLong()) != balance)
            faults << QStringLiteral("account %1: ending balance %2, register says %3")
                          .arg(a[0].toString())
                          .arg(Money::fromRaw(a[1].toLongLong()).toDouble())
                          .arg(balance.toDouble());
    }
    return faults;
}

class BooksFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        gUserLevel = 1;
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        gDBPath = dir.file("Club.zdb");
        gDBOpen = true;
        club = gDataDB.get();
        gReportWordReader = [](const QString &column) {
            return column == QLatin1String("l_other") ? QStringLiteral("Other") : QString();
        };
        club->execute("DELETE FROM ChkAccount"); // the tests make the accounts they need
        club->execute("DELETE FROM ChkCategories");
        club->execute("INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES (11, 'Dues', 'I'), "
                      "(12, 'Supplies', 'X'), (13, 'Rent', 'X')");
        club->execute("DELETE FROM ChkSubCategories");
        club->execute("INSERT INTO ChkSubCategories (sub_ptr, sub_desc) VALUES (21, 'Office')");
    }
    void TearDown() override
    {
        gReportWordReader = nullptr;
        gDataDB.reset();
        resetGlobals();
    }

    // The club opened again Shared, as a workstation of a club on the network
    // opens it, so that a second connection can write beside it.
    void reopenShared()
    {
        const QString path = club->path();
        gDataDB.reset();
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        club = gDataDB.get();
    }

    // An account without rows (no opening row), for the tests that count rows.
    qint32 bareAccount(qint32 no, const QString &name, const QString &type)
    {
        club->execute("INSERT INTO ChkAccount (acct_no, acct_name, acct_type, begin_balance, cur_balance) "
                      "VALUES (?,?,?,0,0)",
                      {no, name, type});
        gLoadInvSubArray(*club);
        return no;
    }

    // A split array with the given (category key, amount) rows from row 1 on.
    static GridArray splits(std::initializer_list<std::pair<qint32, double>> rows)
    {
        GridArray a;
        checkbook::gNewChkSplitArray(a);
        int r = 1;
        for (const auto &[cat, amount] : rows)
            checkbook::setSplitRow(a, r++, cat, 0, M(amount));
        return a;
    }

    // Saves a new row through the editor's save; pay/dep as typed.
    qint32 save(qint32 acct, const QDate &date, const QString &payee, double pay, double dep,
                const GridArray &rows = splits({}), const QString &number = {})
    {
        checkbook::TransInput in;
        in.acctNo = acct;
        in.date = date;
        in.payee = payee;
        in.paymentText = QString::number(pay, 'f', 2);
        in.depositText = QString::number(dep, 'f', 2);
        in.checkNumberText = number;
        in.splits = rows;
        return checkbook::SaveTrans(*club, in, true);
    }

    // The stored splits of a row as "order:cat:amount" texts.
    QStringList splitRows(qint32 key)
    {
        QStringList out;
        const db::ResultSet rs = club->select("SELECT split_order, cat_ptr, split_amount FROM ChkSplitTran WHERE "
                                              "splittran_ptr = ? ORDER BY split_order",
                                              {key});
        for (const QVariantList &r : rs.rows)
            out << QStringLiteral("%1:%2:%3")
                       .arg(r[0].toString(), r[1].toString(),
                            QString::number(Money::fromRaw(r[2].toLongLong()).toDouble()));
        return out;
    }
    // The register of an account as "desc debit/credit=balance" texts.
    QStringList registerOf(qint32 acct)
    {
        QStringList out;
        db::Statement st(*club,
                         QStringLiteral("SELECT check_desc, debit_amount, credit_amount, check_balance FROM "
                                        "ChkTrans WHERE acct_no = ? ORDER BY ")
                             + QLatin1String(checkbook::RegisterOrder));
        st.bind(1, acct);
        while (st.next())
            out << QStringLiteral("%1 %2/%3=%4")
                       .arg(st.text(0))
                       .arg(st.money(1).toDouble())
                       .arg(st.money(2).toDouble())
                       .arg(st.money(3).toDouble());
        return out;
    }
    Money money(const QString &sql, const QVariantList &params = {})
    {
        return Money::fromRaw(club->scalar(sql, params).toLongLong());
    }

    TempDir dir;
    db::Database *club = nullptr;
};

} // namespace zt::test
