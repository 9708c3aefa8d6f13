/*
 * Builds in memory the content of a DOS data folder for tests to write out or change; nothing here
 * touches the disk. Rows are kept by table name and map column names to text, much as the DOS
 * files hold numbers, dates and flags; a column may be left out. The tables refer to each other
 * through code_no, swim_no, acct_no, cktran_no, ck_cat and ck_sub, so a changed key has to be
 * changed in each table that uses it. Among the sound rows stand duplicates, blanks and references
 * that lead nowhere.
 */
#pragma once
// A small DOS club with rows in all eighteen tables and both settings files.
#include "fixtures/dos/dos_fixture.h"

namespace zt::test::dos {

// Defined in a header, so it must be inline to be included by several test sources. Each call
// builds a new DosData, so a test may alter its copy freely.
inline DosData sampleDosData()
{
    DosData d;
    // Account 101 has most of its columns filled and 102 just a few. The third row makes 101
    // ambiguous, and the swimmers and transactions below refer to that very number.
    d.rows["FAMILY"] = {
        {{"code_no", "101"},
         {"start_date", "19950901"},
         {"last_name", "Smith"},
         {"first_name", "John & Mary"},
         {"Address", "1 Pool Lane"},
         {"Addr1", "Apt 2"},
         {"County", "Kent"},
         {"City", "Springfield"},
         {"State", "IL"},
         {"ZIP", "62701"},
         {"harea", "217"},
         {"hom_phon", "555-0101"},
         {"barea", "217"},
         {"off_phon", "555-0199"},
         {"off_ext", "42"},
         {"e_mail", "smith@example.org"},
         {"pool", "M"},
         {"act", "Y"},
         {"ef_escrow", "25.00"},
         {"inv_date", "20020131"},
         {"ref_no", "R1"},
         {"prev_d", "10.00"},
         {"cur_d", "2500.10"},
         {"cur_e", "-5.25"}},
        {{"code_no", "102"}, {"last_name", "Jones"}, {"first_name", "Pat"}, {"act", "N"}},
        {{"code_no", "101"}, {"last_name", "Smythe"}, {"first_name", "Al"}}, // a repeated account number
    };
    // Swimmers 1 and 2 belong to account 101; swimmer 3 names account 999, which no FAMILY row
    // has. Group 5 and the pay code SIB exist below, but group 9 does not. Reg starts with the
    // birth date as month, day and year: 20100615 gives 061510.
    d.rows["SWIMMER"] = {
        {{"code_no", "101"}, {"swim_no", "1"},   {"last_name", "Smith"},   {"first_name", "Amy"},
         {"Initial", "B"},   {"Sex", "F"},       {"Birth", "20100615"},    {"group_no", "5"},
         {"active", "Y"},    {"pool", "M"},      {"paycod1", "SIB"},       {"Reg", "061510AMYSMITH"},
         {"Regtype", "S"},   {"cit_zen", "D"},   {"fina_yes", "T"},        {"reg_stat", "R"},
         {"dis_abil", "AD"}, {"eth_city", "rq"}, {"Reg_Date", "20240101"}, {"schl_name", "Lincoln"}},
        {{"code_no", "101"},
         {"swim_no", "2"},
         {"last_name", "Smith"},
         {"first_name", "Ben"},
         {"group_no", "9"},
         {"active", "N"},
         {"Regtype", "u"}},
        {{"code_no", "999"}, {"swim_no", "3"}, {"last_name", "Orphan"}, {"first_name", "Olly"}},
    };
    // Swimmer 1 has two rows, the first with blanks around its text. The last row does find its
    // swimmer, but that swimmer has no account.
    d.rows["SCOMMENT"] = {
        {{"swim_no", "1"}, {"comment1", " Asthma "}, {"comment2", "inhaler"}},
        {{"swim_no", "1"}, {"comment1", "second comment"}},
        {{"swim_no", "3"}, {"comment1", "orphan comment"}},
    };
    // The rows cover a charge with tax, a credit without dates, and two whose letter in column a
    // is not accepted.
    d.rows["TRANS"] = {
        {{"code_no", "101"},
         {"a", "D"},
         {"post_dat", "20240105"},
         {"entrydate", "20240106"},
         {"Descript", "Dues"},
         {"taxch", "0.80"},
         {"charges", "10.00"}},
        {{"code_no", "101"}, {"a", "E"}, {"Descript", "Payment"}, {"credits", "2500.10"}},
        {{"code_no", "101"}, {"a", "d"}, {"Descript", "lower case: skipped"}, {"charges", "1"}},
        {{"code_no", "102"}, {"a", "X"}, {"Descript", "no category: skipped"}, {"charges", "1"}},
    };
    d.rows["TRAN87ON"] = {
        {{"code_no", "101"}, {"a", "S"}, {"post_dat", "20230105"}, {"Descript", "Old swim"}, {"charges", "40"}},
    };
    // Column a is empty here, unlike in the two transaction tables above.
    d.rows["TRANEDIT"] = {
        {{"code_no", "101"},
         {"a", ""},
         {"editdate", "20240110"},
         {"Descript", "Edited"},
         {"charges", "12"},
         {"taxch", "1"},
         {"prnted", "Y"},
         {"oldnew", "OLD"}},
    };
    // One name is nothing but blanks and " gold " has blanks on both sides, so trimming matters.
    // The numbers are neither sorted nor without gaps, and one rate is negative.
    d.rows["GROUP"] = {
        {{"grname", "Seniors"}, {"GrNum", "5"}, {"one_std", "50"}, {"two_std", "40"}, {"three_std", "-1"}},
        {{"grname", "Masters"}, {"GrNum", "105"}, {"one_std", "30"}},
        {{"grname", "  "}, {"GrNum", "7"}},
        {{"grname", " gold "}, {"GrNum", "3"}, {"one_std", "7"}},
    };
    d.rows["PAYRATE"] = {{{"Level", "SIB"}, {"one", "10"}, {"two", "5"}}};
    // Number 1 occurs twice with different costs, 12.5 and 99, so which row wins can be seen in
    // the result.
    d.rows["CHARCODE"] = {{{"descnum", "1"}, {"desctitl", "Cap"}, {"desccost", "12.5"}},
                          {{"descnum", "1"}, {"desctitl", "Second cap"}, {"desccost", "99"}},
                          {{"descnum", "0"}, {"desctitl", "No number"}}};
    // The first two names are equal once trimmed and compared without case. The last two are equal
    // only if that comparison also covers letters beyond ASCII, here U+00DC and U+00FC.
    d.rows["DESLIST"] = {{{"DescName", "Meet fees"}},
                         {{"DescName", " MEET FEES "}},
                         {{"DescName", "Suit"}},
                         {{"DescName", "\u00dcber x"}},
                         {{"DescName", "\u00fcBER X"}}};
    // Account 2 is missing, so an account's position in the list is not its number. Checking
    // stands at 900, its opening 1000 less the transfer of 100, which is also the ck_bal of
    // transaction 10.
    d.rows["CKACCT"] = {
        {{"acct_no", "1"},
         {"acct_name", "Checking"},
         {"acct_type", "B"},
         {"bkbeg_dat", "20240101"},
         {"bkbeg_bal", "1000"},
         {"cur_bal", "900"},
         {"in_clude", "Y"}},
        {{"acct_no", "3"}, {"acct_name", "Savings"}, {"acct_type", "B"}, {"cur_bal", "100"}, {"in_clude", "N"}},
    };
    d.rows["CKTRAN"] = {
        // A transfer of 100 from checking (transaction 10) to savings (transaction 2500).
        {{"acct_no", "1"},
         {"cktran_no", "10"},
         {"ck_date", "20240201"},
         {"ck_num", "101"},
         {"ck_desc", "To savings"},
         {"ck_charge", "100"},
         {"ck_stat", "C"},
         {"ck_bal", "900"}},
        {{"acct_no", "3"},
         {"cktran_no", "2500"},
         {"ck_date", "20240201"},
         {"ck_desc", "From checking"},
         {"ck_credit", "100"},
         {"ck_bal", "100"}},
        {{"acct_no", "1"}, {"cktran_no", "11"}, {"ck_desc", "Pool rent"}, {"ck_charge", "50"}},
    };
    // Each row belongs to the CKTRAN row with the same acct_no and cktran_no. A negative ck_cat is
    // a transfer and gives the other account's number: -3 in account 1 points to savings, -1 in
    // account 3 back to checking, and the trans_link values 2500 and 10 cross over in the same
    // way. The last row links to transaction 4000, which does not exist.
    d.rows["CKCAT"] = {
        {{"acct_no", "1"},
         {"cktran_no", "10"},
         {"cat_no", "1"},
         {"ck_cat", "-3"},
         {"cat_amt", "100"},
         {"trans_link", "2500"}},
        {{"acct_no", "3"},
         {"cktran_no", "2500"},
         {"cat_no", "1"},
         {"ck_cat", "-1"},
         {"cat_amt", "100"},
         {"trans_fer", "T"},
         {"trans_link", "10"}},
        {{"acct_no", "1"},
         {"cktran_no", "11"},
         {"cat_no", "1"},
         {"ck_cat", "20"},
         {"ck_sub", "7"},
         {"cat_amt", "50"},
         {"trans_link", "4000"}},
    };
    // The categories sit in numbered columns of one row instead of rows of their own. The second
    // is a transfer to account 3 without an amount.
    d.rows["CKMEM"] = {{{"acct_no", "1"},
                        {"ck_desc", "Rent"},
                        {"ck_charge", "50"},
                        {"ck_cat1", "20"},
                        {"ck_sub1", "7"},
                        {"ck_amt1", "50"},
                        {"ck_cat2", "-3"}}};
    // Category 20 is the one that CKCAT, CKMEM and CKPAY use. The rows are not in number order,
    // and category 0 has nothing but a description.
    d.rows["CKSCATS"] = {
        {{"ck_cat", "20"},
         {"cat_desc", "Pool Rent"},
         {"crept_desc", "Pool rental"},
         {"inc_exp", "X"},
         {"in_clude", "T"},
         {"mo_1", "1250"},
         {"mo_2", "-3"}},
        {{"ck_cat", "0"}, {"cat_desc", "Zero"}},
        {{"ck_cat", "10"}, {"cat_desc", "Dues In"}, {"inc_exp", "I"}, {"in_clude", "F"}},
    };
    d.rows["CKSUBS"] = {{{"ck_sub", "7"}, {"sub_desc", "Winter"}, {"in_clude", "T"}}};
    d.rows["CKEMP"] = {{{"emp_name", "Coach Carter"}, {"soc_sec", "123-45-6789"}, {"in_clude", "T"}}};
    // Category 99 has no CKSCATS row, and that line gives neither a sub-category nor a percentage.
    d.rows["CKPAY"] = {{{"ck_cat", "20"}, {"ck_sub", "7"}, {"cs_pcent", "7.65"}}, {{"ck_cat", "99"}}};
    // MEMMES2 is missing between 1 and 3, and MEMMES1 ends in blanks. MEMD1 and MEMD2 hold the
    // same text while MEMD3 is present but empty, so numbered entries can be absent, repeated or
    // blank.
    d.swimteam = {
        {"MEMUSA", 'L', "T"},
        {"MEMUSS", 'L', "T"},
        {"MEMEXABR", 'C', "SHRKS"},
        {"MEMTMNAME", 'C', "Springfield Sharks"},
        {"MEMASSOC", 'C', "IL"},
        {"MEMSTATE", 'C', "IL"},
        {"MEMCITY", 'C', "Springfield"},
        {"MEMADDR1", 'C', "PO Box 1"},
        {"MEMADDR2", 'C', "Springfield IL 62701"},
        {"MEMADDR3", 'C', "Attn Treasurer"},
        {"MEMPHONE", 'C', "217-555-0000"},
        {"MEMSHOWNUM", 'L', "T"},
        {"MEMMES1", 'C', "Thank you   "},
        {"MEMMES3", 'C', "Pay by the 10th"},
        {"MEMD1", 'C', "Dues"},
        {"MEMD2", 'C', "Dues"},
        {"MEMD3", 'C', ""},
        {"MEMDUON", 'L', "F"},
        {"MEME1", 'C', "Entry Fees"},
        {"MEMEFON", 'L', "T"},
        {"MEMTXNM1", 'C', "Swim Wear"},
    };
    // The digit at the end ties most entries together. X and x differ only in case, and X has no
    // POOLN2 to go with it.
    d.poolmem = {
        {"POOLC1", 'C', "M"},           {"POOLN1", 'C', "Main Pool"}, {"POOLR1", 'C', "Sharks"},
        {"POOLPAY1", 'C', "Sharks SC"}, {"POOLPY11", 'C', "City"},    {"POOLC2", 'C', "X"},
        {"POOLC3", 'C', "x"},           {"POOLN3", 'C', "Lower x"},   {"POOLTWO", 'C', "T"},
        {"POOLCK2", 'C', "DE"},
    };
    return d;
}

} // namespace zt::test::dos
