/*
 * Drives the header dialog, the import progress screen and the header text composers with no user
 * present. The dialog tests queue a button click or a reject before they call exec, so the
 * dialog's own event loop ends the modal call. The progress test passes built lines to SDIFCheck
 * through runPass and then reads the screen's child widgets by object name. The last test compares
 * the text composed from the first lines of three kinds of file.
 */
#include "interchange/interchange_builder.h"
#include "interchange/read/record_loaders.h"
#include "interchange/read/ui/file_header_dialog.h"
#include "interchange/read/ui/import_progress_screen.h"
#include "platform/text/date_form.h"
#include "reader_fixture.h"
#include "support/screen_shot.h"
#include "support/test_support.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace zt {
namespace {

// A missing label gives a text with its name instead of a null pointer, so the comparison fails
// and says which widget was absent.
QString label(QWidget &w, const QString &name)
{
    auto *l = w.findChild<QLabel *>(name);
    return l ? l->text() : QStringLiteral("<missing %1>").arg(name);
}

TEST(FileHeaderDialog, ShowsTheHeaderAndReportsTheButton)
{
    struct Case
    {
        const char *type;
        const char *title;
        const char *maker;
    };
    // An unknown type such as .XYZ gets the same texts as .DX2. Only .SD3 has a maker line without
    // the word customer.
    const Case cases[] = {
        {".OB3", "OMBREL Data Interchange File Information", "by OMBREL customer : Riverside"},
        {".TDX", "OMBREL Data Interchange File Information", "by OMBREL customer : Riverside"},
        {".SD3", "SDIF Information", "by : Riverside"},
        {".DX2", "DEXLINE II File Information", "by OMBREL customer : Riverside"},
        {".XYZ", "DEXLINE II File Information", "by OMBREL customer : Riverside"},
    };
    for (const Case &c : cases) {
        FileHeaderDialog dlg;
        // Before exec the label still holds its first caption. The file name assigned below shows
        // up only after the dialog has run.
        EXPECT_EQ(label(dlg, "lblDX_0"), "Loading File :");
        dlg.FileType = c.type;
        dlg.DXFileName = "/data/meet.dx2";
        dlg.DXPurpose = "Meet Entries";
        dlg.Maker = "Riverside";
        dlg.CreateDate = QDate(2024, 3, 15);
        dlg.MeetName = "(Not Applicable)";
        // exec blocks, so the click has to be queued first. The zero timer fires once the dialog's
        // event loop is running, and passing dlg as context drops the call if the dialog is gone.
        QTimer::singleShot(0, &dlg, [&] {
            // The picture is taken inside the callback because the dialog is on screen only while
            // exec runs, and one type is enough.
            if (c.type == QLatin1String(".DX2"))
                test::ShootScreen(dlg, QStringLiteral("file-header"));
            dlg.findChild<QPushButton *>("cmdOk")->click();
        });
        EXPECT_EQ(dlg.exec(), QDialog::Accepted);
        EXPECT_TRUE(dlg.DXFileok);
        EXPECT_EQ(label(dlg, "pnlTop"), c.title) << c.type;
        EXPECT_EQ(label(dlg, "lblDX_0"), "File selected : /data/meet.dx2");
        EXPECT_EQ(label(dlg, "lblDX_1"), "File purpose : Meet Entries");
        EXPECT_EQ(label(dlg, "lblDX_2"), c.maker) << c.type;
        EXPECT_EQ(label(dlg, "lblDX_3"), test::underLocale("File created on 3/15/2024", "File created on 15 Mar 2024"));
        EXPECT_EQ(label(dlg, "lblDX_4"), "File meet name : (Not Applicable)");
    }
    FileHeaderDialog dlg;
    // No minimise or maximise button: a window that names none of the
    // frame's buttons is given them all by the window manager, so it names
    // its close box.
    EXPECT_FALSE(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    QTimer::singleShot(0, &dlg, [&] { dlg.findChild<QPushButton *>("cmdCancel")->click(); });
    dlg.exec();
    EXPECT_FALSE(dlg.DXFileok);
    // Set to true by hand, so that the false below shows that reject clears the flag and is not a
    // leftover of the Cancel run.
    dlg.DXFileok = true;
    QTimer::singleShot(0, &dlg, [&] { dlg.reject(); }); // Esc or the close box
    dlg.exec();
    EXPECT_FALSE(dlg.DXFileok);
}

class ProgressScreenTest : public test::InterchangeTest
{ };

TEST_F(ProgressScreenTest, CertificationWritesTheScreenAndCancelStopsIt)
{
    test::InterchangeBuilder b(InterchangeKind::Sd3);
    b.a0().line("B1", {{3, "1"}, {12, "Spring Open"}, {122, "03152024"}}).line("C1", {{14, "RSC"}, {18, "Club"}});
    for (int i = 0; i < 3; ++i)
        b.line("D0", {{3, "1"}, {12, "Smith, John"}});
    // The counts are right-aligned in their columns. The 3 equals the number of D0 lines written
    // by the loop and comes back in lblChecked_2.
    b.line("Z0", {{44, "  1"}, {50, "   1"}, {58, "     3"}});
    ImportProgressScreen screen;
    screen.setForReports(true);
    ctx.onMeetLoaded = [&](const QString &name, const QDate &start) { screen.showMeet(name, start); };
    const QStringList lines = b.lines();
    LoadA0Rec(ctx, lines[0]);
    // Both passes run over the same lines with the same arguments, so the queued click on Cancel
    // is the only thing that can make the second result differ.
    const auto certify = [&] {
        return screen.runPass([&](const Progress &p) { return SDIFCheck(ctx, lines, true, {}, &screen, p); });
    };
    ASSERT_TRUE(certify()) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(label(screen, "lblChecked_0"), "1");
    EXPECT_EQ(label(screen, "lblChecked_2"), "3");
    EXPECT_EQ(label(screen, "lblInfo_1"), "Meet Results");
    EXPECT_EQ(label(screen, "lblInfo_2"), "Spring Open");
    EXPECT_EQ(label(screen, "lblInfo_3"), test::underLocale("3/15/2024", "15 Mar 2024"));
    // The label is compared only when the A0 line gave a valid creation date. It must then end
    // with that date in short form.
    if (ctx.a0.CreationDate.isValid()) {
        EXPECT_TRUE(label(screen, "lblInfo_0").endsWith(" on " + FormatShortDate(ctx.a0.CreationDate)))
            << label(screen, "lblInfo_0").toStdString();
    }
    EXPECT_EQ(label(screen, "lblSDIF_1"), "DATA Reported");
    EXPECT_EQ(screen.findChild<QStatusBar *>("StatusBarImport")->currentMessage(),
              " Import File Checked - Click OK to Format Report ");
    // isVisibleTo asks whether the bar itself is hidden. isVisible would also be false just
    // because the screen is not shown.
    EXPECT_FALSE(screen.findChild<QProgressBar *>("SSPProgress")->isVisibleTo(&screen));

    // A click on Cancel while the pass runs stops it after that line.
    QMetaObject::invokeMethod(screen.findChild<QPushButton *>("cmdImp_1"), "click", Qt::QueuedConnection);
    // The click is only posted at this point. It is delivered when events are handled during the
    // pass, so a pass that never handled them would return true here.
    EXPECT_FALSE(certify());
    EXPECT_EQ(boxes.texts.last(), "Checking canceled by user.");
}

} // namespace
} // namespace zt

