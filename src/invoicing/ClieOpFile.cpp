/*
 * Creates one run of ClieOp03 bank files, its copies and the cover letter. CreateClieOpFile hands
 * the request to a FileRun. Its check() looks at the club's account setting, the chosen directory,
 * the letter template and the data folder before a database transaction is opened. Inside the
 * transaction, readRunSettings loads the stored counters and sender settings into RunSettings, and
 * BuildClieOpFiles turns the rows into record lists. moveCounters then advances the counters of a
 * production run, and write() saves each file twice plus the letter. Each bank file saved is
 * listed in `written` so that failed() can delete it again, and the commit comes only after every
 * file and the letter are on disk.
 */
#include "ClieOpFile.h"

#include "ClieOpLetter.h"
#include "ClieOpRecords.h"

#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>

namespace {

// These setting names are shared by readRunSettings, which reads the counters, and moveCounters,
// which writes them back, so both always address the same stored keys.
const QString clieopCategory = QStringLiteral("Clieop");
const QString diskNumberName = QStringLiteral("ClieopDiskNr");
const QString sequenceName = QStringLiteral("VolgNrBank");
const QString lastDateName = QStringLiteral("LaatsteClieopDatum");

// Calls SP_INSTELLINGEN_GET with category and name upper-cased. An empty stored value returns
// defaultValue, so a setting that was never stored reads as its default. On failure the
// procedure's other error is used when there is no database text, and the shown database text
// otherwise.
bool readSetting(Connection &connection, const QString &category, const QString &name, const QString &defaultValue,
                 QString *value, QString *error)
{
    const ProcedureResult result =
        CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_GET"), {category.toUpper(), name.toUpper()});
    if (!result.ok) {
        *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
        return false;
    }
    const QString stored = result.outputs.value(QStringLiteral("VWAARDE")).toString();
    *value = stored.isEmpty() ? defaultValue : stored;
    return true;
}

// Upper-cases category and name the same way readSetting does, so a value written here is found
// again by readSetting. The error text follows the same choice as readSetting.
bool writeSetting(Connection &connection, const QString &category, const QString &name, const QString &value,
                  QString *error)
{
    const ProcedureResult result =
        CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"), {category.toUpper(), name.toUpper(), value});
    if (!result.ok)
        *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
    return result.ok;
}

// Trims first. Any text that is not a whole int, including empty text, gives defaultValue: " 7 "
// gives 7, and "7a" gives the default.
int numberOr(const QString &text, int defaultValue)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

// Keys are trimmed and upper-cased, the same form transactionOf looks up. A later row with the
// same account replaces an earlier one. A query failure sets error and returns an empty map, so
// callers must test error rather than the map.
QHash<QString, ClieOpAccountHolder> accountHolders(Connection &connection, QString *error)
{
    QHash<QString, ClieOpAccountHolder> holders;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT BGNUMMER, NAAM, PLAATS FROM V_TENAAM"))) {
        *error = DatabaseErrorText(query.lastError());
        return holders;
    }
    while (query.next())
        holders.insert(query.value(0).toString().trimmed().toUpper(),
                       {query.value(1).toString().trimmed(), query.value(2).toString().trimmed()});
    return holders;
}

// What the run reads from the database before it builds anything.
struct RunSettings
{
    // Handed unchanged to BuildClieOpFiles.
    ClieOpBuildSettings build;
    // Disk number of the run's first file, always within 1..999 once readRunSettings has set it.
    int diskNumber = 1;
    // This and clubAddress only feed the cover letter.
    QString clubPostcode;
    QString clubAddress;
};

