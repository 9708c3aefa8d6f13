/*
 * Turns two fixed column lists, one for single words and one for phrases, into database tables and
 * their English row. Both steps read the same list through vocabularyColumns: createVocabulary
 * builds the table definition from the names and widths, and fillEnglish builds one INSERT from
 * the names and English texts. A new list entry therefore reaches the definition and the row
 * together. The exported functions only choose which list is used. A table must be created before
 * it is filled, and a database error in either step becomes a message and a false result.
 */
#include "languages/vocabulary.h"

#include "platform/db/statement.h"
#include "platform/db/table_builders.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"

namespace zt::lang {

namespace {

// 108 columns
const VocabularyColumn kWordColumns[] = {
    {"Language", 10, "English"},
    {"l_Account", 15, "Account"},
    {"l_Accounts", 15, "Accounts"},
    {"l_Acctno", 7, "Acct#"},
    {"l_Active", 15, "Active"},
    {"l_Actual", 12, "Actual"},
    {"l_Age", 4, "Age"},
    {"l_Amount", 12, "Amount"},
    {"l_Ascending", 12, "Ascending"},
    {"l_Asset", 15, "Asset"},
    {"l_Athlete", 15, "Athlete"},
    {"l_Athletes", 15, "Athletes"},
    {"l_Balance", 12, "Balance"},
    {"l_Bank", 15, "Bank"},
    {"l_BirthDate", 15, "BirthDate"},
    {"l_Boys", 15, "Boys"},
    {"l_Budget", 15, "Budget"},
    {"l_By", 5, "by"},
    {"l_Cancel", 10, "Cancel"},
    {"l_Category", 15, "Category"},
    {"l_Charges", 10, "Charges"},
    {"l_Check", 15, "Check"},
    {"l_Code", 8, "Code"},
    {"l_Comments", 15, "Comments"},
    {"l_Contact", 15, "Contact"},
    {"l_Credits", 10, "Credits"},
    {"l_Date", 9, "Date"},
    {"l_Dates", 10, "Dates"},
    {"l_Defaults", 12, "Defaults"},
    {"l_Deposit", 15, "Deposit"},
    {"l_Descending", 12, "Descending"},
    {"l_Description", 20, "Description"},
    {"l_DOB", 10, "DOB"},
    {"l_Due", 12, "Due"},
    {"l_Email", 20, "E-Mail"},
    {"l_Entries", 10, "Entries"},
    {"l_Escrow", 9, "Escrow"},
    {"l_Event", 20, "Event"},
    {"l_Exhibition", 20, "Exhibition"},
    {"l_Expense", 15, "Expense"},
    {"l_Facility", 20, "Facility"},
    {"l_Fax", 15, "Fax"},
    {"l_Female", 12, "Female"},
    {"l_FRI", 3, "FRI"},
    {"l_Girls", 15, "Girls"},
    {"l_Group", 10, "Group"},
    {"l_Home", 15, "Home"},
    {"l_ID", 10, "ID#"},
    {"l_Inactive", 15, "Inactive"},
    {"l_Income", 15, "Income"},
    {"l_Individual", 15, "Individual"},
    {"l_Ind_Rel", 10, "Ind/Rel"},
    {"l_Invoice", 10, "Invoice"},
    {"l_Liability", 15, "Liability"},
    {"l_Male", 15, "Male"},
    {"l_Men", 15, "Men"},
    {"l_MON", 3, "MON"},
    {"l_Meets", 10, "Meets"},
    {"l_Miscellaneous", 15, "Miscellaneous"},
    {"l_Name", 15, "Name"},
    {"l_New", 6, "New"},
    {"l_No", 6, "No"},
    {"l_Note", 15, "Note"},
    {"l_Number", 15, "Number"},
    {"l_Office", 15, "Office"},
    {"l_Old", 6, "Old"},
    {"l_Open", 12, "Open"},
    {"l_Page", 15, "Page"},
    {"l_Payment", 15, "Payment"},
    {"l_Payments", 15, "Payments"},
    {"l_Payroll", 15, "Payroll"},
    {"l_Preferences", 15, "Preferences"},
    {"l_Previous", 12, "Previous"},
    {"l_Primary", 20, "Primary"},
    {"l_Registration", 15, "Registration"},
    {"l_Relay", 15, "Relay"},
    {"l_Relays", 15, "Relays"},
    {"l_Remarks", 15, "Remarks"},
    {"l_Roster", 20, "Roster"},
    {"l_SAT", 3, "SAT"},
    {"l_Save", 8, "Save"},
    {"l_School", 20, "School"},
    {"l_Secondary", 20, "Secondary"},
    {"l_Senior", 15, "Senior"},
    {"l_Sex", 20, "Sex"},
    {"l_SetUp", 8, "Set-up"},
    {"l_Spreadsheet", 20, "Spreadsheet"},
    {"l_Status", 15, "Status"},
    {"l_Subgroup", 12, "Subgroup"},
    {"l_Summary", 12, "Summary"},
    {"l_SUN", 3, "SUN"},
    {"l_Surcharge", 15, "Surcharge"},
    {"l_Team", 20, "Team"},
    {"l_THU", 3, "THU"},
    {"l_Total", 12, "Total"},
    {"l_Totals", 12, "Totals"},
    {"l_Transactions", 15, "Transactions"},
    {"l_TUE", 3, "TUE"},
    {"l_WED", 3, "WED"},
    {"l_Women", 15, "Women"},
    {"l_Year", 5, "Year"},
    {"l_Yes", 6, "Yes"},
    {"l_Yr", 3, "Yr"},
    {"l_Other", 15, "Other"},
    {"l_Difference", 15, "Difference"},
    {"l_Aging", 10, "Aging"},
    {"l_Cell", 15, "Cell"},
    {"l_Phone", 15, "Phone"},
};
// 81 columns
const VocabularyColumn kPhraseColumns[] = {
    {"Language", 10, "English"},
    {"l_AccountBalances", 25, "Account Balances"},
    {"l_ActiveOnly", 20, "Active Only"},
    {"l_ActiveStatus", 25, "Active Status"},
    {"l_AddToEscrow", 25, "Add to Escrow"},
    {"l_AgeGroups", 15, "Age Groups"},
    {"l_AgeRange", 16, "Age Range"},
    {"l_AgeupDate", 15, "Ageup Date"},
    {"l_AllFacilities", 25, "All Facilities"},
    {"l_AthleteBalances", 25, "Athlete Balances"},
    {"l_AthleteCount", 20, "Athlete Count"},
    {"l_AttendanceList", 25, "Attendance List"},
    {"l_BalanceDue", 20, "Balance Due"},
    {"l_ChargesAndCredits", 25, "Charges And Credits"},
    {"l_ContactList", 25, "Contact List"},
    {"l_CurrentBalances", 25, "Current Balances"},
    {"l_CustomInformation", 25, "Custom Information"},
    {"l_DailyReport", 20, "Daily Report"},
    {"l_DatePrinted", 20, "Date Printed"},
    {"l_Doctor", 15, "Doctor"},
    {"l_DoctorsPhone", 20, "Doctor's Phone"},
    {"l_EditDate", 11, "Edit Date"},
    {"l_EmergencyContact", 25, "Emergency Contact"},
    {"l_EmergencyPhone", 25, "Emergency Phone"},
    {"l_EntryFee", 15, "Entry Fee"},
    {"l_EntryFeeList", 25, "Entry Fee List"},
    {"l_EscrowBalances", 25, "Escrow Balances"},
    {"l_FacilityInformation", 25, "Facility Information"},
    {"l_GrandTotal", 20, "Grand Total"},
    {"l_GroupsAndSubgroups", 30, "Groups And Subgroups"},
    {"l_InactiveOnly", 20, "Inactive Only"},
    {"l_InvoiceCategoryInformation", 35, "Invoice Category Information"},
    {"l_InvoiceMessages", 25, "Invoice Messages"},
    {"l_InvoiceSubcategories", 25, "Invoice Subcategories"},
    {"l_LastInvoice", 25, "Last Invoice"},
    {"l_LastPayment", 20, "Last Payment"},
    {"l_MailingList", 25, "Mailing List"},
    {"l_MakeCheckPayableTo", 35, "Make Check Payable To"},
    {"l_Make2ndCheckPayableTo", 35, "Make 2nd Check Payable To"},
    {"l_MedicalCondition", 25, "Medical Condition"},
    {"l_MedicalReport", 25, "Medical Report"},
    {"l_Medication", 20, "Medication"},
    {"l_NoActivity", 20, "No Activity"},
    {"l_NoPaymentDue", 25, "No Payment Due"},
    {"l_PhoneList", 25, "Phone List"},
    {"l_PleasePayThisAmount", 32, "Please Pay This Amount"},
    {"l_PostingDate", 20, "Posting Date"},
    {"l_PostingList", 25, "Posting List"},
    {"l_PreviousBalance", 25, "Previous Balance"},
    {"l_PrimaryAddress", 25, "Primary Address"},
    {"l_PrintedOn", 20, "Printed On"},
    {"l_ReferenceNumber", 25, "Reference Number"},
    {"l_RegistrationIDExceptions", 35, "Registration ID Exceptions"},
    {"l_SalesTax", 12, "Sales Tax"},
    {"l_SalesTaxCollected", 25, "Sales Tax Collected"},
    {"l_SchoolYear", 15, "School Year"},
    {"l_SpecialFees", 25, "Special Fees"},
    {"l_StandardGroupFees", 25, "Standard Group Fees"},
    {"l_StartDate", 11, "Start Date"},
    {"l_StartingBalance", 25, "Starting Balance"},
    {"l_TeamCode", 15, "Team Code"},
    {"l_TeamName", 15, "Team Name"},
    {"l_TotalFor", 15, "Total For"},
    {"l_TransactionList", 25, "Transaction List"},
    {"l_WeekOf", 15, "Week Of"},
    {"l_AccountNumberList", 25, "Account Number List"},
    {"l_YearOlds", 15, "Year Olds"},
    {"l_andOver", 15, "& Over"},
    {"l_andUnder", 15, "& Under"},
    {"l_Summary", 20, "Summary"},
    {"l_InFlow", 15, "In Flow"},
    {"l_NetFlow", 15, "Net Flow"},
    {"l_OutFlow", 15, "Out Flow"},
    {"l_CheckNum", 10, "Check #"},
    {"l_CombinedBudget", 25, "Combined Budget"},
    {"l_InvoiceEmailMessages", 25, "Invoice Email Messages"},
    {"l_LastName", 20, "Last Name"},
    {"l_FirstName", 20, "First Name"},
    {"l_EmailList", 20, "Email List"},
    {"l_AthleteName", 20, "Athlete Name"},
    {"l_JoinDate", 20, "Join Date"},
};

// Shared by CreateWordsTable and CreatePhrasesTable, so both kinds of table are built and report
// failure in the same way. Only DbError is turned into a message and false; an exception of
// another type passes on to the caller.
bool createVocabulary(Vocabulary v, db::Database &db, const QString &tableName)
{
    try {
        // The definition is made inside the try, but it is plain data built in memory; the
        // database is first touched by createTable.
        db::createTable(db, vocabularyTableDef(v, tableName));
        return true;
    } catch (const DbError &e) {
        // The user has already been told the reason when false comes back, so a caller that adds
        // its own message would report the same failure twice.
        ui::msgBox(QStringLiteral("Problem creating Language Table: ") + e.description());
        return false;
    }
}

// Adds one row holding the English text of every column of the chosen list. It doesn't look for an
// English row first and the definition sets no unique index, so it is meant to run once on a
// freshly created table; a second call would add a second English row.
bool fillEnglish(Vocabulary v, db::Database &db, const QString &tableName)
{
    // Names, marks and values are filled in one pass over this list, so position n in each belongs
    // to the same column. For Words that gives 108 names, 108 question marks and 108 values; for
    // Phrases it is 81 of each. Appending to one list without the others would shift texts into
    // the wrong columns or make the statement fail.
    const QList<VocabularyColumn> cols = vocabularyColumns(v);
    QStringList names, marks;
    QVariantList values;
    for (const VocabularyColumn &c : cols) {
        names.append(db::quoteIdent(QString::fromLatin1(c.name)));
        marks.append(QStringLiteral("?"));
        // The first value is "English" for the Language column, which marks whose translation the
        // row is. Texts are bound as values and not written into the SQL, so the apostrophe in
        // "Doctor's Phone" can't end a string literal early.
        values.append(QString::fromUtf8(c.english));
    }
    try {
        // The three texts go to a single arg() call, which replaces all markers in one pass. With
        // chained calls, a table name that contained "%2" would itself be taken for a marker.
        db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(db::quoteIdent(tableName), names.join(','), marks.join(',')),
                   values);
        return true;
    } catch (const DbError &e) {
        // The whole row is one INSERT statement, so a failure on any column, such as one the table
        // doesn't have, means that no part of the row is stored.
        ui::msgBox(QStringLiteral("Problem: ") + e.description());
        return false;
    }
}

} // namespace