#include "interchange/read/header_display.h"

namespace zt {
namespace {

TEST(HeaderDisplay, ComposedFromTheFirstTwoLines)
{
    test::InterchangeBuilder dx2(InterchangeKind::Dx2);
    dx2.line("A0", {{14, "Meet Entries for clubs"}, {74, "Pat Director"}, {106, "03152024"}, {150, "HD"}})
        .line("B1", {{12, "Spring Open"}, {122, "03152024"}, {130, "03172024"}});
    // The date argument is 1 January 2024, but 15 March from column 106 of the A0 line is
    // expected: the date in the file wins.
    HeaderDisplay h = DxHeaderDisplay(dx2.lines(), ".DX2", "/data/entries.zip", QDate(2024, 1, 1));
    EXPECT_EQ(h.maker, "Pat Director from HD");
    EXPECT_EQ(h.purpose, "Meet Entries for clubs");
    EXPECT_EQ(h.createDate, QDate(2024, 3, 15));
    EXPECT_EQ(h.meetName,
              test::underLocale("Spring Open 3/15/2024 to 3/17/2024", "Spring Open 15 Mar 2024 to 17 Mar 2024"));

    test::InterchangeBuilder sd3(InterchangeKind::Sd3);
    // With no text at column 14 and no B1 line, the purpose and the meet name take their default
    // texts. The maker is put together from columns 74, 44 and 64, in that order.
    sd3.line("A0", {{44, "Lanemark Scoring"}, {64, "3.0"}, {74, "Pat"}}).line("C1");
    h = DxHeaderDisplay(sd3.lines(), ".SD3", "meet.sd3");
    EXPECT_EQ(h.maker, "Pat Lanemark Scoring 3.0");
    EXPECT_EQ(h.purpose, "Meet Entries");
    EXPECT_EQ(h.meetName, "(Not Applicable)");
    // A file without line breaks reads as one long line, so a list of one line gives the warning
    // in place of the meet name.
    h = DxHeaderDisplay({sd3.lines()[0]}, ".SD3", "meet.sd3");
    EXPECT_EQ(h.meetName, "File cannot be imported; carriage returns are missing");

    test::InterchangeBuilder ob3(InterchangeKind::Ob3);
    ob3.ob3A1().line("C1");
    const QStringList info = Ob3HeaderLines(ob3.lines(), "roster.ob3");
    // value returns an empty string for an index past the end, so a list that is too short fails
    // the comparison and does not crash.
    EXPECT_EQ(info.value(0), "File purpose : Rosters Only");
    EXPECT_EQ(info.value(1), "by Ombrel customer : Riverside Swim Club from SQUADRIX 7.0");
    EXPECT_EQ(info.value(3), "File meet name : (Not Applicable)");
}

} // namespace
} // namespace zt
