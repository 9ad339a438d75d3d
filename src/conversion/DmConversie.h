#pragma once

#include "shared/DbfReader.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <functional>
#include <memory>

class Connection;
class Progress;
class Prompter;
struct ConversionStep;
struct ConversionContext;

// Where the lines of the conversion log go (the log window, standard output).
using ConversionLog = std::function<void(const QString &line)>;

struct ConversionOptions
{
    QString folder;       // the version-5 data folder
    QString databaseFile; // the database the connection is on, for the backup
    QString backupFolder; // where the backup made before anything is written goes
    bool makeBackup = true;
};

struct ConversionOutcome
{
    bool ok = false; // the run reached the end and was committed
    bool financialRolledBack = false;
    int relationErrors = 0;
    QString backupFile;      // the backup made before anything was written
    QString error;           // why the run stopped, leaving the database as it was
    QHash<int, int> written; // records written per step number
};

// The conversion of a version-5 data folder (its DBF tables, memo files and
// old settings file) into an empty database, in the steps of the old
// program: groups, members with their group memberships, code tables, list
// and label definitions, extra-field settings, VAT codes, disk numbers,
// creditors, ledger accounts, then the financial part (purchase invoices and
// their lines, invoices, invoice lines, payment references, depreciations,
// journal lines), the conversion mark and the settings.
//
// The whole run is one transaction, each record under a savepoint of its
// own: a record that fails is rolled back, logged and skipped; a run that
// stops early leaves the database as it was, so that it can be converted
// again; the financial part is rolled back to the savepoint before it. A
// verified backup is made before anything is written.
//
// Questions (relation errors) go through the prompter; texts go to the log.
class Tdmconversie
{
public:
    Tdmconversie(Connection &connection, ConversionLog log, Prompter &prompter, Progress *progress = nullptr);
    ~Tdmconversie();

    // "In deze folder is (geen) ledenbestand gevonden." and whether it is.
    static bool FolderHoldsMembers(const QString &folder);
    static QString FolderText(bool holdsMembers);
    // The member tables of a folder: every ".dbf" whose name contains
    // "leden01", sorted by name.
    static QStringList MemberFiles(const QString &folder);

    ConversionOutcome run(const ConversionOptions &options);

    // For the status bar: the table being read and the records done.
    std::function<void(const QString &table, int records)> onTable;

private:
    bool runStep(const ConversionStep &step, ConversionContext &context, QString *fatal);
    bool runMembers(ConversionContext &context, QString *fatal);
    void runFinancialPart(ConversionContext &context, const QList<ConversionStep> &steps);
    void rollBackFinancialPart(ConversionContext &context);
    void takeOverSettings(ConversionContext &context);
    void convertRecord(const ConversionStep &step, ConversionContext &context, int *written);

    Connection &connection;
    ConversionLog log;
    Prompter &prompter;
    Progress *progress;
};
