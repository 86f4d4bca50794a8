// Loading and saving text lists: Windows-1251 bytes split into lines, replaced on disk atomically.
#include "support/textlist.h"

#include "support/cp1251.h"
#include "support/toolkiterror.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void cannotCreate(const QString& fileName) {
    throw ToolkitError(QStringLiteral("Cannot create file ") + fileName);
}

[[noreturn]] void streamWriteError() {
    throw ToolkitError(QStringLiteral("Stream write error"));
}

// The temporary file next to the target: closed and removed again unless it was committed.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }

    // Creates a fresh file in folder with a name nobody else is using; false when the folder
    // cannot take it.
    bool create(const QString& folder) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = folder + QStringLiteral("/.~") +
                                 QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(),
                                                          16, 16, QLatin1Char('0')) +
                                 QStringLiteral(".tmp");
            const QByteArray path = QFile::encodeName(name);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_fd = fd;
                m_path = path;
                return true;
            }
            if (errno != EEXIST && errno != EINTR)
                return false;
        }
        return false;
    }

    bool writeAll(const QByteArray& bytes) {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, data, static_cast<size_t>(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (n == 0)
                return false;
            data += n;
            left -= n;
        }
        return true;
    }

    // Gives the new file the old one's mode (a new file keeps the umask-filtered 0666).
    void copyMode(mode_t mode) { ::fchmod(m_fd, mode & 07777); }

    bool syncAndClose() {
        const bool synced = ::fsync(m_fd) == 0;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        return synced && closed;
    }

    // Puts the new file in place of the old, then makes the rename itself durable; a folder
    // that cannot be synced still holds the complete new file.
    bool renameOver(const QByteArray& target, const QString& folder) {
        if (::rename(m_path.constData(), target.constData()) != 0)
            return false;
        m_path.clear();
        const int dirFd =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        return true;
    }

private:
    int m_fd = -1;
    QByteArray m_path;
};

} // namespace

QStringList TextList::fromBytes(const QByteArray& bytes) {
    const QString text = decodeCp1251(bytes);
    QStringList lines;
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text[i];
        if (ch != u'\r' && ch != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (ch == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QByteArray TextList::toBytes(const QStringList& lines) {
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(total);
    for (const QString& line : lines) {
        bytes += encodeCp1251(line);
        bytes += "\r\n";
    }
    return bytes;
}

void TextList::loadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolkitError(QStringLiteral("Cannot open file ") + fileName);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ToolkitError(QStringLiteral("Cannot open file ") + fileName);
    Strings = fromBytes(bytes);
}

void TextList::saveToFile(const QString& fileName) const {
    if (fileName.isEmpty())
        cannotCreate(fileName);

    // A link is followed so that the file it points at is the one replaced.
    QString targetName = fileName;
    const QFileInfo info(fileName);
    if (info.isSymLink() && info.exists())
        targetName = info.canonicalFilePath();
    const QByteArray target = QFile::encodeName(targetName);

    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists) {
        // Only a regular file is replaced. One nobody may write to is left alone even where
        // the permission bits would not stop us (as root), just as opening it would fail.
        if (!S_ISREG(existing.st_mode))
            cannotCreate(fileName);
        if ((existing.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0)
            cannotCreate(fileName);
    }

    const QByteArray bytes = toBytes(Strings);

    const QString folder = QFileInfo(targetName).path();
    TempFile temp;
    if (!temp.create(folder))
        cannotCreate(fileName);
    if (exists)
        temp.copyMode(existing.st_mode);
    if (!temp.writeAll(bytes) || !temp.syncAndClose() || !temp.renameOver(target, folder))
        streamWriteError();
}
