/*
 * Runs a download step over the registration service: the settings are checked first, and only
 * when they show no problem is a client made for that one step. The transport and the progress
 * callback are kept between steps and shared by them.
 */
#include "registration/online/registration_downloads.h"

#include "registration/online/soap_message.h"

namespace zt::online {

ServiceDownloads::ServiceDownloads(ServiceSettings settings, std::unique_ptr<SoapTransport> transport)
    : m_settings(std::move(settings)), m_transport(std::move(transport))
{
    // Built once, from the settings as they stand here.
    if (!m_transport)
        m_transport = std::make_unique<CurlSoapTransport>(m_settings.transportOptions());
}

ServiceDownloads::~ServiceDownloads() = default;

void ServiceDownloads::setService(const ServiceSettings &settings)
{
    // Just these two change. The transport keeps the options it was built with, while each step
    // asks for the endpoint anew.
    m_settings.baseAddress = settings.baseAddress;
    m_settings.namespaceUri = settings.namespaceUri;
}

StepOutcome ServiceDownloads::refused() const
{
    return {false, false, ServiceSettingsProblem(m_settings)};
}

StepOutcome ServiceDownloads::products(const LogIn &logIn, const QString &productsFile)
{
    if (!ServiceSettingsProblem(m_settings).isEmpty())
        return refused();
    SoapClient client(*m_transport, m_settings.endpoint(), m_progress);
    return GetProductsFile(client, logIn, productsFile);
}

StepOutcome ServiceDownloads::registrations(const LogIn &logIn, const QString &startText, const QString &endText,
                                            const QString &product, const QString &registrationsFile)
{
    if (!ServiceSettingsProblem(m_settings).isEmpty())
        return refused();
    SoapClient client(*m_transport, m_settings.endpoint(), m_progress);
    return GetRegistrationsFile(client, logIn, startText, endText, product, registrationsFile);
}

} // namespace zt::online
