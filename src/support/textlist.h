// Text lists: lines of text loaded from and saved to a Windows-1251 file, as whole operations.
#pragma once

#include <QString>
#include <QStringList>

// Line i of the list is Strings[i]; how the lines are shown is up to the owner.
//
// loadFromFile: reads the whole file. CR LF, a lone CR and a lone LF each end a line; a final
//   line without a break still counts, and an empty file gives no lines. Bytes are decoded as
//   Windows-1251 (cp1251.h), NUL bytes included, so nothing is dropped. The list is replaced
//   only when the whole read succeeded. Failure throws ToolkitError("Cannot open file <name>").
// saveToFile: writes every line followed by CR LF. A list loaded from a file whose lines all
//   end in CR LF saves back to the same bytes. The file is replaced atomically: the text goes
//   to a temporary file in the same folder, is flushed to disk, and is then renamed over the
//   old file, so a failure at any point leaves the old file whole. A folder that cannot take
//   the file throws ToolkitError("Cannot create file <name>"); a failed or short write
//   throws ToolkitError("Stream write error").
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
