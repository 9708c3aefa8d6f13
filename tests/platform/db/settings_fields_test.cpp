// The fields a settings window's save writes: those whose values differ from
// what the window showed when it loaded, written into the first row only.
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/row_image.h"
#include "platform/db/settings_fields.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::db;

namespace {

// Keeps just the names, in list order, so a test can state which fields were picked and check the
// stored values separately through the database.
QStringList namesOf(const FieldList &fields)
{
    QStringList names;
    for (const auto &field : fields)
        names << field.first;
    return names;
}

// Each case compares its own list with the same loaded list. The result is the names of the
// differing entries, so the third case gives salestax_rate and then show_invoicenumber, in the
// order the fields are listed.
TEST(EditedFields, OnlyFieldsWhoseValuesDifferAreGiven)
{
    // The values are of several kinds (text, 64-bit integer, Money, bool and a null string), so
    // the comparison has to hold for each of them and not just for text.
    const FieldList loaded = {{"invoice_phone", QStringLiteral("503-555-0100")},
                              {"invoice_number", qint64(280)},
                              {"salestax_rate", QVariant::fromValue(Money::fromCents(650))},
                              {"show_invoicenumber", true},
                              {"Line1", QString()}};
    const struct
    {
        const char *what;
        // This list may be shorter than the loaded one. A loaded field that is absent from it is
        // not an edit: the case with INVOICE_PHONE leaves out invoice_number, and only Line2 is
        // expected.
        FieldList now;
        QStringList edited;
    } cases[] = {
        {"nothing edited", loaded, {}},
        {"one text edited",
         {{"invoice_phone", QStringLiteral("503-555-0199")},
          {"invoice_number", qint64(280)},
          {"salestax_rate", QVariant::fromValue(Money::fromCents(650))},
          {"show_invoicenumber", true},
          {"Line1", QString()}},
         {"invoice_phone"}},
        {"an amount and a tick edited",
         {{"invoice_phone", QStringLiteral("503-555-0100")},
          {"invoice_number", qint64(280)},
          {"salestax_rate", QVariant::fromValue(Money::fromCents(700))},
          {"show_invoicenumber", false},
          {"Line1", QString()}},
         {"salestax_rate", "show_invoicenumber"}},
        // Names match as SQLite matches them; a field the window did not load is written.
        {"names in another case, a field not loaded",
         {{"INVOICE_PHONE", QStringLiteral("503-555-0100")}, {"Line2", QStringLiteral("Spring Gala")}},
         {"Line2"}},
        // A box that showed no text gives empty text back: no edit.
        {"no text as empty text", {{"Line1", QStringLiteral("")}}, {}},
        {"a value made Null", {{"invoice_phone", QVariant()}}, {"invoice_phone"}},
    };
    // All cases share this one assertion, so the case's text is streamed to tell which one failed.
    for (const auto &c : cases)
        EXPECT_EQ(namesOf(EditedFields(loaded, c.now)), c.edited) << c.what;
}

// Two connections to one file stand for two workstations. One changes invoice_number after the
// other has loaded it, and the other then saves a new phone number.
TEST(EditedFields, WrittenIntoTheFirstRowOnlyAndWhatAnotherConnectionStoredStays)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("club.zdb"));
    {
        // The creating connection lives only inside this block, so it is closed before the two
        // workstations open the file.
        Database create = Database::create(path, OpenMode::Shared);
        create.execute(QStringLiteral("CREATE TABLE \"OPTIONS\" (invoice_phone TEXT, invoice_number INTEGER)"));
        // The second row is there to show an update that reaches beyond the first row.
        create.execute(QStringLiteral("INSERT INTO \"OPTIONS\" VALUES ('503-555-0100', 280), ('second row', 1)"));
    }
    Database workstation2(path, OpenMode::Shared);
    Database workstation1(path, OpenMode::Shared);
    // This is what workstation2 saw before the update below, so its 280 is out of date by the time
    // of the save.
    const FieldList loaded = {{"invoice_phone", QStringLiteral("503-555-0100")}, {"invoice_number", qint64(280)}};
    // The change has to land between the load and the save, or there would be nothing for the save
    // to overwrite by mistake.
    workstation1.execute(QStringLiteral("UPDATE \"OPTIONS\" SET invoice_number = 282 WHERE rowid = 1"));

    // The number is still 280 in both lists, so it counts as unedited. Had the save compared it
    // with the file's 282, it would have written 280 back and lost the other workstation's change.
    const FieldList written =
        WriteEditedFields(workstation2, QStringLiteral("OPTIONS"), loaded,
                          {{"invoice_phone", QStringLiteral("503-555-0199")}, {"invoice_number", qint64(280)}});

    // The return value lists the fields that were written, not all those passed in.
    EXPECT_EQ(namesOf(written), QStringList{"invoice_phone"});
    const ResultSet rows =
        workstation1.select(QStringLiteral("SELECT invoice_phone, invoice_number FROM \"OPTIONS\" ORDER BY rowid"));
    ASSERT_EQ(rows.rows.size(), 2);
    // The new phone and the other connection's 282 stand side by side in the first row.
    EXPECT_EQ(rows.rows[0], (QVariantList{QStringLiteral("503-555-0199"), 282}));
    EXPECT_EQ(rows.rows[1], (QVariantList{QStringLiteral("second row"), 1}));
    // Nothing edited: no statement, nothing written.
    EXPECT_EQ(WriteFirstRow(workstation2, QStringLiteral("OPTIONS"), {}), 0);
}

