// Loading and saving text lists: Windows-1251 bytes split into lines; a save replaces the file
// atomically, or writes it in place where a new file would lose something of the old one.
#include "support/textlist.h"

#include "support/cp1251.h"
#include "support/toolkiterror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

[[noreturn]] void cannotOpen(const QString& fileName) {
    throw ToolkitError(QStringLiteral("Cannot open file ") + fileName);
}

[[noreturn]] void cannotCreate(const QString& fileName) {
    throw ToolkitError(QStringLiteral("Cannot create file ") + fileName);
}

[[noreturn]] void streamWriteError() {
    throw ToolkitError(QStringLiteral("Stream write error"));
}

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Repeats a positioned read or write, io(offset), until size bytes from the file's start have
// moved; false on an error or an early end.
template <typename Io> bool transferAll(qsizetype size, Io io) {
    off_t offset = 0;
    while (offset < size) {
        const ssize_t n = io(offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        offset += n;
    }
    return true;
}

bool writeAllAt(int fd, const char* data, qsizetype size) {
    return transferAll(size, [&](off_t offset) {
        return ::pwrite(fd, data + offset, static_cast<size_t>(size - offset), offset);
    });
}

bool readAllAt(int fd, QByteArray& bytes, qsizetype size) {
    bytes.resize(size);
    char* data = bytes.data();
    return transferAll(size, [&](off_t offset) {
        return ::pread(fd, data + offset, static_cast<size_t>(size - offset), offset);
    });
}

// True when the file carries an ACL or another extended attribute that a new file put in its
// place would not have. The SELinux label is left out: a new file in the same folder gets
// the folder's.
bool hasExtendedAttributes(const QByteArray& path) {
    const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
    if (size <= 0)
        return false;
    QByteArray names(size, '\0');
    const ssize_t got = ::listxattr(path.constData(), names.data(), names.size());
    if (got <= 0)
        return false;
    names.truncate(got);
    for (const QByteArray& name : names.split('\0')) {
        if (!name.isEmpty() && name != "security.selinux")
            return true;
    }
    return false;
}

// Gives the new file (not yet in place) the old one's owner, group and mode; false when the
// owner or group cannot be given (only root may give a file away).
bool takeOverOwnerAndMode(int fd, const struct stat& old) {
    struct stat fresh = {};
    if (::fstat(fd, &fresh) != 0)
        return false;
    if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Writes the existing file over in place: it keeps its owner, group, mode, links and ACLs.
// Room for the new text is taken first, so a full disk or the file-size limit fails before a
// byte has changed; a write that fails later puts the old text back as far as it can.
void writeInPlace(const QString& fileName, const QByteArray& path, const struct stat& old,
                  const QByteArray& bytes) {
    // Read access, where there is any, lets a failed write put the old text back.
    int raw = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const bool readable = raw >= 0;
    if (!readable)
        raw = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    Fd fd(raw);
    const int out = fd.get();
    struct stat now = {};
    if (!fd.valid() || ::fstat(out, &now) != 0 || !S_ISREG(now.st_mode) ||
        now.st_ino != old.st_ino || now.st_dev != old.st_dev)
        cannotCreate(fileName);

    const qsizetype oldSize = static_cast<qsizetype>(now.st_size);
    QByteArray oldBytes;
    const bool canRestore = readable && readAllAt(out, oldBytes, oldSize);
    if (bytes.size() > oldSize && ::fallocate(out, 0, 0, bytes.size()) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        streamWriteError();
    if (!writeAllAt(out, bytes.constData(), bytes.size()) || ::ftruncate(out, bytes.size()) != 0) {
        if (canRestore && writeAllAt(out, oldBytes.constData(), oldBytes.size()))
            (void)::ftruncate(out, oldSize);
        streamWriteError();
    }
    const bool synced = ::fsync(out) == 0;
    const bool closed = fd.close();
    if (!synced || !closed)
        streamWriteError();
}

// Makes a rename in the folder durable; a folder that cannot be synced still holds the
// complete new file.
void syncFolder(const QString& folder) {
    const Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

} // namespace

QStringList TextList::fromBytes(const QByteArray& bytes) {
    // Split first and decode line by line (each byte is one character), so a huge file is not
    // held decoded twice.
    const auto decoded = [&bytes](qsizetype from, qsizetype to) {
        return decodeCp1251(QByteArray::fromRawData(bytes.constData() + from, to - from));
    };
    QStringList lines;
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char ch = bytes[i];
        if (ch != '\r' && ch != '\n')
            continue;
        lines.append(decoded(start, i));
        if (ch == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(decoded(start, size));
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
    // Only a regular file is read (a link to one is followed): a FIFO would block the game
    // until some writer came, and a device such as /dev/zero would never end.
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st = {};
    if (fileName.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        cannotOpen(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        cannotOpen(fileName);
    // Checked again on what was opened, in case the name was replaced in between.
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        cannotOpen(fileName);
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        cannotOpen(fileName);
    Strings = fromBytes(bytes);
}

void TextList::saveToFile(const QString& fileName) const {
    if (fileName.isEmpty())
        cannotCreate(fileName);

    // A link is followed, so the file it points at is the one written.
    const QByteArray path = QFile::encodeName(fileName);
    struct stat existing = {};
    const bool exists = ::stat(path.constData(), &existing) == 0;
    if (exists) {
        // Only a regular file is written. One nobody may write to is left alone even where
        // the permission bits would not stop us (as root), just as opening it would fail;
        // QSaveFile alone would replace either.
        if (!S_ISREG(existing.st_mode))
            cannotCreate(fileName);
        if ((existing.st_mode & 0222) == 0 || ::access(path.constData(), W_OK) != 0)
            cannotCreate(fileName);
    }

    const QByteArray bytes = toBytes(Strings);

    // A new file renamed into place would break the old one's other hard links and lose its
    // ACLs and extended attributes: such a file is written in place.
    if (exists && (existing.st_nlink > 1 || hasExtendedAttributes(path))) {
        writeInPlace(fileName, path, existing, bytes);
        return;
    }

    // Unbuffered: a buffered QSaveFile whose last flush fails at commit() still renames the
    // short file into place and returns true (Qt 6.4), and a short write reports no error
    // either; so every write is made at once and its count checked.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The folder takes no new file: the existing one is written in place instead.
        if (exists) {
            writeInPlace(fileName, path, existing, bytes);
            return;
        }
        cannotCreate(fileName);
    }
    if (exists && !takeOverOwnerAndMode(file.handle(), existing)) {
        file.cancelWriting();
        writeInPlace(fileName, path, existing, bytes);
        return;
    }
    if (file.write(bytes) != bytes.size() || !file.commit())
        streamWriteError();
    syncFolder(QFileInfo(exists ? QFileInfo(fileName).canonicalFilePath() : fileName).path());
}
