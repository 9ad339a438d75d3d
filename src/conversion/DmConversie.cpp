/*
 * Converts the old program's dBase tables into the database inside one transaction. run refuses a
 * database that is not empty or a folder without a member file, and can first make a backup. It
 * then runs the non-financial steps in order: step 2 through runMembers, the others through
 * runStep. The financial steps follow under one shared savepoint, which alone is rolled back when
 * one of them fails or the user stops after relation errors. Next come the conversion mark, the
 * quorix.ini settings, the record id generator and the commit; any fatal error before the commit
 * rolls back everything. Each record is written under its own savepoint, so a bad record is only
 * logged.
 */
#include "DmConversie.h"

#include "ConversionRules.h"
#include "ConversionSteps.h"
#include "DatabaseState.h"

#include "members/MemberWriter.h"
#include "shared/Backup.h"
#include "shared/Connection.h"
#include "shared/IniFile.h"
#include "shared/MemberRules.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"
#include "shared/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString recordFailure = QStringLiteral("Fout bij inlezen record :");
// Default for a setting missing from quorix.ini, so that missing can be told apart from a value
// that is really there.
const QString settingsAbsent = QString(16, QLatin1Char('$'));

QString line55()
{
    return QString(55, QLatin1Char('='));
}

// Map keys are compared trimmed and upper-cased, so " a12 " and "A12" find the same member.
QString key(const QString &text)
{
    return text.trimmed().toUpper();
}

} // namespace

Tdmconversie::Tdmconversie(Connection &connection, ConversionLog log, Prompter &prompter, Progress *progress)
    : connection(connection)
    , log(std::move(log))
    , prompter(prompter)
    , progress(progress)
{}

Tdmconversie::~Tdmconversie() = default;

QStringList Tdmconversie::MemberFiles(const QString &folder)
{
    QStringList files;
    const QStringList entries = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &entry : entries) {
        const QString lower = entry.toLower();
        // Any name containing leden01 in any case is taken, such as LEDEN01.DBF or xleden01b.dbf;
        // the files are read in case-insensitive name order.
        if (lower.contains(QLatin1String("leden01")) && lower.endsWith(QLatin1String(".dbf")))
            files << QDir(folder).filePath(entry);
    }
    return files;
}

bool Tdmconversie::FolderHoldsMembers(const QString &folder)
{
    return !DbfReader::FindFile(folder, QStringLiteral("leden01.dbf")).isEmpty();
}

QString Tdmconversie::FolderText(bool holdsMembers)
{
    return holdsMembers ? QStringLiteral("In deze folder is een ledenbestand gevonden.")
                        : QStringLiteral("In deze folder is geen ledenbestand gevonden.");
}

// One record under a savepoint of its own: false (rolled back to it) when
// the write failed.
void Tdmconversie::convertRecord(const ConversionStep &step, ConversionContext &context, int *written)
{
    const DbfReader &table = *context.table;
    QVariantHash values;
    // Records the step's filter rejects are skipped silently: they are neither written nor counted
    // as errors.
    if (step.include && !step.include(context, table))
        return;
    // A failed prepare counts as a relation error, which runFinancialPart may turn into a
    // question; the record is logged whatever logFailures says.
    if (step.prepare && !step.prepare(context, table, values)) {
        ++context.stepRelationErrors;
        log(recordFailure + table.rawText());
        return;
    }
    QSqlQuery &statement = *context.statement;
    // Binding is by position: a value set by prepare under the upper-case parameter name wins,
    // else the old field OldFieldFor finds, or null when none matches.
    for (int i = 0; i < context.parameters.size(); ++i) {
        const ProcedureParameter &parameter = context.parameters[i];
        const QString name = parameter.name.toUpper();
        if (values.contains(name))
            statement.bindValue(i, values.value(name));
        else
            statement.bindValue(i, OldValue(table, OldFieldFor(step, table, name), parameter, step.textsAsStored));
    }
    // The savepoint lets one failing record be undone without losing the records already written
    // in the same transaction.
    RecordSavepoint savepoint(connection);
    if (!savepoint.isActive() || !ExecWithLockTimeout(statement)) {
        savepoint.undo();
        if (step.logFailures)
            log(recordFailure + table.rawText());
        return;
    }
    QVariantMap outputs;
    // Only the first output row is read; its column names are upper-cased so after can look them
    // up.
    if (context.hasOutputs && statement.next()) {
        const QSqlRecord record = statement.record();
        for (int i = 0; i < record.count(); ++i)
            outputs.insert(record.fieldName(i).toUpper(), statement.value(i));
    }
    // The result is freed before the savepoint is released, because the same statement is bound
    // again for the next record.
    statement.finish();
    savepoint.keep();
    if (step.after)
        step.after(context, table, outputs);
    ++*written;
}