// The same rule for a record found by a condition, plus the case in which the record has
// disappeared before the save.
TEST(EditedFields, ARecordKeepsAnotherWorkstationsFieldsAndAGoneRowIsSaid)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("club.zdb"));
    {
        Database create = Database::create(path, OpenMode::Shared);
        create.execute(QStringLiteral("CREATE TABLE PoolCodes (pool_abbr TEXT, pool_name TEXT, pool_payto TEXT)"));
        create.execute(QStringLiteral("INSERT INTO PoolCodes VALUES ('NP', 'North Pool', 'Harbour SC'), "
                                      "('SP', 'South Pool', 'Harbour SC')"));
    }
    Database workstation2(path, OpenMode::Shared);
    Database workstation1(path, OpenMode::Shared);
    const FieldList loaded = {{"pool_name", QStringLiteral("North Pool")},
                              {"pool_payto", QStringLiteral("Harbour SC")}};
    // The key is bound to the placeholder and is not among the loaded fields, so finding the row
    // does not depend on the values being compared.
    const QString where = QStringLiteral("pool_abbr = ?");
    workstation1.execute(QStringLiteral("UPDATE PoolCodes SET pool_name = 'North Lido' WHERE pool_abbr = 'NP'"));

    // Only pool_payto differs from the loaded list. The old pool_name is passed along unchanged
    // and must not replace 'North Lido'.
    const FieldList written = WriteEditedRow(
        workstation2, QStringLiteral("PoolCodes"), where, {QStringLiteral("NP")}, loaded,
        {{"pool_name", QStringLiteral("North Pool")}, {"pool_payto", QStringLiteral("Harbour Swim Club")}});

    EXPECT_EQ(namesOf(written), QStringList{"pool_payto"});
    // Both rows began with the same payee, so the untouched South Pool row shows that the
    // condition limited the update.
    EXPECT_EQ(workstation1.select(QStringLiteral("SELECT pool_name, pool_payto FROM PoolCodes ORDER BY rowid")).rows,
              (QList<QVariantList>{{QStringLiteral("North Lido"), QStringLiteral("Harbour Swim Club")},
                                   {QStringLiteral("South Pool"), QStringLiteral("Harbour SC")}}));

    // The row deleted meanwhile: refused as gone, nothing written anywhere.
    workstation1.execute(QStringLiteral("DELETE FROM PoolCodes WHERE pool_abbr = 'NP'"));
    // The call is tried here rather than through a plain throw assertion because the exception's
    // own gone() state is checked as well.
    try {
        WriteEditedRow(workstation2, QStringLiteral("PoolCodes"), where, {QStringLiteral("NP")}, loaded,
                       {{"pool_payto", QStringLiteral("Someone else")}});
        ADD_FAILURE() << "a save into a deleted row was taken";
    } catch (const RowChangedError &e) {
        EXPECT_TRUE(e.gone());
    }
    // Nothing edited: nothing to refuse.
    EXPECT_TRUE(WriteEditedRow(workstation2, QStringLiteral("PoolCodes"), where, {QStringLiteral("NP")}, loaded, loaded)
                    .isEmpty());
    // The one row left is South Pool: the refused save did not insert a new row in place of the
    // deleted one.
    EXPECT_EQ(workstation1.scalar(QStringLiteral("SELECT COUNT(*) FROM PoolCodes")).toInt(), 1);
}

} // namespace
