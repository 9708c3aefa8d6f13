#pragma once
// Where the program keeps passwords of outside services (the invoice mail
// server): the desktop keyring, never the club database. The store is an
// interface so that tests and machines without a keyring keep the secret in
// memory only, for the run.
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace zt {

class SecretStore
{
public:
    virtual ~SecretStore();
    // The secret kept under `key`; nullopt when there is none or it cannot be read.
    virtual std::optional<QString> read(const QString &key) = 0;
    // Keeps `secret` under `key`, replacing any earlier one. False when it
    // could only be kept in memory for this run.
    virtual bool write(const QString &key, const QString &secret) = 0;
    // Forgets the secret kept under `key`.
    virtual void remove(const QString &key) = 0;
};

// Secrets in memory only, gone when the program ends.
class MemorySecretStore : public SecretStore
{
public:
    std::optional<QString> read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    void remove(const QString &key) override;

private:
    QHash<QString, QString> m_secrets;
};

// The desktop keyring through QtKeychain. When the keyring does not answer
// (no session bus, a locked or missing wallet), a written secret is kept in
// memory for the run and write() says so.
class KeyringSecretStore : public SecretStore
{
public:
    std::optional<QString> read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    void remove(const QString &key) override;

private:
    MemorySecretStore m_fallback;
};

// The program's store: the one installed last, else a keyring store made on first use.
SecretStore &secretStore();
// Installs `store` (nullptr restores the keyring store); the caller keeps it alive.
void setSecretStore(SecretStore *store);

// Told on the waiting thread as a keyring request begins to wait for its
// answer (true) and once the wait is over (false): the wait runs an event
// loop, and the windows hold meanwhile what could destroy what the request
// belongs to (a close from the window system).
void setKeyringWaitListener(std::function<void(bool waiting)> listener);

// The key of the invoice mail password: the club database, the mail server
// and the user name, so that two clubs or two accounts never share one.
QString InvoiceMailSecretKey(const QString &databasePath, const QString &server, const QString &userName);

} // namespace zt
