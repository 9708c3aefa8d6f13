#pragma once
// A checkbook store refused by the club's reference checks: a category,
// subcategory or transfer account its splits name was deleted, perhaps at
// another workstation, after the window offered it. The store's transaction
// has written nothing; the window says which item, by the text it showed
// for it when the user chose it, and stays open for another choice.
#include "platform/array/grid_array.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace zt::checkbook {

// What a store throws then: the word for the item ("category",
// "subcategory", "account") and the item as the splits show it.
class SplitReferenceGone : public std::runtime_error
{
public:
    ~SplitReferenceGone() override = default;
    SplitReferenceGone(QString what, QString shown, qint32 key = 0)
        : std::runtime_error("Reference not found"), m_what(std::move(what)), m_shown(std::move(shown)), m_key(key)
    { }
    const QString &item() const { return m_what; }
    const QString &shown() const { return m_shown; }
    qint32 key() const { return m_key; } // the category's, subcategory's or account's key
    // The box's text (GoneReferenceMessage).
    virtual QString message() const;

private:
    QString m_what;
    QString m_shown;
    qint32 m_key;
};

// The first category, subcategory or transfer account of the splits (rows
// with an amount, or every row when `allRows`) that the club no longer
// holds, thrown as SplitReferenceGone (TransferAccountGone for an account);
// nothing when every one stands. Read after the refused write's transaction
// has unwound. Throws DbError.
void ThrowGoneSplitReference(db::Database &club, const GridArray &splits, bool allRows = false);

// Runs a store; a refusal by the reference checks is thrown as
// SplitReferenceGone naming the item of `splits` that is gone (the refused
// DbError again when none can be found). The store's transaction must be
// inside `store`, so that it has unwound when the splits are looked at.
template<class Store>
auto StoreNamingSplits(db::Database &club, const GridArray &splits, Store &&store, bool allRows = false)
    -> decltype(store())
{
    try {
        return store();
    } catch (const DbError &e) {
        if (e.number() != dberr::ReferenceGone)
            throw;
        ThrowGoneSplitReference(club, splits, allRows);
        throw;
    }
}

// The item's name as a split shows it, without the list's "  (Income)",
// "  (Expense)" or "  (Transfer)".
QString SplitItemName(const QString &shown);

} // namespace zt::checkbook
