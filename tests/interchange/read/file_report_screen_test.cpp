// The file report screen: choosing a file (plain or in a zip), the refusals,
// the header and the certification counts, and OK printing the report.
#include "interchange/interchange_builder.h"
#include "interchange/read/import_tables.h"
#include "interchange/read/ui/file_report_screen.h"
#include "reports/engine/engine_fixture.h"
#include "schema/system_db.h"
#include "support/modal_script.h"
#include "support/real_dialogs.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

// QString in failure messages as text.
namespace zt {
namespace {

using K = InterchangeKind;
using test::InterchangeBuilder;

class FileReportScreenTest : public test::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        m_oldHome = qgetenv("ZENTALLY_HOME");
        qputenv("ZENTALLY_HOME", folder.path().toUtf8());
        ASSERT_TRUE(CreateZTFamilyTable(*club));
        ASSERT_TRUE(CreateZTAthleteTable(*club));
        ASSERT_TRUE(CreateZTTransactionTable(*club));
        db::Database sys = db::Database::create(folder.file(SystemDatabaseFileName), db::OpenMode::Shared);
        ASSERT_TRUE(CreateSysCountryTable(sys) && CreateSysStateTable(sys) && CreateSysLSCTable(sys));
    }
    void TearDown() override
    {
        CloseImportTables();
        qputenv("ZENTALLY_HOME", m_oldHome);
        EXPECT_EQ(modals.pending(), 0);
        EngineFixture::TearDown();
    }

    // A results file that passes the certification.
    static InterchangeBuilder sd3() { return InterchangeBuilder::certifiableSdif(); }

    static QString label(QWidget &w, const QString &name)
    {
        auto *l = w.findChild<QLabel *>(name);
        return l ? l->text() : QStringLiteral("<missing %1>").arg(name);
    }

    // The texts of the message boxes shown (the file pickers left out).
    QStringList messages() const
    {
        QStringList t;
        for (const ui::ShownPrompt &p : prompts.shown())
            if (p.kind == ui::ShownPrompt::Kind::Message)
                t << p.text;
        return t;
    }

    static void press(QWidget &w, const char *name) { w.findChild<QPushButton *>(name)->click(); }

    // Shows the screen; `inside` acts on it once the file is taken. `header`
    // answers the header dialog when one is shown.
    int run(const std::function<void(FileReportScreen &)> &inside, const char *header = nullptr)
    {
        FileReportScreen screen;
        modals.then([&](QDialog &) {
            screen.activate();
            if (screen.isVisible() && inside)
                inside(screen);
        });
        if (header)
            modals.then([header](QDialog &d) { d.findChild<QPushButton *>(header)->click(); });
        return ui::runModal(screen);
    }

    test::ModalScript modals;
    QByteArray m_oldHome;
};

TEST_F(FileReportScreenTest, ReportsACertifiedSdifFile)
{
    const QString path = folder.file("spring.sd3");
    sd3().write(path);
    prompts.choose(path);
    run(
        [&](FileReportScreen &screen) {
            EXPECT_EQ(label(screen, "lblChecked_2"), "2");
            EXPECT_EQ(label(screen, "lblChecked_3"), "1");
            EXPECT_EQ(label(screen, "lblDxfile"), path);
            EXPECT_EQ(label(screen, "lblSDIF_1"), "DATA Reported");
            press(screen, "cmdImp_0");
            EXPECT_EQ(label(screen, "lblImported_2"), "2");
            EXPECT_EQ(screen.findChild<QStatusBar *>()->currentMessage(), " Report Build Successful ");
            press(screen, "cmdImp_1");
        },
        "cmdOk");
    ASSERT_EQ(shownReports.size(), 2); // the swims and the relay
    EXPECT_TRUE(allTexts(shownReports[0]).join('\n').contains("Smith, John A"));
    EXPECT_EQ(modals.opened(), (QStringList{"frmImpDX", "frmDXDisplay"}));
    EXPECT_FALSE(importTables().hasLscs()); // Cancel closed the look-ups
}

// With the program's real windows: a file that fails its certification
// shows its header and then its refusal, each the active window over the
// screen and closed by its click; the screen then closes.
TEST_F(FileReportScreenTest, ACertificationRefusalIsOnTopAndTakesItsClick)
{
    QStringList l = sd3().lines();
    l.insert(l.size() - 1, QStringLiteral("XX not a record of this kind of file").leftJustified(160));
    InterchangeBuilder bad(K::Sd3);
    for (const QString &line : l)
        bad.raw(line);
    const QString path = folder.file("broken.sd3");
    bad.write(path);

    ui::ScopedModalDriver realWindows({});
    test::RealBoxes boxes;
    boxes.choose(path);
    test::RealDialogs dialogs;
    dialogs.dialog("frmDXDisplay", [](QWidget &d) { test::RealDialogs::click(d, "cmdOk"); })
        .message("did not pass the initial SDIF certification check", "OK");
    test::RealDialogs::runFromEventLoop([] { ShowFileReportScreen(nullptr); });
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(test::RealDialogs::visibleWindows().isEmpty())
        << test::RealDialogs::visibleWindows().join(", ").toStdString();
}

