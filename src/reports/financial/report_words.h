#pragma once
// The words and phrases of the current report language that the financial
// reports put into texts of their own (titles, plain report lines), read from
// the translation rows in memory; the English text while none is loaded.
#include <QString>

namespace zt::reports {

// A word of the Words row ("l_charges"), matched without regard to case.
QString FinancialWord(const QString &column);
// A phrase of the Phrases row ("l_DailyReport").
QString FinancialPhrase(const QString &column);

} // namespace zt::reports
