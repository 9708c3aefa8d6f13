/*
 * Stores two kinds of invoice message, paper and e-mail, with one set of functions. The forEmail
 * flag picks a MessageKind, and the table name, the number of line columns and the LocalOptions
 * column all come from it, so the SQL is put together at run time. CheckInvoiceMessage is meant to
 * run before StoreInvoiceMessage, which does not test the name itself. The messages live in the
 * data database, while the choice of the current one goes into the database handed over as sysDb.
 * MessageReportLines builds on the same loading function as the list.
 */
#include "setup_lists/invoice_messages_store.h"

#include "platform/db/database.h"
#include "platform/db/settings_fields.h"
#include "platform/db/transaction.h"

namespace zt {

namespace {

QString lineColumn(int i)
{
    // Counted from 1, as the columns are; callers turn i into i - 1 for the string lists.
    return QStringLiteral("msgline_%1").arg(i);
}

} // namespace

const MessageKind &messageKind(bool forEmail)
{
    // Static, so the returned references stay valid after the call.
    static const MessageKind paper{QStringLiteral("InvoiceMsg"), 20, 12, QStringLiteral("InvMsg_ptr")};
    static const MessageKind email{QStringLiteral("InvoiceEmailMsg"), 60, 8, QStringLiteral("InvEmailMsg_ptr")};
    return forEmail ? email : paper;
}

QList<InvoiceMessage> LoadInvoiceMessages(db::Database &dataDb, bool forEmail)
{
    const MessageKind &kind = messageKind(forEmail);
    QStringList columns{QStringLiteral("\"msg_ptr\""), QStringLiteral("\"msg_name\"")};
    for (int i = 1; i <= kind.lineCount; ++i)
        columns << db::quoteIdent(lineColumn(i));
    const db::ResultSet rs = dataDb.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY \"msg_name\"")
                                               .arg(columns.join(QStringLiteral(", ")), db::quoteIdent(kind.table)));
    QList<InvoiceMessage> list;
    for (const QVariantList &row : rs.rows) {
        InvoiceMessage m;
        m.ptr = row[0].toInt();
        m.name = row[1].toString();
        for (int i = 1; i <= kind.lineCount; ++i)
            m.lines << row[1 + i].toString();
        list.append(m);
    }
    return list;
}

QString messageCheckMessage(MessageCheck check)
{
    switch (check) {
    case MessageCheck::NoName: return QStringLiteral("Message Name cannot be blank.");
    case MessageCheck::Quotes: return QStringLiteral("No quote marks are allowed in the Message Name");
    case MessageCheck::Duplicate: return QStringLiteral("This Message Name already exists.  Please choose another.");
    case MessageCheck::Ok: break;
    }
    return {};
}

MessageCheck CheckInvoiceMessage(db::Database &dataDb, bool forEmail, qint32 editPtr, const QString &name)
{
    // The trimmed name serves the blank and duplicate tests only; StoreInvoiceMessage keeps the
    // name as typed, which is why the query trims the stored names too.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return MessageCheck::NoName;
    if (name.contains(QLatin1Char('\'')) || name.contains(QLatin1Char('"')))
        return MessageCheck::Quotes;
    // The edited row is left out, so that an edit keeping its name passes.
    const QVariant hits =
        dataDb.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE foldcase(trim(\"msg_name\")) = foldcase(?) "
                                     "AND \"msg_ptr\" <> ?")
                          .arg(db::quoteIdent(messageKind(forEmail).table)),
                      {trimmed, editPtr});
    return hits.toInt() > 0 ? MessageCheck::Duplicate : MessageCheck::Ok;
}