TEST_F(FileReportScreenTest, RefusalsCloseTheScreen)
{
    // No file chosen.
    prompts.cancel().press(ui::Button::Ok);
    EXPECT_EQ(run({}), QDialog::Rejected);
    EXPECT_EQ(messages(), QStringList{"No valid import file selected."});

    // A backup archive of another program.
    prompts.choose(folder.file("swhdbk0315.ZIP")).press(ui::Button::Ok).press(ui::Button::Ok);
    EXPECT_EQ(run({}), QDialog::Rejected);
    EXPECT_TRUE(messages()[1].startsWith("The file you selected is a Ombrel HEATDESK for Windows (WIN-HD) Backup"));
    EXPECT_EQ(messages()[2], "No valid import file selected.");

    // Cancel in the header dialog: closed without a message.
    const QString path = folder.file("spring.sd3");
    sd3().write(path);
    prompts.choose(path);
    EXPECT_EQ(run({}, "cmdCancel"), QDialog::Rejected);
    EXPECT_EQ(messages().size(), 3);
    EXPECT_TRUE(shownReports.isEmpty());
}

// Answers the picker that opens in the unpacked zip's folder with `member`;
// every other box goes to the script.
class MemberPicker final : public ui::Prompter
{
public:
    MemberPicker(ui::ScriptedPrompter &script, QString member) : m_script(script), m_member(std::move(member)) { }
    ui::Button message(const ui::MessageRequest &r) override { return m_script.message(r); }
    std::optional<QString> input(const ui::InputRequest &r) override { return m_script.input(r); }
    std::optional<QString> folder(const ui::FolderRequest &r) override { return m_script.folder(r); }
    std::optional<QString> file(const ui::FileRequest &r) override
    {
        return r.start.contains("ZentallyTemp") ? r.start + '/' + m_member : m_script.file(r);
    }

private:
    ui::ScriptedPrompter &m_script;
    QString m_member;
};

// The SD3 rule of the certification reads the name of the file taken out
// of a zip, not the zip's: an SDIF file of two swims without D3 lines is
// refused.
TEST_F(FileReportScreenTest, AnSd3TakenFromAZipNeedsItsD3Lines)
{
    InterchangeBuilder noD3(K::Sd3);
    const QStringList lines = sd3().lines();
    for (const QString &l : lines)
        if (!l.startsWith("D3"))
            noD3.raw(l);
    const QString zip = folder.file("meet.zip");
    ASSERT_TRUE(test::writeZip(zip, {{"meet.sd3", noD3.bytes()}}));
    MemberPicker picker(prompts, "meet.sd3");
    ui::ScopedPrompter useIt(picker);
    prompts.choose(zip).press(ui::Button::Ok).press(ui::Button::Ok); // where the files went; the refusal
    EXPECT_EQ(run({}, "cmdOk"), QDialog::Rejected);
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages()[1], "Invalid SD3 file.  Missing required D3 records for Athletes.");
}

TEST_F(FileReportScreenTest, ShowsAnOb3HeaderAndPrintsIt)
{
    InterchangeBuilder b(K::Ob3);
    b.ob3A1(1)
        .line("C1", {{3, "PC"}, {5, "RSC"}, {9, "Riverside Swim Club"}})
        .line("D1", {{3, "M"}, {4, "00042"}, {9, "Smith"}, {29, "John"}, {89, "07042010"}, {97, " 13"}})
        .line("E1",
              {{3, "M00042Smith"},
               {15, "M"},
               {16, "   100"},
               {22, "A"},
               {23, " 13 14"},
               {33, " 12.50"},
               {39, " 12A"},
               {52, "   65.32"},
               {60, "Y"}});
    const QString path = folder.file("winter.ob3");
    b.write(path);
    prompts.choose(path);
    run([&](FileReportScreen &screen) {
        EXPECT_EQ(label(screen, "lblInfo_3"), "File meet name : (Not Applicable)");
        EXPECT_EQ(label(screen, "lblDxfile"), "File selected : winter.ob3");
        EXPECT_EQ(screen.findChild<QStatusBar *>()->currentMessage(), " Import File Checked - Click OK to Print");
        if (qEnvironmentVariableIsSet("ZT_SCREENSHOT_WAIT"))
            QTest::qWait(qEnvironmentVariableIntValue("ZT_SCREENSHOT_WAIT"));
        press(screen, "cmdImp_0");
        EXPECT_EQ(screen.findChild<QStatusBar *>()->currentMessage(), " Report Successful ");
        EXPECT_EQ(label(screen, "lblImported_2"), "2"); // the athlete and the event
        if (qEnvironmentVariableIsSet("ZT_SCREENSHOT_WAIT"))
            QTest::qWait(qEnvironmentVariableIntValue("ZT_SCREENSHOT_WAIT"));
        press(screen, "cmdImp_1");
    });
    ASSERT_EQ(shownReports.size(), 1); // no relays
}

} // namespace
} // namespace zt