bool Tdmconversie::runStep(const ConversionStep &step, ConversionContext &context, QString *fatal)
{
    log(step.title);
    log(line55());
    const QString path = DbfReader::FindFile(context.options.folder, step.file);
    // The old tables are read with the IBM850 code page.
    DbfReader table("IBM850");
    if (path.isEmpty()) {
        *fatal = QStringLiteral("Het bestand %1 ontbreekt in %2.").arg(step.file, context.options.folder);
        return false;
    }
    if (!table.open(path, fatal))
        return false;
    if (onTable)
        onTable(step.file, 0);
    // Emptying runs inside the transaction, so a later rollback also brings back the emptied rows.
    if (!step.emptied.isEmpty()) {
        QSqlQuery empty = connection.query();
        // A table that cannot be emptied would get the old rows beside its own.
        if (!empty.exec(QStringLiteral("DELETE FROM \"%1\"").arg(step.emptied))) {
            log(QStringLiteral("Fout bij het legen van de %1 tabel").arg(step.emptied));
            *fatal = QStringLiteral("Fout bij het legen van de %1 tabel: %2")
                         .arg(step.emptied, DatabaseErrorText(empty.lastError()));
            return false;
        }
    }
    if (!PrepareStepStatement(connection, step, context, fatal))
        return false;
    // The context points at this local table only during the loop and is cleared afterwards, so no
    // callback outside the loop sees it.
    context.table = &table;
    context.stepRelationErrors = 0;
    if (progress)
        progress->SetTextAndTotal(step.title, table.recordCount());
    int written = 0;
    int deleted = 0;
    for (int i = 0; i < table.recordCount(); ++i) {
        table.readRecord(i);
        if (table.isDeleted())
            ++deleted;
        else
            convertRecord(step, context, &written);
        if (progress)
            progress->Step();
        // The table callback fires on the first record, on every 50th after it and on the last:
        // with 120 records, at 1, 51, 101 and 120.
        if (onTable && (i % 50 == 0 || i + 1 == table.recordCount()))
            onTable(step.file, i + 1);
    }
    context.table = nullptr;
    context.statement.reset();
    if (deleted > 0)
        log(QStringLiteral("Verwijderde records overgeslagen : %1").arg(deleted));
    log(step.result + QString::number(written));
    context.outcome.written.insert(step.number, written);
    return true;
}

bool Tdmconversie::runMembers(ConversionContext &context, QString *fatal)
{
    log(QStringLiteral("Overnemen ledenbestand"));
    log(line55());
    const QStringList files = MemberFiles(context.options.folder);
    if (files.isEmpty()) {
        *fatal = QStringLiteral("Er is geen ledenbestand (leden01.dbf) in %1.").arg(context.options.folder);
        return false;
    }
    // Group relations are read before the first member, so each member's groups can be added right
    // after it is written.
    if (!ReadGroupRelations(context, fatal))
        return false;
    const MemberFieldDefinitions definitions = ReadMemberFieldDefinitions(connection);
    MemberWriter writer(connection, definitions);
    QSqlQuery changed = connection.query();
    changed.prepare(QStringLiteral("UPDATE LEDEN SET GEWIJZIGD = ? WHERE RECORD_ID = ?"));
    QSqlQuery group = connection.query();
    group.prepare(QStringLiteral("EXECUTE PROCEDURE SP_GROEPREL_ADD(?, ?)"));
    int written = 0;
    for (const QString &file : files) {
        DbfReader table("IBM850");
        if (!table.open(file, fatal))
            return false;
        if (onTable)
            onTable(QFileInfo(file).fileName(), 0);
        if (progress)
            progress->SetTextAndTotal(QStringLiteral("Overnemen ledenbestand"), table.recordCount());
        for (int i = 0; i < table.recordCount(); ++i) {
            table.readRecord(i);
            if (progress)
                progress->Step();
            if (onTable && (i % 50 == 0 || i + 1 == table.recordCount()))
                onTable(QFileInfo(file).fileName(), i + 1);
            if (table.isDeleted())
                continue;
            MemberRow row = OldMember(table);
            RecordSavepoint savepoint(connection);
            changed.bindValue(1, QVariant());
            bool ok = savepoint.isActive() && writer.insert(row, MemberWriteRules{});
            if (ok) {
                // GEWIJZIGD is copied as -1 or 0 by a separate update of the row whose RECORD_ID
                // the insert left in row; if either fails, both are undone by the same savepoint.
                changed.bindValue(0, table.logical(QStringLiteral("GEWIJZIGD")) ? -1 : 0);
                changed.bindValue(1, row[Lid::RECORD_ID]);
                ok = ExecWithLockTimeout(changed);
            }
            if (!ok) {
                savepoint.undo();
                log(recordFailure + table.rawText());
                continue;
            }
            savepoint.keep();
            const qint64 newId = row[Lid::RECORD_ID].toLongLong();
            const QString oldId = key(table.text(QStringLiteral("RECORDID")));
            // The old RECORDID is mapped, trimmed and upper-cased, to the new id for the steps
            // that follow.
            context.memberMap.insert(oldId, newId);
            ++written;
            for (const QString &code : context.groupRelations.values(oldId)) {
                // Each group membership has its own savepoint: a failure logs that groeprel row's
                // raw text but keeps the member.
                RecordSavepoint membership(connection);
                group.bindValue(0, newId);
                group.bindValue(1, code);
                if (!membership.isActive() || !ExecWithLockTimeout(group)) {
                    membership.undo();
                    log(recordFailure + context.groupRelationRaw.value(oldId + QLatin1Char('|') + code));
                } else {
                    membership.keep();
                }
            }
        }
    }
    log(QStringLiteral("Overgenomen leden : ") + QString::number(written));
    // The member count is stored under step number 2, the step the engine runs itself.
    context.outcome.written.insert(2, written);
    return true;
}

