#include "HelpFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString LocateHelpIndex(const QString &programFolder)
{
    const QDir folder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
    const QString candidates[] = {
        folder.filePath(QStringLiteral("../share/quorix/help/index.html")),
        folder.filePath(QStringLiteral("../../docs/help/index.html")),
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("quorix/help/index.html"));
}

QUrl HelpUrl(const QString &indexPath, const QString &topic)
{
    QUrl url = QUrl::fromLocalFile(indexPath);
    if (!topic.isEmpty())
        url.setFragment(topic.toLower());
    return url;
}
