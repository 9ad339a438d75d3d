/*
 * Maps a plug-in name to the path of its library file and tests that the file exists; a name that
 * fails the character check yields no path at all, so neither later step can reach another folder.
 */
#include "PluginFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool IsValidPluginName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // QChar::isLetterOrNumber alone would also accept accented and other non-ASCII letters and
        // digits, so the code-point test keeps names to plain ASCII.
        const bool asciiLetterOrDigit = c.unicode() < 128 && c.isLetterOrNumber();
        if (!asciiLetterOrDigit && c != u'_')
            return false;
    }
    return true;
}

QString PluginLibraryPath(const QString &name, const QString &programFolder)
{
    if (!IsValidPluginName(name))
        return QString();
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    // absoluteFilePath makes a relative folder absolute against the current directory; e.g. name
    // "Sepa" gives "<folder>/libsepa.so".
    return QDir(QFileInfo(folder).absoluteFilePath())
        .filePath(QStringLiteral("lib") + name.toLower() + QStringLiteral(".so"));
}

bool PluginPresent(const QString &name, const QString &programFolder)
{
    const QString path = PluginLibraryPath(name, programFolder);
    return !path.isEmpty() && QFileInfo(path).isFile();
}
