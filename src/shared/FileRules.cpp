/*
 * Checks folders and free disk space before files are written, and asks the user or shows a stored
 * message when a check fails.
 */
#include "FileRules.h"

#include "Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

constexpr qint64 diskSpaceMargin = 100000;
constexpr int shownPathLength = 43;
constexpr int longPathLength = 46;

QString shortenedForQuestion(const QString &path)
{
    // A path over 46 characters is shown as "..." plus its last 43, so the question never shows
    // more than 46.
    return path.size() > longPathLength ? QStringLiteral("...") + path.right(shownPathLength) : path;
}

} // namespace

bool CheckDirectory(QString &path, bool askToCreate)
{
    // cleanPath drops any trailing slash, so one is added back. The caller's path is rewritten
    // even when the check then fails.
    QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!full.endsWith(QLatin1Char('/')))
        full += QLatin1Char('/');
    path = full;
    if (QFileInfo(full).isDir())
        return true;
    if (!askToCreate)
        return false;
    if (!AskConfirmation(QStringLiteral("De directory\n%1\nbestaat niet, aanmaken").arg(shortenedForQuestion(full))))
        return false;
    if (QDir().mkpath(full))
        return true;
    ShowStoredMessage(QStringLiteral("MkDirFout"), full);
    return false;
}

bool CheckDiskSpace(const QString &path, qint64 bytes)
{
    QFileInfo info(path);
    // Walks up to the nearest existing folder, because a path not yet made has no storage to
    // query. A root, or a path that is its own parent, ends the walk.
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    const QStorageInfo storage(info.absoluteFilePath());
    // For bytes = 1000, more than 101000 bytes must be free.
    if (storage.isValid() && storage.bytesAvailable() > bytes + diskSpaceMargin)
        return true;
    ShowStoredMessage(QStringLiteral("NoSpace"), storage.isValid() ? storage.rootPath() : path);
    return false;
}