qint32 StoreInvoiceMessage(db::Database &dataDb, bool forEmail, const InvoiceMessage *loaded, const QString &name,
                           const QStringList &lines)
{
    const MessageKind &kind = messageKind(forEmail);
    // The fields as the row stores them.
    const auto fields = [&kind](const QString &messageName, const QStringList &messageLines) {
        db::FieldList f{{QStringLiteral("msg_name"), messageName}};
        for (int i = 1; i <= kind.lineCount; ++i) {
            // value() gives an empty string past the end of the list, so a message with fewer
            // lines than the kind has still fills every column.
            const QString text = messageLines.value(i - 1);
            // The loaded lines go through the same rule, so a stored Null or "" against a line
            // left blank does not count as a change.
            f.append({lineColumn(i), text.trimmed().isEmpty() ? QStringLiteral(" ") : text});
        }
        return f;
    };
    if (loaded) {
        db::WriteEditedRow(dataDb, kind.table, QStringLiteral("\"msg_ptr\" = ?"), {loaded->ptr},
                           fields(loaded->name, loaded->lines), fields(name, lines));
        return loaded->ptr;
    }
    QStringList columns, marks;
    QVariantList values;
    // The three lists grow together, which keeps each value at the place of its column and
    // question mark.
    for (const auto &[column, value] : fields(name, lines)) {
        columns << db::quoteIdent(column);
        marks << QStringLiteral("?");
        values << value;
    }
    dataDb.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(db::quoteIdent(kind.table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values);
    return qint32(dataDb.lastInsertRowId());
}

void DeleteInvoiceMessage(db::Database &dataDb, bool forEmail, qint32 ptr)
{
    dataDb.execute(
        QStringLiteral("DELETE FROM %1 WHERE \"msg_ptr\" = ?").arg(db::quoteIdent(messageKind(forEmail).table)), {ptr});
}

void WriteCurrentMessage(db::Database &sysDb, bool forEmail, qint32 ptr)
{
    // A column name cannot be bound as a parameter; this one comes from the fixed MessageKind
    // values, not from input.
    const QString column = db::quoteIdent(messageKind(forEmail).localColumn);
    db::Transaction tx(sysDb);
    // NULL here means an empty table, since MIN gives a row even when there is nothing to look at.
    const QVariant first = sysDb.scalar(QStringLiteral("SELECT MIN(rowid) FROM \"LocalOptions\""));
    if (first.isNull())
        sysDb.execute(QStringLiteral("INSERT INTO \"LocalOptions\" (%1) VALUES (?)").arg(column), {ptr});
    else
        sysDb.execute(QStringLiteral("UPDATE \"LocalOptions\" SET %1 = ? WHERE rowid = ?").arg(column), {ptr, first});
    tx.commit();
}

GridArray MessageReportLines(db::Database &dataDb, bool forEmail)
{
    const QList<InvoiceMessage> messages = LoadInvoiceMessages(dataDb, forEmail);
    // Starts with no rows (1 to 0) and columns 0 to 2; redimRows adds room message by message.
    GridArray lines(1, 0, 0, 2);
    int next = 1;
    for (const InvoiceMessage &m : messages) {
        // Stays 0 when every line is blank; the message then takes two rows, its name and the
        // separator. Blank lines before the last filled one are kept.
        int last = 0;
        for (int i = 1; i <= m.lines.size(); ++i)
            if (!m.lines[i - 1].trimmed().isEmpty())
                last = i;
        // For a first message whose last filled line is 3, the array grows to rows 1 to 5: the
        // name in row 1, lines in 2 to 4, the separator in 5. The next message starts at row 6.
        lines.redimRows(1, next + last + 1);
        lines.setValue(next, 0, m.name);
        lines.setValue(next, 1, true);
        // The block's full height, name and separator included, stands on the name row only; the
        // other rows carry 0.
        lines.setValue(next, 2, last + 2);
        for (int i = 1; i <= last; ++i) {
            lines.setValue(next + i, 0, m.lines[i - 1]);
            lines.setValue(next + i, 1, false);
            lines.setValue(next + i, 2, 0);
        }
        lines.setValue(next + last + 1, 0, QStringLiteral(" "));
        lines.setValue(next + last + 1, 1, false);
        lines.setValue(next + last + 1, 2, 0);
        next += last + 2;
    }
    return lines;
}

} // namespace zt
