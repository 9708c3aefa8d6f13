#pragma once
// Drop-down lists whose rows are a code and a name: the value of the list
// is the chosen row's code, and setting a code chooses its row.
#include <QList>
#include <QPair>
#include <QString>

class QComboBox;

namespace zt::settings {

// Replaces the rows of `combo` by (code, name) rows.
void FillCodeCombo(QComboBox *combo, const QList<QPair<QString, QString>> &rows);
// The chosen row's code; empty when none is chosen.
QString CodeOf(const QComboBox *combo);
// Chooses the row of `code`; a code the list does not hold is added as a
// row of its own so that it is kept as it was.
void SetCode(QComboBox *combo, const QString &code);

} // namespace zt::settings