// All stored settings are read first, and the chain stops at the first failure, leaving its text
// in error. error must be empty on entry, because the holder lookup below detects failure by error
// becoming non-empty.
bool readRunSettings(Connection &connection, const ClieOpFileRequest &request, RunSettings *settings, QString *error)
{
    const bool collection = request.kind == ClieOpKind::Collection;
    QString sender, naw, disk, sequence, lastDate;
    if (!readSetting(connection, QStringLiteral("Diversen"),
                     collection ? QStringLiteral("InzenderIDInc") : QStringLiteral("InzenderIDBet"),
                     collection ? QStringLiteral("INCAS") : QStringLiteral("BETAL"), &sender, error) ||
        !readSetting(connection, QStringLiteral("Diversen"), QStringLiteral("NAWVervolg"), QStringLiteral("0"), &naw,
                     error) ||
        !readSetting(connection, clieopCategory, diskNumberName, QStringLiteral("1"), &disk, error) ||
        !readSetting(connection, clieopCategory, sequenceName, QStringLiteral("0"), &sequence, error) ||
        !readSetting(connection, clieopCategory, lastDateName, QStringLiteral("01-01-0001"), &lastDate, error) ||
        !readSetting(connection, QStringLiteral("Licentie"), QStringLiteral("Postcode"), QString(),
                     &settings->clubPostcode, error) ||
        !readSetting(connection, QStringLiteral("Licentie"), QStringLiteral("Adres"), QString(), &settings->clubAddress,
                     error))
        return false;
    ClieOpBuildSettings &build = settings->build;
    build.kind = request.kind;
    build.today = Today();
    build.senderId = sender;
    build.duplicate = request.duplicate;
    // Only the exact stored text "1" turns this on. transactionOf then adds name and place records
    // to every giro transaction.
    build.nameOnFollowUp = naw.trimmed() == QLatin1String("1");
    build.principalAccount = request.principalAccount.trimmed().toUpper();
    build.description = request.description;
    // A null or invalid requested date falls back to today.
    build.processingDate = request.processingDate.isValid() ? request.processingDate : build.today;
    build.clubName = Ini().vereniging.verenigingsNaam;
    build.production = request.production;
    // The sequence continues only when the stored last date is today. With stored sequence 41 the
    // first file gets 42, and 99 wraps to 0. On any other day the run starts at 1.
    build.firstSequence =
        DateFromText(lastDate.trimmed()) == build.today ? NextClieOpSequence(numberOr(sequence, 0)) : 1;
    // An unreadable stored value becomes 1, and out-of-range values are clamped: 0 becomes 1, and
    // 1500 becomes 999.
    settings->diskNumber = std::clamp(numberOr(disk, 1), 1, 999);
    if (collection) {
        // Only collections look up account holders. An empty V_TENAAM is not a failure, so the
        // check is on error, not on the map.
        build.holders = accountHolders(connection, error);
        if (!error->isEmpty())
            return false;
    }
    return true;
}

// Claims the counters for the files of this run: written in the run's
// transaction, so that another workstation's run waits for it or fails
// instead of taking the same file id, and committed only with the files.
bool moveCounters(Connection &connection, const RunSettings &settings, const ClieOpBuildResult &built, QString *error)
{
    // Steps once per file after the first, as write() does. Starting at 998 with three files gives
    // 998, 999, 1, so lastDisk is 1 and the stored next disk number becomes 2.
    const int lastDisk = [&] {
        int disk = settings.diskNumber;
        for (int i = 1; i < built.files.size(); ++i)
            disk = NextClieOpDiskNumber(disk);
        return disk;
    }();
    // Stores the last file's own sequence. The next run on the same day adds one to it in
    // readRunSettings. built.files is never empty here, because BuildClieOpFiles returns files
    // only when ok.
    return writeSetting(connection, clieopCategory, sequenceName, QString::number(built.files.last().sequence),
                        error) &&
           writeSetting(connection, clieopCategory, diskNumberName, QString::number(NextClieOpDiskNumber(lastDisk)),
                        error) &&
           writeSetting(connection, clieopCategory, lastDateName, DateToText(settings.build.today), error);
}

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed or short
// write leaves any earlier file at path as it was.
bool saveFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QStringLiteral("Het bestand %1 kon niet worden geschreven: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

// Removal failures are ignored. failed() is the only caller.
void removeFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        QFile::remove(path);
}

