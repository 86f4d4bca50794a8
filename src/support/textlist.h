// Text lists: lines of text loaded from and saved to a Windows-1251 file, as whole operations.
#pragma once

#include <QString>
#include <QStringList>

// Line i of the list is Strings[i]; how the lines are shown is up to the owner.
//
// loadFromFile: reads the whole file. CR LF, a lone CR and a lone LF each end a line; a final
//   line without a break still counts, and an empty file gives no lines. Bytes are decoded as
//   Windows-1251 (cp1251.h), NUL bytes included, so nothing is dropped. Only a regular file
//   is read (a link to one is followed); a folder, a FIFO, a device or a socket is not even
//   opened for reading. The list is replaced only when the whole read succeeded. Failure
//   throws ToolkitError("Cannot open file <name>").
// saveToFile: writes every line followed by CR LF, through a link to the file it points at.
//   A list loaded from a file whose lines all end in CR LF saves back to the same bytes.
//   - An existing file that is not a regular file, or that nobody may write to (whatever
//     the caller's rights), is left alone: ToolkitError("Cannot create file <name>").
//   - Otherwise the file is replaced atomically (QSaveFile): the text goes to a new, unnamed
//     file in the same folder, is flushed to disk and only then takes the old file's place,
//     with the old file's owner, group and mode; a failure at any point, or the game killed
//     meanwhile, leaves the old file whole and nothing beside it.
//   - Where that would lose something of the old file, it is written in place instead: when
//     its folder takes no new file, when it has other hard links, an ACL or other extended
//     attributes, or when its owner or group cannot be given to a new file (as when it
//     belongs to someone else). Room for the text is taken before a byte changes, so a full
//     disk or the file-size limit still leaves the old file whole; only a kill in the middle
//     of the write itself can leave it part new, part old.
//   - A folder that cannot take a new file where there is none throws "Cannot create file
//     <name>"; a failed or short write throws ToolkitError("Stream write error").
// <name> is the path exactly as the caller gave it ("players.dat").
class TextList {
public:
    QStringList Strings;

    int count() const { return static_cast<int>(Strings.size()); }
    void loadFromFile(const QString& fileName);
    void saveToFile(const QString& fileName) const;

    // The same two operations on bytes, for whatever is not a file.
    static QStringList fromBytes(const QByteArray& bytes);
    static QByteArray toBytes(const QStringList& lines);
};
