#pragma once
// The payroll report of one checkbook account. The checkbook keeps no pay
// records: a payroll category or account is one whose name holds "PAYROLL",
// gross pay is a split whose subcategory holds "GROSS" or "SALARY", and an
// employee is the payee of a payroll check. The rows are gathered per
// employee and printed "By Employee" (one block per employee with the net
// payment) or as a "Summary" (employees by payroll line).
#include "platform/array/grid_array.h"
#include "platform/db/money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <vector>

namespace zt::db {
class Database;
}

namespace zt::checkbook {

// The payroll categories (cat_ptr) and accounts (minus acct_no) of the code
// list in memory, in list order; {-999} when there is none.
QList<qint32> CreatePayrollCats();
// The gross pay subcategories (sub_ptr); {0} when there is none.
QList<qint32> CreatePayrollSubCats();

// The employees: rows 1..n of tick, name, social security number, sort key,
// one per payee of a gross pay split of the account's payroll categories,
// in name order, ticks and numbers from ChkEmployeeList. A payee without a
// row there gets one (unticked, no number). One placeholder row (unticked,
// name " ") when there is none.
GridArray CreateEmployeeList(db::Database &club, qint32 acctNo, const QList<qint32> &payrollCats,
                             const QList<qint32> &payrollSubCats);
// Writes each row's tick and number to the employee's ChkEmployeeList row
// where they differ from `shown`, the list as the picker was given it: a
// number or tick the user left alone keeps what is stored (a number with a
// leading blank, or none at all), and what another workstation saved for the
// employee meanwhile stands. A row gone meanwhile is added again.
void SaveEmployeeChoices(db::Database &club, const GridArray &shown, const GridArray &employees);

struct PayrollRow
{
    qint32 catPtr = 0;
    qint32 subPtr = 0;
    Money amount;
    QString kind; // "I", "X", "Y", "Z"
    QString catName;
    QString subName;
    QString employee;
    QString sortKey; // 106 characters
};

struct PayrollChoice
{
    qint32 acctNo = 0;
    QString acctType = QStringLiteral("B"); // the register account's type letter
    bool byEmployee = false;                // else "Summary"
    bool allEmployees = true;               // else the ticked rows
    GridArray employees;
    QList<qint32> payrollCats;
    QDate from;
    QDate to;
};

// The payroll rows of the chosen employees' transactions in the range,
// merged per category, subcategory, kind and employee, sorted; empty when
// nothing counts.
std::vector<PayrollRow> BuildPayrollRows(db::Database &club, const PayrollChoice &choice);

// "By Employee": one block per employee (rows 1..n of text, bold), blocks
// separated by "Page Break".
GridArray PayrollDetailLines(const std::vector<PayrollRow> &rows, const GridArray &employees, const QDate &from,
                             const QDate &to);
// "Summary": the employee columns and a total column (named totalWord) in
// blocks of five; sets `columns` to the number of columns.
GridArray PayrollSummaryLines(const std::vector<PayrollRow> &rows, const QString &totalWord, int &columns);

inline constexpr auto kNoPayroll = "No employee payroll information in date range selected.";

} // namespace zt::checkbook