// Holds the state of one run. connection and request are held by reference and must outlive run().
// Because result and written accumulate, each object serves a single run() call.
class FileRun
{
public:
    FileRun(Connection &connection, const ClieOpFileRequest &request, Progress *progress)
        : connection(connection)
        , request(request)
        , progress(progress)
    {}

    ClieOpFileResult run();

private:
    bool check();
    bool write(const ClieOpBuildResult &built);
    // Only records the text for run() to pass on to abandon. Files are removed later by failed().
    bool fail(const QString &text)
    {
        result.error = text;
        return false;
    }
    ClieOpFileResult failed(const QString &text);

    Connection &connection;
    const ClieOpFileRequest &request;
    Progress *progress;
    // Absolute path ending in '/', set by check(), so write() can join it with a file name by
    // plain concatenation.
    QString directory;
    // Read once in check() and filled once per built file in write().
    QStringList letterTemplate;
    RunSettings settings;
    QStringList written; // every file written so far, removed again on failure
    ClieOpFileResult result;
};

// Deletes both copies of every bank file saved so far and clears the paths from the result, so a
// caller never receives paths from a partial run.
ClieOpFileResult FileRun::failed(const QString &text)
{
    removeFiles(written);
    written.clear();
    result.ok = false;
    result.error = text;
    result.filePaths.clear();
    result.letterPath.clear();
    return result;
}

// Everything that can be checked before anything is written.
bool FileRun::check()
{
    QString error;
    QString clubAccount;
    if (!readSetting(connection, QStringLiteral("Licentie"), QStringLiteral("RekNrLic"), QString(), &clubAccount,
                     &error)) {
        result.error = error;
        return false;
    }
    // Only the presence of the account is tested here. Whether it starts with 'P' then picks the
    // giro or the bank letter template below.
    if (clubAccount.trimmed().isEmpty()) {
        result.error = QStringLiteral("Het bankrekeningnr van de licentiehouder ontbreekt.");
        return false;
    }
    // Surrounding spaces are ignored, and an empty path is refused rather than taken as the
    // current directory.
    const QString typed = QDir::fromNativeSeparators(request.directory.trimmed());
    if (typed.isEmpty() || !QFileInfo(typed).isDir()) {
        result.error = QStringLiteral("Opgegeven direcotory bestaat niet.");
        return false;
    }
    directory = QDir(typed).absolutePath();
    if (!directory.endsWith(u'/'))
        directory += u'/';
    // The letter's template is read before anything is written, so that a
    // missing template cannot leave a file behind.
    if (!ReadLetterTemplate(clubAccount.trimmed().startsWith(u'P', Qt::CaseInsensitive), &letterTemplate, &error)) {
        result.error = error;
        return false;
    }
    // write() saves the program's copies and the letter into this folder, so it must exist before
    // anything is written.
    const QString dataFolder = QuorixDataFolder();
    if (!QDir().mkpath(dataFolder)) {
        result.error = QStringLiteral("De map %1 kon niet worden aangemaakt.").arg(dataFolder);
        return false;
    }
    return true;
}