// The one place where a Vocabulary value is matched to its list. The returned list is a new copy
// of the entries, but their name and english pointers still refer to string literals, which last
// as long as the program, so the copy may be kept.
QList<VocabularyColumn> vocabularyColumns(Vocabulary v)
{
    if (v == Vocabulary::Words)
        return QList<VocabularyColumn>(std::begin(kWordColumns), std::end(kWordColumns));
    // Reached for every value other than Words. A third vocabulary added to the enum would
    // silently get the phrase columns until it has a branch of its own here.
    return QList<VocabularyColumn>(std::begin(kPhraseColumns), std::end(kPhraseColumns));
}

// Maps each entry to a text field in list order and touches no database. For Words the fields
// begin with Language, 10 wide, then l_Account, 15 wide. Widths leave little room in places: l_FRI
// is 3 wide and "FRI" fills it, so a longer English text needs a wider column too.
db::TableDef vocabularyTableDef(Vocabulary v, const QString &tableName)
{
    db::TableDef t;
    t.name = tableName;
    for (const VocabularyColumn &c : vocabularyColumns(v))
        t.fields.append(db::text(QString::fromLatin1(c.name), c.width));
    return t;
}

// The table name is the caller's choice, since tables with this definition exist under more than
// one name.
bool CreateWordsTable(db::Database &db, const QString &tableName)
{
    return createVocabulary(Vocabulary::Words, db, tableName);
}

bool CreatePhrasesTable(db::Database &db, const QString &tableName)
{
    return createVocabulary(Vocabulary::Phrases, db, tableName);
}

// The table must have been made from the word list: the INSERT names every column of that list, so
// a phrases table would be refused for lacking most of them.
bool FillEnglishWords(db::Database &db, const QString &tableName)
{
    return fillEnglish(Vocabulary::Words, db, tableName);
}

// Needs a table made by CreatePhrasesTable. l_Summary occurs in both lists, as 12 wide for words
// and 20 wide for phrases, so a shared column name doesn't show which kind a table is.
bool FillEnglishPhrases(db::Database &db, const QString &tableName)
{
    return fillEnglish(Vocabulary::Phrases, db, tableName);
}

} // namespace zt::lang
