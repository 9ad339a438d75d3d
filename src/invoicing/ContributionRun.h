#pragma once

#include "ContributionRules.h"

#include "bookkeeping/BookkeepingSettings.h"
#include "selections/SelectionTypes.h"
#include "shared/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Connection;
class Progress;
class TdmLeden;

// The two pages of the invoice run: a contribution per payment period, or
// one fixed amount for every selected member.
enum class InvoiceRunKind { Contribution, FixedAmount };

// The reference field value that names a co-resident by full name.
inline const QString FullNameReference = QStringLiteral("VOLLENAAM");

// Everything the run asks the user.
struct ContributionRunOptions
{
    InvoiceRunKind kind = InvoiceRunKind::Contribution;
    std::optional<SelectionResult> selection; // every current member when not given
    QString selectionDescription;
    QString shortDescription; // 13
    QString longDescription;  // 32
    QDate invoiceDate;        // null: today
    QString account;          // the page's account (REKNR1)
    // Contribution page.
    QString periodLetters; // the ticked periods' letters
    QDate ageReference;    // null: today
    QDate registrationDate;
    Money surcharge;
    // Fixed-amount page.
    Money fixedAmount;
    QString lineDescription; // 40
    // Co-residents on the main resident's invoice, with the field that names them.
    bool households = false;
    QString referenceField = FullNameReference;
    // The moment the invoice numbers are made of; null: now.
    QDateTime moment;
};

// One line of a planned invoice, and of the processing list.
struct PlannedLine
{
    qint64 memberRecordId = 0;
    QString description; // REGOMSCHR, 40
    QString referenceField;
    QString reference; // the calculated reference, with the household option
    Money periodAmount;
    Money fee;
    Money amount() const { return periodAmount + fee; }
};

struct PlannedInvoice
{
    qint64 holderRecordId = 0;
    QString holderName; // "Naam, Voorletters Tussenvoegsel"
    QString shortDescription;
    QString longDescription;
    Money base; // SUB1 before VAT
    Money fee;  // SUB2 before VAT
    QList<PlannedLine> lines;
    QString invoiceId;  // NOTA_RECID, once written
    Money invoiceTotal; // NOTABEDR, once written
};

// What a run would write or wrote.
struct ContributionRunResult
{
    bool ok = false;
    bool cancelled = false;
    QString error; // the reason, when not ok
    QList<PlannedInvoice> invoices;
    int lineCount = 0;
    Money total;        // the sum of the line amounts
    Money invoiceTotal; // the sum of NOTABEDR (with VAT on top), once written
    bool written = false;
};

// The contribution run: turns the selected members into invoices. Plan()
// computes what would be invoiced and writes nothing; Write() writes a plan
// in one transaction (invoices, lines, their postings when the bookkeeping
// is on, and the dates of the run), so that a failure or a cancel leaves
// nothing of the run behind.
class ContributionRun
{
public:
    ContributionRun(Connection &connection, TdmLeden &members);

    ContributionRunResult Plan(const ContributionRunOptions &options, Progress *progress = nullptr);
    ContributionRunResult Write(ContributionRunResult plan, const ContributionRunOptions &options,
                                Progress *progress = nullptr);
    // Plan, then Write unless dryRun.
    ContributionRunResult Run(const ContributionRunOptions &options, bool dryRun, Progress *progress = nullptr);

    const ContributionSettings &Settings() const { return settings; }
    const ContributionTables &Tables() const { return tables; }
    // Reads settings and code tables again (Plan does so too).
    bool Prepare(QString *error);

private:
    struct Entry;
    bool readTables(QString *error);
    std::optional<qint64> holderOf(const QString &postcode, const QString &nummer, const QString &account, qint64 self,
                                   QString *error);
    void flush(QList<Entry> &waiting, const ContributionRunOptions &options, ContributionRunResult &result);
    bool checkAccounts(const ContributionRunOptions &options, const ContributionRunResult &plan, QString *error);

    Connection &connection;
    TdmLeden &members;
    ContributionSettings settings;
    ContributionTables tables;
    BookkeepingSettings bookkeeping;
    QHash<QString, QList<QPair<qint64, QString>>> residentsCache; // address -> main residents (id, account)
    QHash<qint64, QString> names;
};

// The date of the last run ("Nota"/"LaatsteNotaAanmaak"), null when none.
QDate LastInvoiceRunDate();

// "Contributie"/name ("StartDatum", "InschrijfDatum") as stored, else 1
// January of this year.
QDate StoredRunDate(const QString &name);

// The messages a finished run shows: "Aantal nota's: n\rTotaalbedrag: t".
QString InvoiceRunSummary(const ContributionRunResult &result);

// "Aantal nota's:" n "|Aantal detailregels:" m "|Totaalbedrag: " t, the
// processing list's header line.
QString ProcessingListHeader(const ContributionRunResult &result);

// A backup of the database before a run, the next of the series in the
// backup folder of the INI file; the connection is closed meanwhile and
// opened again. The file made, or nothing with the reason.
std::optional<QString> BackupBeforeRun(Connection &connection, QString *error);
