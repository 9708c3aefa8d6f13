/*
 * Keeps passwords in the desktop keyring and falls back to memory when the keyring fails. Each
 * keyring request goes through runJob, which turns the asynchronous job into a call that waits for
 * a limited time. Callers get their store from secretStore() and their key from
 * InvoiceMailSecretKey, and must build the key from the same parts when reading as when writing.
 */
#include "settings/secret_store.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace zt {

namespace {

// Entries are filed in the keyring under this name; with another name the passwords kept so far
// would not be found.
const QString kService = QStringLiteral("Zentally");
// A keyring that does not answer within this time counts as absent.
constexpr int kKeyringTimeoutMs = 5000;

SecretStore *gInstalledStore = nullptr;

std::function<void(bool)> &keyringWaitListener()
{
    static std::function<void(bool)> listener;
    return listener;
}

// Runs a keychain job to its end and hands it back; null after an error or
// a time-out (a job still running then deletes itself when it ends).
template <class Job> std::unique_ptr<Job> runJob(std::unique_ptr<Job> job)
{
    // The unique_ptr owns the job, so the job must not also delete itself when it finishes.
    job->setAutoDelete(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(). Its quit() would then come before exec() and be lost, and
    // the loop would run until the time-out.
    if (!finished) {
        // A copy is taken so that the same listener hears both true and false, even if another is
        // set during the wait.
        const std::function<void(bool)> listener = keyringWaitListener();
        if (listener)
            listener(true);
        const auto over = qScopeGuard([&listener] {
            if (listener)
                listener(false);
        });
        loop.exec();
    }
    if (!finished) {
        // The handler writes to local variables of this call, so it is cut off before the job is
        // left to run on and delete itself.
        QObject::disconnect(job.get(), nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        job.release();
        return nullptr;
    }
    // A key that the keyring does not hold is an error too, so it reads as no secret.
    if (job->error() != QKeychain::NoError)
        return nullptr;
    return job;
}

} // namespace

SecretStore::~SecretStore() = default;

std::optional<QString> MemorySecretStore::read(const QString &key)
{
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.cend())
        return std::nullopt;
    return *it;
}

bool MemorySecretStore::write(const QString &key, const QString &secret)
{
    m_secrets.insert(key, secret);
    return true;
}

void MemorySecretStore::remove(const QString &key)
{
    m_secrets.remove(key);
}

std::optional<QString> KeyringSecretStore::read(const QString &key)
{
    // Memory is asked first: it holds a secret only after a failed keyring write, so it is newer
    // than what the keyring may still have.
    if (auto kept = m_fallback.read(key))
        return kept;
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(kService);
    job->setKey(key);
    job = runJob(std::move(job));
    if (!job)
        return std::nullopt;
    return job->textData();
}

bool KeyringSecretStore::write(const QString &key, const QString &secret)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(kService);
    job->setKey(key);
    job->setTextData(secret);
    if (runJob(std::move(job))) {
        // A copy left in memory would hide the new secret, since read() looks there first.
        m_fallback.remove(key);
        return true;
    }
    m_fallback.write(key, secret);
    return false;
}

void KeyringSecretStore::remove(const QString &key)
{
    m_fallback.remove(key);
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(kService);
    job->setKey(key);
    runJob(std::move(job));
}

SecretStore &secretStore()
{
    if (gInstalledStore)
        return *gInstalledStore;
    static KeyringSecretStore keyring;
    return keyring;
}

void setSecretStore(SecretStore *store)
{
    gInstalledStore = store;
}

void setKeyringWaitListener(std::function<void(bool waiting)> listener)
{
    keyringWaitListener() = std::move(listener);
}

QString InvoiceMailSecretKey(const QString &databasePath, const QString &server, const QString &userName)
{
    const QString db = databasePath.isEmpty() ? QString() : QFileInfo(databasePath).absoluteFilePath();
    // The three values are filled in at one pass, so a "%2" within a path stays as it is. Outer
    // blanks of server and user do not matter, but letter case does: "Club" and "club" give two
    // keys.
    return QStringLiteral("invoice-mail|%1|%2|%3").arg(db, server.trimmed(), userName.trimmed());
}

} // namespace zt
