/*
 * Finds the start page of the HTML user guide, turns it and an optional topic into a file URL, and
 * maps the help contexts of windows to chapter names through a fixed table.
 */
#include "HelpFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

QString LocateHelpIndex(const QString &programFolder)
{
    const QDir folder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
    const QString candidates[] = {
        folder.filePath(QStringLiteral("../share/quorix/help/index.html")),
        folder.filePath(QStringLiteral("../../docs/help/index.html")),
    };
    for (const QString &candidate : candidates) {
        // The first candidate that exists is returned in canonical form, with ".." resolved.
        // Otherwise the XDG lookup is used, which is empty when nothing is found.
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

QString HelpTopicForContext(int context)
{
    // Built once, on the first call. A context missing from the table gives an empty string, which
    // HelpUrl turns into the start page itself.
    static const QHash<int, QString> topics = [] {
        QHash<int, QString> table;
        using namespace HelpContext;
        // The member card, its groups and memo, and the commands of its menus.
        for (int memberCard : {217, Groups, GroupMembership, MemberCard, 531, 534, 536, 540, 544, 564, 584, 670, Memo})
            table.insert(memberCard, QStringLiteral("lidkaart"));
        table.insert(Login, QStringLiteral("aanmelden"));
        for (int window : {592, 593, 594})
            table.insert(window, QStringLiteral("hoofdvenster"));
        return table;
    }();
    return topics.value(context);
}
