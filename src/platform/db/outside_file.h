#pragma once
// Files that come from outside the program (meet and roster files, zips,
// the DOS program's tables, backups, registration lists, update packages)
// are opened through OutsideFile. Anything that is not a regular file (a
// folder, a device such as /dev/zero, a named pipe, a socket), also behind a
// link, is refused before a byte is read and without waiting on it; a file
// whose stated size is beyond the caller's limit is refused at once, and a
// read past that limit (a file that grows while it is read) fails as well,
// so no outside file can make a reader run or fill memory without end.
#include <QIODevice>
#include <QString>

namespace zt::db {

// "12 MB", "3 KB", "100 bytes": a size as a user reads it, rounded up.
QString SizeText(qint64 bytes);

class OutsideFile : public QIODevice
{
public:
    // Why open() or a read failed.
    enum class Refusal {
        None,
        Missing,    // no file of that name
        NotAFile,   // a folder, a device, a pipe or a socket
        Unreadable, // the system refused to open or read it
        TooLarge,   // its size, or what was read of it, is beyond the limit
    };

    // `maxBytes` is the most the file may hold; 0 or less means no limit.
    explicit OutsideFile(const QString &path, qint64 maxBytes = 0);
    ~OutsideFile() override;
    OutsideFile(const OutsideFile &) = delete;
    OutsideFile &operator=(const OutsideFile &) = delete;

    // Opens the file for reading; false when it is refused, with refusal()
    // and errorString() (a plain-language text naming the file) set.
    bool open();

    Refusal refusal() const { return m_refusal; }
    QString path() const { return m_path; }
    qint64 maxBytes() const { return m_max; }

    // The whole file, read in pieces; false (refusal() TooLarge) when it
    // holds more than the limit, whatever its stated size said.
    bool readWhole(QByteArray &bytes);

    // Hands the open descriptor over (for libraries that read by
    // descriptor); the device is closed and the caller closes the
    // descriptor. -1 when the file is not open.
    int takeDescriptor();

    // The size the file stated when it was opened.
    qint64 size() const override { return m_size; }
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool refuse(Refusal why, const QString &text);

    QString m_path;
    qint64 m_max = 0;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_offset = 0;
    Refusal m_refusal = Refusal::None;
};

} // namespace zt::db
