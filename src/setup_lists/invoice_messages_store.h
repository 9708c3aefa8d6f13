#pragma once
// The invoice messages (InvoiceMsg, 12 lines printed on paper invoices) and
// the invoice e-mail messages (InvoiceEmailMsg, a subject and 8 lines):
// reading, checking, storing and deleting one message, the workstation's
// current message in LocalOptions, and the plain report of the messages.
#include "platform/array/grid_array.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zt::db {
class Database;
}

namespace zt {

// What differs between the two kinds of message.
struct MessageKind
{
    QString table;       // "InvoiceMsg" or "InvoiceEmailMsg"
    int nameLength;      // 20 or 60
    int lineCount;       // 12 or 8
    QString localColumn; // LocalOptions column of the current message
};
const MessageKind &messageKind(bool forEmail);

struct InvoiceMessage
{
    qint32 ptr = 0;    // msg_ptr
    QString name;      // msg_name as stored
    QStringList lines; // msgline_1 .. msgline_<lineCount>, a Null as ""
};

// Every message of the kind in name order. Throws DbError.
QList<InvoiceMessage> LoadInvoiceMessages(db::Database &dataDb, bool forEmail);

enum class MessageCheck {
    Ok,
    NoName,    // "Message Name cannot be blank."
    Quotes,    // "No quote marks are allowed in the Message Name"
    Duplicate, // "This Message Name already exists.  Please choose another."
};

// The refusal text of a check, empty for Ok.
QString messageCheckMessage(MessageCheck check);

// Checks a name about to be stored: not blank, no apostrophe or double
// quote, and held by no other message (compared trimmed and without regard to
// case). `editPtr` is the msg_ptr of the message edited, 0 for an add.
// Throws DbError.
MessageCheck CheckInvoiceMessage(db::Database &dataDb, bool forEmail, qint32 editPtr, const QString &name);

// Stores the name as typed and the lines, a blank line as a single " ": a
// new row when `loaded` is null; else, into the row of loaded->ptr, only the
// name and the lines that differ from `loaded` (the message as the window
// showed it when its edit began), so that what another workstation stored
// meanwhile into the others stays. Returns the row's msg_ptr. Throws
// db::RowChangedError (gone) when there was something to store and the row
// no longer exists (nothing is stored then), and DbError.
qint32 StoreInvoiceMessage(db::Database &dataDb, bool forEmail, const InvoiceMessage *loaded, const QString &name,
                           const QStringList &lines);

// Deletes the message of that msg_ptr. Throws DbError.
void DeleteInvoiceMessage(db::Database &dataDb, bool forEmail, qint32 ptr);

// Writes the workstation's current message of the kind into the first
// LocalOptions row, adding one when the table has none. Throws DbError.
void WriteCurrentMessage(db::Database &sysDb, bool forEmail, qint32 ptr);

// The report lines (columns 0 text, 1 bold, 2 lines kept together): per
// message its name in bold, its lines up to the last one that is not blank,
// and a separating " ". Throws DbError.
GridArray MessageReportLines(db::Database &dataDb, bool forEmail);

} // namespace zt
