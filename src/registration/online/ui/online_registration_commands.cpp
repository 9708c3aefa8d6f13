#include "registration/online/ui/online_registration_commands.h"

#include "platform/ui/modal.h"
#include "registration/online/ui/online_registration_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"

#include <QFile>

namespace zt {

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The sample product and registrants the window check shows in the
// registrant view, without the network.
class SampleDownloads final : public online::RegistrationDownloads
{
public:
    online::StepOutcome products(const online::LogIn &, const QString &productsFile) override
    {
        return {writeFile(productsFile,
                          "<EventList><Event id=\"12\"><EventName>Fall Season</EventName></Event>"
                          "</EventList>\r\n"),
                false,
                {}};
    }
    online::StepOutcome registrations(const online::LogIn &, const QString &, const QString &, const QString &,
                                      const QString &registrationsFile) override
    {
        QByteArray document = "<RegistrationInformationList>";
        const char *const kids[][5] = {{"Fitzgerald-Hernandez", "Samantha", "Grace", "F", "2012-04-03"},
                                       {"Okafor", "Chidi", "", "M", "2013-11-21"},
                                       {"Lindqvist", "Astrid", "Maria", "F", "2010-02-14"}};
        for (const auto &k : kids)
            document += QStringLiteral("<R><LASTNAME>%1</LASTNAME><FIRSTNAME>%2</FIRSTNAME><MIDDLE>%3</MIDDLE>"
                                       "<SEX>%4</SEX><BIRTH>%5</BIRTH><DAYP1>503-555-0100</DAYP1>"
                                       "<FACILITY>NP</FACILITY><CONFIRMEDON>2024-08-20</CONFIRMEDON></R>")
                            .arg(QString::fromLatin1(k[0]), QString::fromLatin1(k[1]), QString::fromLatin1(k[2]),
                                 QString::fromLatin1(k[3]), QString::fromLatin1(k[4]))
                            .toUtf8();
        document += "</RegistrationInformationList>\r\n";
        return {writeFile(registrationsFile, document), false, {}};
    }
};

std::unique_ptr<online::RegistrationDownloads> serviceDownloads()
{
    return std::make_unique<online::ServiceDownloads>(online::LoadServiceSettings());
}

} // namespace

void RegisterOnlineRegistrationCommands()
{
    // The same window from the menu bar and from File > Import; the menu bar's
    // is open to report-only users (they may download and print, the import
    // refuses them itself), File > Import refuses them by its access rule.
    const auto openWindow = [](const CommandContext &c) {
        online::frmOnlineRegistrationActive form(serviceDownloads(), c.owner());
        ui::runModal(form);
    };
    commandRegistry().setHandler(CommandId::TeamRegistrationOnline, openWindow);
    commandRegistry().setHandler(CommandId::ImportTeamRegistration, openWindow);
    // Esc means nothing in this window and Enter downloads (or nothing).
    registerWindow(
        {QStringLiteral("frmOnlineRegistrationActive"),
         [](frmMDI &frame) -> QWidget * { return new online::frmOnlineRegistrationActive(serviceDownloads(), &frame); },
         {},
         false,
         // Enter in the log-in view starts the download.
         QStringLiteral("cmdDownload_1")});
    registerWindow({.key = QStringLiteral("frmOnlineRegistrationActive.registrants"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        return openedIfLoaded(
                            new online::frmOnlineRegistrationActive(std::make_unique<SampleDownloads>(), &frame),
                            &online::frmOnlineRegistrationActive::ShowSampleRegistrants);
                    },
                    .escCloses = false,
                    .list = QStringLiteral("TDBGridReg")});
}

} // namespace zt
