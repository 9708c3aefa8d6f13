#pragma once
// The two download steps as the online registration window drives them:
// the product step writes the products file, the registrations step the
// registrations file of one product. ServiceDownloads does them over the
// registration service; tests put canned answers in their place.
#include "registration/online/download_files.h"
#include "registration/online/service_settings.h"
#include "registration/online/soap_transport.h"

#include <memory>

namespace zt::online {

class RegistrationDownloads
{
public:
    virtual ~RegistrationDownloads() = default;
    // Logs on and writes the organisation's products to `productsFile`.
    virtual StepOutcome products(const LogIn &logIn, const QString &productsFile) = 0;
    // Logs on and writes the registrations of `product` between the two
    // date texts to `registrationsFile`.
    virtual StepOutcome registrations(const LogIn &logIn, const QString &startText, const QString &endText,
                                      const QString &product, const QString &registrationsFile) = 0;
    // Asked between the received bytes of a step whether to go on.
    virtual void setProgress(Progress progress) { (void)progress; }
    // The service's address and namespace as the user set them last.
    virtual void setService(const ServiceSettings &settings) { (void)settings; }
};

// The steps over the registration service at the address of `settings`,
// with its time-outs.
class ServiceDownloads final : public RegistrationDownloads
{
public:
    explicit ServiceDownloads(ServiceSettings settings, std::unique_ptr<SoapTransport> transport = {});
    ~ServiceDownloads() override;
    StepOutcome products(const LogIn &logIn, const QString &productsFile) override;
    StepOutcome registrations(const LogIn &logIn, const QString &startText, const QString &endText,
                              const QString &product, const QString &registrationsFile) override;
    void setProgress(Progress progress) override { m_progress = std::move(progress); }
    void setService(const ServiceSettings &settings) override;

private:
    StepOutcome refused() const;
    ServiceSettings m_settings;
    Progress m_progress;
    std::unique_ptr<SoapTransport> m_transport;
};

} // namespace zt::online