void Tdmconversie::rollBackFinancialPart(ConversionContext &context)
{
    prompter.information(QStringLiteral("De conversie van de finaciële administratie wordt nu teruggedraaid."));
    // Uses the name of the savepoint runFinancialPart opened without creating a new one, so undo
    // returns to the state before the first financial step.
    RecordSavepoint financial(connection, QStringLiteral("CONVERSIE_FINANCIEEL"), false);
    if (financial.undo()) {
        prompter.information(QStringLiteral("De conversie van de finaciële administratie is teruggedraaid."));
        log(QStringLiteral("De conversie van de finaciële administratie is teruggedraaid."));
        context.outcome.financialRolledBack = true;
        // The counts of steps 16 to 22 are dropped from the outcome, since those rows were rolled
        // back.
        for (int number = 16; number <= 22; ++number)
            context.outcome.written.remove(number);
    } else {
        const QString text = QStringLiteral("Fout bij het terugdraaien van de conversie van de finaciële "
                                            "administratie.\n\rVoer de conversie van alleen de ledenadministratie "
                                            "opnieuw uit op een lege database.");
        prompter.warning(text);
        log(text);
    }
}

void Tdmconversie::runFinancialPart(ConversionContext &context, const QList<ConversionStep> &steps)
{
    // All financial steps share this savepoint and stay or go as a whole; if it cannot be made,
    // none of them runs and the conversion carries on without them.
    RecordSavepoint financial(connection, QStringLiteral("CONVERSIE_FINANCIEEL"));
    if (!financial.isActive()) {
        log(QStringLiteral("De financiële administratie kan niet worden overgenomen: ") +
            DatabaseErrorText(connection.database().lastError()));
        return;
    }
    bool anyRelationErrors = false;
    for (const ConversionStep &step : steps) {
        if (!step.financial)
            continue;
        QString fatal;
        // A fatal error here rolls back only the financial part; the members and the rest of run
        // go on.
        if (!runStep(step, context, &fatal)) {
            log(fatal);
            prompter.warning(fatal);
            rollBackFinancialPart(context);
            return;
        }
        context.outcome.relationErrors += context.stepRelationErrors;
        // Every relation error is added to the outcome, but only a step with errors and a phrase
        // asks the user whether to go on.
        if (context.stepRelationErrors == 0 || step.relationPhrase.isEmpty()) {
            anyRelationErrors = anyRelationErrors || (context.stepRelationErrors > 0 && !step.relationPhrase.isEmpty());
            continue;
        }
        anyRelationErrors = true;
        const QString question =
            QStringLiteral("Er zijn %1 relatiefouten geconstateerd ").arg(context.stepRelationErrors) +
            step.relationPhrase + QStringLiteral("\n\r") +
            QStringLiteral("Wilt U toch doorgaan met het converteren van de financiële gegevens?");
        // Declining rolls back the whole financial part, including steps already accepted.
        if (!prompter.confirm(question)) {
            log(QStringLiteral("Het overnemen van de financiële gegevens is gestopt."));
            rollBackFinancialPart(context);
            return;
        }
    }
    // Releasing the savepoint keeps the financial rows; they are still committed or rolled back
    // with the outer transaction.
    financial.keep();
    if (anyRelationErrors)
        prompter.information(QStringLiteral(
            "Er zijn relatiefouten bij het converteren van de financiële administratie geconstateerd.\n\r"
            "De afgekeurde records zijn naar het logbestand geschreven.\n\r"
            "Controleer binnen Quorix de geconverteerde financiële gegevens."));
}

