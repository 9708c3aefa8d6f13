#pragma once
// What a label run does to RATHINFO after a builder filled it: keep the
// birthdays of a range, test that some label has an address, and keep only
// the labels the user ticked.
namespace zt::db {
class Database;
}

namespace zt::reports {

// Keeps the rows whose birthday (month x 100 + day) lies in first..last;
// rows without a birth date go. With includeBirthDate each kept row gets
// "Birthdate: " and its birth date in birth_label.
void FilterBirthdays(db::Database &work, int firstMonthDay, int lastMonthDay, bool includeBirthDate);
// Whether any row has a mailing name or an address line.
bool HasSomeAddresses(db::Database &work);
// Ticks or unticks every label.
void SetAllLabelsIncluded(db::Database &work, bool included);
// Deletes the labels that are not ticked; false (and nothing deleted) when
// no label is ticked.
bool KeepIncludedLabels(db::Database &work);

} // namespace zt::reports
