/*
 * Finds, reads and writes the cover letter's text files. Templates are found by name in any letter
 * case, searching an ordered list of folders. They are decoded from Windows-1252 into lines, and
 * the filled letter is encoded back to Windows-1252 with CR LF line ends and saved through
 * QSaveFile.
 */
#include "ClieOpLetter.h"

#include "shared/CodePages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// Matches in any letter case, so "brief1.pst" is found for "Brief1.PST". An empty or missing
// folder gives an empty path.
QString findIn(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return QString();
    for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

} // namespace

// The folder is not created here. FileRun::check creates it before a run writes into it.
QString QuorixDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("quorix"));
}

// The first folder that holds a matching name wins: the user's data folder, then share beside the
// program folder, then each standard data location in Qt's order.
QString LocateTemplate(const QString &name)
{
    QStringList folders{QuorixDataFolder(),
                        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/quorix"))};
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(QDir(data).filePath(QStringLiteral("quorix")));
    for (const QString &folder : folders) {
        const QString found = findIn(folder, name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

bool ReadLetterTemplate(bool giroAccount, QStringList *lines, QString *error)
{
    // A giro account (one starting with 'P') uses the PST template, and any other account uses the
    // BGC template.
    const QString name = giroAccount ? QStringLiteral("Brief1.PST") : QStringLiteral("Brief1.BGC");
    const QString path = LocateTemplate(name);
    if (path.isEmpty()) {
        *error = QStringLiteral("De sjabloon %1 voor de begeleidende brief is niet gevonden (in %2 of bij het "
                                "programma); er is geen bestand gemaakt.")
                     .arg(name, QDir::toNativeSeparators(QuorixDataFolder()));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("De sjabloon %1 kan niet worden gelezen: %2; er is geen bestand gemaakt.")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    QStringDecoder decoder("windows-1252");
    QString text = decoder.decode(file.readAll());
    // CR LF becomes LF before splitting, so no line keeps a trailing CR. The empty piece after a
    // final newline is dropped, so a template ending in a newline adds no blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    *lines = text.split(u'\n');
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

bool WriteLetter(const QString &path, const QStringList &lines, QString *error)
{
    // Each line is encoded on its own, so the error can name the refused character. Nothing is
    // written when any line fails.
    CodePageEncoder encoder("windows-1252");
    QByteArray bytes;
    QString refused;
    for (const QString &line : lines) {
        if (!encoder.encode(line, &bytes, &refused)) {
            *error = QStringLiteral("Het teken \"%1\" kan niet in de brief %2 worden opgeslagen.")
                         .arg(refused, QDir::toNativeSeparators(path));
            return false;
        }
        // Every line, the last included, ends in CR LF.
        bytes += "\r\n";
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QStringLiteral("De brief %1 kon niet worden geschreven: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}
