/*
 * Builds the refusal text from trimmed words, falling back to the item's kind when no chosen text
 * is given.
 */
#include "core/gone_reference_message.h"

namespace zt {

QString GoneReferenceMessage(const QString &what, const QString &chosen, const QString &purpose)
{
    const QString word = what.trimmed();
    QString title = word;
    if (!title.isEmpty())
        title[0] = title[0].toUpper();
    const QString which = chosen.trimmed().isEmpty() ? QStringLiteral("The ") + word + purpose : chosen.trimmed();
    // One arg() call fills all four places in a single pass, so "%1" inside a chosen name stays
    // literal.
    return QStringLiteral("%1 not found\r\r%2 was deleted at another workstation.\r"
                          "Nothing was saved: choose another %3%4.")
        .arg(title, which, word, purpose);
}

} // namespace zt