void Tdmconversie::takeOverSettings(ConversionContext &context)
{
    log(QStringLiteral("Overnemen instellingen uit quorix.ini"));
    log(line55());
    IniFile old;
    const QString path = DbfReader::FindFile(context.options.folder, QStringLiteral("quorix.ini"));
    if (!path.isEmpty())
        old.load(path);
    QSqlQuery rows = connection.query();
    QList<QStringList> settings;
    // A failing query leaves the list empty, so no settings are taken over and the log shows 0.
    if (rows.exec(QStringLiteral("SELECT SECTIE, VELD, STANDAARD FROM CONVERSIE_VELDEN ORDER BY SECTIE, VELD")))
        while (rows.next())
            settings << QStringList{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()};
    rows.finish();
    // Each setting on its own: one that cannot be written is logged, not counted.
    QSqlQuery write = connection.query();
    write.prepare(QStringLiteral("EXECUTE PROCEDURE SP_INSTELLINGEN_UPD(?, ?, ?)"));
    int count = 0;
    for (const QStringList &setting : settings) {
        // The ini value is used whenever the key exists, else the STANDAARD column. A key that is
        // present but blank gives an empty value and is skipped, with no fallback to the default.
        QString value = old.value(setting[0], setting[1], settingsAbsent);
        if (value == settingsAbsent)
            value = setting[2];
        if (value.isEmpty())
            continue;
        RecordSavepoint savepoint(connection);
        write.bindValue(0, setting[0]);
        write.bindValue(1, setting[1]);
        write.bindValue(2, value);
        if (!savepoint.isActive() || !ExecWithLockTimeout(write)) {
            const QString reason = DatabaseErrorText(write.lastError());
            savepoint.undo();
            log(QStringLiteral("Fout bij overnemen instelling %1/%2: %3").arg(setting[0], setting[1], reason));
            continue;
        }
        savepoint.keep();
        ++count;
    }
    log(QStringLiteral("Overgenomen Instellingen : ") + QString::number(count));
}

ConversionOutcome Tdmconversie::run(const ConversionOptions &options)
{
    ConversionContext context;
    context.options = options;
    ConversionOutcome &outcome = context.outcome;
    const ConversionStartState state = CheckConversionStart(connection);
    // A database with members or with the conversion mark is refused before anything is written or
    // backed up.
    if (!state.mayStart()) {
        outcome.error = state.statusText();
        return outcome;
    }
    if (!FolderHoldsMembers(options.folder)) {
        outcome.error = FolderText(false);
        return outcome;
    }
    // The backup is made before the transaction starts; a failed or unverified backup ends the run
    // with its error.
    if (options.makeBackup && !MakeVerifiedBackup(options, &outcome.backupFile, &outcome.error))
        return outcome;
    if (!outcome.backupFile.isEmpty())
        log(QStringLiteral("Backup gemaakt : ") + QDir::toNativeSeparators(outcome.backupFile));

    if (!connection.beginTransaction()) {
        outcome.error = DatabaseErrorText(connection.database().lastError());
        return outcome;
    }
    // stop rolls back the whole transaction, members included, and returns the outcome with ok
    // still false.
    auto stop = [&](const QString &error) {
        connection.rollback();
        outcome.error = error;
        log(error);
        log(QStringLiteral("De conversie is gestopt; de database is niet gewijzigd."));
        return outcome;
    };

    QString fatal;
    const QList<ConversionStep> steps = ConversionSteps();
    for (const ConversionStep &step : steps) {
        // Steps run in list order up to the first financial step; the financial steps are left to
        // runFinancialPart.
        if (step.financial)
            break;
        // Step 2 goes to runMembers, which reads every leden01 file instead of one table.
        const bool ok = step.number == 2 ? runMembers(context, &fatal) : runStep(step, context, &fatal);
        if (!ok)
            return stop(fatal);
    }
    runFinancialPart(context, steps);

    QString error;
    // Without the mark the run is stopped and rolled back, never committed.
    if (!WriteConversionMark(connection, &error))
        return stop(error);
    takeOverSettings(context);
    // This runs after every invoice step, so the generator is moved past the highest invoice id
    // taken over.
    AdvanceRecordIdGenerator(connection, context);
    if (!connection.commit())
        return stop(DatabaseErrorText(connection.database().lastError()));
    log(QStringLiteral("Conversie voltooid."));
    outcome.ok = true;
    return outcome;
}
