/*
 * Keeps each row's bare code as the item data, so reading and choosing go by code and not by the
 * shown text.
 */
#include "settings/ui/code_combo.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace zt::settings {

namespace {

QString rowText(const QString &code, const QString &name)
{
    if (name.isEmpty())
        return code;
    // Short codes fill five columns: "FL" becomes "FL   " plus a space, so the names start in
    // line.
    return (code + QStringLiteral("     ")).left(qMax(5, int(code.size()) + 1)) + QStringLiteral(" ") + name;
}

} // namespace

void FillCodeCombo(QComboBox *combo, const QList<QPair<QString, QString>> &rows)
{
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto &[code, name] : rows)
        combo->addItem(rowText(code, name), code);
    combo->setCurrentIndex(-1);
}

QString CodeOf(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

void SetCode(QComboBox *combo, const QString &code)
{
    const QSignalBlocker block(combo);
    int index = combo->findData(code);
    // An empty code without a row leaves index -1, which chooses nothing.
    if (index < 0 && !code.isEmpty()) {
        combo->addItem(code, code);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

} // namespace zt::settings