// For each file, saves the program's copy and then the bank's copy, adding each path to written
// right after it succeeds, so failed() removes exactly what exists. One letter then covers all
// files of the run.
bool FileRun::write(const ClieOpBuildResult &built)
{
    QString error;
    QStringList letter;
    int disk = settings.diskNumber;
    for (int i = 0; i < built.files.size(); ++i) {
        const ClieOpBuiltFile &file = built.files.at(i);
        // Same stepping as moveCounters: the first file uses settings.diskNumber and each later
        // one the next number, with 999 wrapping to 1.
        if (i > 0)
            disk = NextClieOpDiskNumber(disk);
        const QString name = ClieOpFileName(disk);
        const QByteArray bytes = ClieOpFileBytes(file.records);
        // The program's own copy in its data folder, then the bank's copy.
        const QString own = QDir(QuorixDataFolder()).filePath(name);
        if (!saveFile(own, bytes, &error))
            return fail(error);
        written.append(own);
        const QString copy = directory + name;
        if (!saveFile(copy, bytes, &error))
            return fail(error);
        written.append(copy);
        // Only the bank's copies are reported, and transactions and total add up over all files of
        // the run.
        result.filePaths.append(copy);
        result.transactions += file.transactions;
        result.total += file.total;

        ClieOpLetterItems items;
        items.clubName = Ini().vereniging.verenigingsNaam;
        items.clubPlace = Ini().vereniging.vestigingsPlaats;
        items.processingDate = settings.build.processingDate;
        items.transactions = file.transactions;
        items.total = file.total;
        items.principalAccount = request.principalAccount.trimmed();
        items.hash = file.hash;
        items.fileName = name;
        items.fileId = file.fileId;
        items.today = settings.build.today;
        items.kind = request.kind;
        items.clubPostcode = settings.clubPostcode;
        items.clubAddress = settings.clubAddress;
        items.directory = directory;
        // A form-feed line starts each later file's part of the letter on a new page.
        if (i > 0)
            letter.append(QStringLiteral("\f"));
        letter += FillLetterTemplate(letterTemplate, items);
    }
    // Always the same name in the data folder, so each run replaces the previous run's letter.
    result.letterPath = QDir(QuorixDataFolder()).filePath(LetterFileName);
    if (!WriteLetter(result.letterPath, letter, &error))
        return fail(error);
    return true;
}

// Checks that need no transaction run first. Everything that moves counters happens inside the
// transaction. Files are written before the commit, so a failed write rolls the counters back.
ClieOpFileResult FileRun::run()
{
    if (!check())
        return result;
    Transaction transaction(connection);
    if (!transaction.isActive())
        return failed(QStringLiteral("De database kon geen transactie beginnen."));
    // A run inside the caller's transaction leaves it to be rolled back.
    const auto abandon = [&](const QString &text) {
        transaction.rollback();
        return failed(text);
    };
    QString error;
    if (!readRunSettings(connection, request, &settings, &error))
        return abandon(error);
    // An empty principal account in the request stops the run before anything is built.
    if (settings.build.principalAccount.isEmpty())
        return abandon(QStringLiteral("Het bankrekeningnr van de licentiehouder ontbreekt."));
    // progress is optional, and a null pointer skips both calls.
    if (progress)
        progress->Start(QStringLiteral("Aanmaken bestand"), false, int(request.rows.size()), false);
    const ClieOpBuildResult built = BuildClieOpFiles(settings.build, request.rows);
    if (progress)
        progress->Finish();
    // When no row had a positive amount, the stored GeenPosten message is shown instead of the
    // builder's own text.
    if (!built.ok)
        return abandon(built.noTransactions ? StoredMessageText(QStringLiteral("GeenPosten")) : built.error);
    // Only production runs move the counters, so a test run leaves the next run's disk number and
    // sequence as they were.
    if (request.production && !moveCounters(connection, settings, built, &error))
        return abandon(error);
    if (!write(built))
        return abandon(result.error);
    // If the commit fails, the counters are rolled back and failed() deletes the files already
    // written, keeping files and counters in step.
    if (!transaction.commit())
        return abandon(QStringLiteral("De tellers van het bankbestand konden niet worden vastgelegd; er is geen "
                                      "bestand gemaakt."));
    result.ok = true;
    return result;
}

} // namespace

// Each call uses a fresh FileRun, so no state carries over between runs.
ClieOpFileResult CreateClieOpFile(Connection &connection, const ClieOpFileRequest &request, Progress *progress)
{
    FileRun run(connection, request, progress);
    return run.run();
}
