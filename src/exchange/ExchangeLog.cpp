/*
 * Keeps the exchange's text logs in a per-user folder and limits their age. The folder comes from
 * QUORIX_LOG_DIR, else from the XDG data folder. Appending writes each line as UTF-8 ending in
 * CRLF. Pruning rewrites a log without the entries whose timestamp line is older than the
 * retention. The folder and the files are set back to owner-only permissions on every append and
 * on every rewrite.
 */
#include "ExchangeLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

QString ExchangeLogFolder()
{
    const QString configured = qEnvironmentVariable("QUORIX_LOG_DIR");
    if (!configured.isEmpty())
        return configured;
    // An XDG_DATA_HOME that is unset or empty falls back to ~/.local/share, as the XDG
    // base-directory convention does.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/quorix/logs");
}

QString ExchangeLogSeparator()
{
    return QString(51, u'-');
}

bool AppendExchangeLog(const QString &fileName, const QStringList &lines)
{
    QDir folder(ExchangeLogFolder());
    if (!folder.exists() && !folder.mkpath(QStringLiteral(".")))
        return false;
    // This runs on every append, not only when the folder is created, so wider permissions set by
    // hand are narrowed again.
    QFile::setPermissions(folder.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(folder.filePath(fileName));
    const bool created = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (created || file.permissions() != ownerOnly)
        file.setPermissions(ownerOnly);
    // Every line gets CRLF, the last one included, so the next appended entry always starts on a
    // fresh line.
    const QByteArray text = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    return file.write(text) == text.size();
}

void PruneExchangeLogs(int retentionDays)
{
    const QDate oldest = QDate::currentDate().addDays(-retentionDays);
    QDir folder(ExchangeLogFolder());
    for (const QString &name :
         {QStringLiteral("Sendlog.txt"), QStringLiteral("ReceiveLog.txt"), QStringLiteral("httplog.txt")}) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Splitting on '\n' leaves the '\r' at the end of each line, and it is written back
        // unchanged. For "a\r\nb\r\n" the split gives "a\r", "b\r" and "", re-joining gives
        // "a\r\nb\r\n\n", and the chop below restores "a\r\nb\r\n".
        const QList<QByteArray> lines = file.readAll().split('\n');
        file.close();
        QByteArray kept;
        bool keep = true;
        bool dropped = false;
        for (const QByteArray &line : lines) {
            // A timestamp line decides for itself and for every following line up to the next
            // timestamp. The date is the 10 characters after the 11-character prefix. Lines before
            // the first timestamp, and entries whose date does not parse, are kept.
            if (line.startsWith("TimeStamp: ")) {
                const QDate date =
                    QDate::fromString(QString::fromLatin1(line.mid(11, 10)), QStringLiteral("dd-MM-yyyy"));
                // The comparison is inclusive: with a retention of 90 days, an entry dated exactly
                // 90 days ago stays and one dated 91 days ago is dropped.
                keep = !date.isValid() || date >= oldest;
            }
            if (keep)
                kept += line + '\n';
            else
                dropped = true;
        }
        // A log with nothing to drop is not rewritten, so its modification time and permissions
        // stay as they are.
        if (!dropped)
            continue;
        if (kept.endsWith('\n'))
            kept.chop(1);
        // QSaveFile writes to a temporary file and replaces the log only on commit, so a failed
        // write leaves the old log in place.
        QSaveFile out(file.fileName());
        if (out.open(QIODevice::WriteOnly) && out.write(kept) == kept.size() && out.commit())
            QFile::setPermissions(file.fileName(), ownerOnly);
    }
}
