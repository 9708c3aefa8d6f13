#pragma once
// How the club-table creators, the table check and the upgrade talk to the
// user: every message text of theirs is here, so that the wording and the
// road to the error reporter are in one place.
#include <QString>

namespace zt::schema_msg {

// The table check's message when a creator failed.
inline const QString DidntCreateDatabase = QStringLiteral("Didn't create Database");

// "Problem adding Field: <field> to Table: <table>."
QString problemAddingField(const QString &fieldName, const QString &tableName);
// "Problem adding Index: <index> to Table: <table>."
QString problemAddingIndex(const QString &indexName, const QString &tableName);

// Hands a failure to the program's error reporter with the box shown:
// `context` is the procedure's context text ("basSetup.CreateZTFamilyTable").
void reportError(const QString &context, int number, const QString &description);

// Shows `text` in a message box with an OK button only.
void showMessage(const QString &text);

} // namespace zt::schema_msg
