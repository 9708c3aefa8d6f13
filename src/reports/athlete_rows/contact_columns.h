#pragma once
// The contact columns of a RATHINFO row taken from an account (family):
// mailing names, address blocks, phones, e-mail addresses and contact names,
// and the blanking of the columns a report leaves out. Shared by the athlete
// and the account report builders.
#include "reports/athlete_rows/athlete_rows.h"
#include "reports/athlete_rows/rathinfo_writer.h"

#include <functional>

namespace zt::reports {

// Reads one field of the account as text (Null as the empty text).
using FieldText = std::function<QString(const char *field)>;

// The mailing name of the primary contact: the stored mail-to line in the
// report name case, or the first names and last name (two different last
// names each after their first name, in proper case), cut to 40.
QString PrimaryMailTo(const FieldText &account);
// The mailing name of the secondary contact, by the same rules with one last name.
QString SecondaryMailTo(const FieldText &account);
// The phone columns, both contacts' second e-mail columns, the secondary
// contact's block (MAILTO2 .. CITYSTZIP2) and EMAIL, EMAIL2.
void WriteContactPhonesAndSecondBlock(RathInfoRow &row, const FieldText &account);
// Writes one blank into each column that an exclusion names.
void ApplyContactExclusions(RathInfoRow &row, const ContactExclusions &exclude);

} // namespace zt::reports
