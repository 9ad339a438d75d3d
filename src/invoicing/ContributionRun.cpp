/*
 * Plans and then writes a batch of invoices for a member selection. Plan reads the settings and
 * code tables, walks the selected members in address order and works out each member's share from
 * the contribution rules or a fixed amount. With households on, it gathers the members of one
 * address onto the invoice of a main resident, building PlannedInvoices without writing anything.
 * Write checks the bookkeeping accounts and then, in one transaction, creates each invoice with
 * its lines and bookings, stores the run dates and commits, or rolls everything back. Run chains
 * the two and stops after Plan on a dry run.
 */
#include "ContributionRun.h"

#include "shared/Money.h"
#include "bookkeeping/Invoices.h"
#include "core/QrxSysteemVar.h"
#include "data/ClientDataset.h"
#include "members/DmLeden.h"
#include "members/MemberRecordRules.h"
#include "selections/ApplySelection.h"
#include "shared/Backup.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The setting category and name that hold the date of the last run; Write stores it and
// LastInvoiceRunDate reads it.
const QString notaCategory = QStringLiteral("Nota");
const QString lastRunName = QStringLiteral("LaatsteNotaAanmaak");

// The grouping key ignores case and surrounding spaces, so "1234ab " and "1234AB" are the same
// address.
QString addressKey(const QString &postcode, const QString &nummer)
{
    return postcode.trimmed().toUpper() + u'|' + nummer.trimmed().toUpper();
}

QString storedText(const QString &key, const QString &argument = QString())
{
    return StoredMessageText(key, argument);
}

bool storeSetting(Connection &connection, const QString &category, const QString &name, const QString &value,
                  QString *error)
{
    // Category and name are upper-cased before the update. On failure the error takes the
    // database's shown text, or else otherError.
    const ProcedureResult result =
        CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"), {category.toUpper(), name.toUpper(), value});
    if (!result.ok)
        *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
    return result.ok;
}

// Invoice numbers are made of the holder's first three characters and the
// moment in hundredths of a second: each prefix takes the next hundredth it
// has not used yet, so a run of thousands of invoices needs no retries.
class InvoiceMoments
{
public:
    explicit InvoiceMoments(const QDateTime &start)
        : start(start)
    {}
    // Example: three holders whose prefixes match get start, start + 10 ms and start + 20 ms; a
    // holder with a different prefix starts again at start.
    QDateTime next(const QString &recordId)
    {
        const QString prefix = MakeInvoiceId(recordId, start).left(3);
        const qint64 used = nextStep.value(prefix, 0);
        nextStep.insert(prefix, used + 1);
        return start.addMSecs(used * 10);
    }

private:
    QDateTime start;
    // The number of hundredths already handed out for each prefix.
    QHash<QString, qint64> nextStep;
};

// The display name of a member the selection left out (a main resident).
QString memberName(Connection &connection, qint64 recordId)
{
    // Used only for holders that have no name from the dataset, such as a main resident outside
    // the selection. Returns empty when the query fails or finds no row.
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT NAAM, VOORLETTERS, TUSSENVOEGSEL FROM LEDEN WHERE RECORD_ID = ?"));
    query.addBindValue(recordId);
    if (!query.exec() || !query.next())
        return QString();
    return MemberDisplayName(MemberNameStyle::SurnameFirst, query.value(0).toString().trimmed(),
                             query.value(1).toString().trimmed(), query.value(2).toString().trimmed());
}

} // namespace

// One member's share waiting for its invoice. holder is the member whose invoice takes it, which
// is the member itself without households. processed marks entries that flush has already grouped.
struct ContributionRun::Entry
{
    qint64 member = 0;
    qint64 holder = 0;
    QString description;
    Money periodAmount;
    Money fee;
    int periodIndex = -1;
    bool processed = false;
};

ContributionRun::ContributionRun(Connection &connection, TdmLeden &members)
    : connection(connection)
    , members(members)
{}

bool ContributionRun::Prepare(QString *error)
{
    // Settings are re-read and the caches emptied on every call, so one ContributionRun can serve
    // several runs after the settings change.
    settings = ReadContributionSettings();
    bookkeeping = ReadBookkeepingSettings();
    residentsCache.clear();
    names.clear();
    return readTables(error);
}

bool ContributionRun::readTables(QString *error)
{
    // Starts from empty tables each time, so rows from an earlier run never mix in.
    tables = ContributionTables();
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT BEDRAGCODE, CONTRIB, INSCHRIJFG FROM V_BEDRAGCODES"))) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    while (query.next())
        tables.amountCodes.insert(query.value(0).toString().trimmed().toUpper(),
                                  {DbAmount(query.value(1)), DbAmount(query.value(2))});
    if (!query.exec(QStringLiteral("SELECT VANAF, CONTRIB, INSCHRIJFG FROM V_LEEFTIJDGROEP ORDER BY VANAF"))) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    while (query.next())
        tables.ageGroups.append({query.value(0).toInt(), DbAmount(query.value(1)), DbAmount(query.value(2))});
    // Without groups, groupsOfMember stays empty and addGroups adds nothing.
    if (!settings.useGroups)
        return true;
    // The groups of every member at once, as SP_GROEPEN_PER_LID gives them per member.
    if (!query.exec(
            QStringLiteral("SELECT R.RECORD_ID, R.GROEPSCODE, G.CONTRIB FROM GROEPREL R "
                           "JOIN GROEPEN G ON G.GROEPSCODE = R.GROEPSCODE ORDER BY R.RECORD_ID, R.GROEPSCODE"))) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    // Rows come sorted by code, so each member's description lists its group codes in code order.
    while (query.next())
        tables.groupsOfMember[query.value(0).toLongLong()].append(
            {query.value(1).toString().trimmed(), DbAmount(query.value(2))});
    return true;
}

// Returns the main resident (HOOFDBEW) whose invoice takes this member. With no member account,
// that is the first main resident; otherwise it is the first main resident with the same account;
// failing both, it is the member itself. Residents are cached per address for the whole run. On a
// query failure it sets error and returns nothing.
std::optional<qint64> ContributionRun::holderOf(const QString &postcode, const QString &nummer, const QString &account,
                                                qint64 self, QString *error)
{
    const QString key = addressKey(postcode, nummer);
    if (!residentsCache.contains(key)) {
        QList<QPair<qint64, QString>> mainResidents;
        QSqlQuery query = connection.query();
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT RECORDID, HOOFDBEW, BGNUMMER FROM SP_ALLE_MEDEBEWONERS(?, ?, 0)"));
        query.addBindValue(postcode.trimmed());
        query.addBindValue(nummer.trimmed());
        if (!query.exec()) {
            *error = DatabaseErrorText(query.lastError());
            return std::nullopt;
        }
        while (query.next())
            if (DbToBool(query.value(1).toLongLong()))
                mainResidents.append({query.value(0).toLongLong(), query.value(2).toString().trimmed()});
        residentsCache.insert(key, mainResidents);
    }
    // Example: main residents with accounts X and Y. A member paying from Y goes to the second; a
    // member with no account goes to the first; a member paying from Z is its own holder.
    for (const auto &[id, bank] : residentsCache.value(key))
        if (account.trimmed().isEmpty() || bank == account.trimmed())
            return id;
    return self;
}

ContributionRunResult ContributionRun::Plan(const ContributionRunOptions &options, Progress *progress)
{
    ContributionRunResult result;
    if (!Prepare(&result.error))
        return result;
    // A fixed-amount run needs a positive amount; a contribution run needs at least one period
    // letter.
    if (options.kind == InvoiceRunKind::FixedAmount && options.fixedAmount <= Money()) {
        result.error = storedText(QStringLiteral("Bedrag<=0"));
        return result;
    }
    if (options.kind == InvoiceRunKind::Contribution && options.periodLetters.trimmed().isEmpty()) {
        result.error = QStringLiteral("Er is geen betaalperiode gekozen.");
        return result;
    }
    ClientDataset dataset(QStringLiteral("NotaLeden"));
    if (!members.OpenMemberDataset(dataset, members.BuildMemberQuery(true))) {
        result.error = dataset.lastError();
        return result;
    }
    // The selection is applied only when it has a condition or is a group selection; otherwise
    // every row of the member query is used.
    if (options.selection &&
        (!options.selection->condition.trimmed().isEmpty() || options.selection->isGroupSelection()) &&
        !ApplySelection(dataset, *options.selection)) {
        result.error = QStringLiteral("De selectie %1 kan niet worden gebruikt.").arg(options.selection->description);
        return result;
    }
    // Sorting on postcode and number places the members of one address next to each other, which
    // the sameAddressNext test below relies on.
    dataset.setIndexFieldNames(QStringLiteral("POSTCODE;NUMMER;HOOFDBEW;RECORD_ID"));

    ContributionDates dates;
    dates.ageReference = options.ageReference.isValid() ? options.ageReference : Today();
    // Worked out once per run, since it depends only on the tables and settings.
    dates.feeCanOccur = tables.feeCanOccur(settings);
    dates.registrationDate = options.registrationDate;
    dates.surcharge = options.surcharge;

    const auto field = [&dataset](const char *name) { return dataset.fieldIndex(QString::fromLatin1(name)); };
    const int fRecordId = field("RECORD_ID"), fContributie = field("CONTRIBUTIE"), fBedragcode = field("BEDRAGCODE"),
              fGeboren = field("GEBOREN"), fLidSinds = field("LID_SINDS"), fBetaalper = field("BETAALPER"),
              fBgnummer = field("BGNUMMER"), fPostcode = field("POSTCODE"), fNummer = field("NUMMER"),
              fNaam = field("NAAM"), fVoorletters = field("VOORLETTERS"), fTussenvoegsel = field("TUSSENVOEGSEL");
    const int count = dataset.recordCount();
    if (progress)
        progress->Start(QStringLiteral("Nota's aanmaken (%1)").arg(options.selectionDescription), true, count, false);

    // Entries of the current address are held here until the address changes.
    QList<Entry> waiting;
    for (int row = 0; row < count; ++row) {
        if (progress) {
            progress->Step();
            if (progress->Cancelled()) {
                // A cancelled plan returns before anything has been written, with ok still false.
                result.cancelled = true;
                result.error = QStringLiteral("De run is afgebroken; er zijn geen nota's aangemaakt.");
                return result;
            }
        }
        const auto text = [&](int f) { return dataset.valueAt(row, f).toString().trimmed(); };
        const qint64 id = dataset.valueAt(row, fRecordId).toLongLong();
        // Names are stored for every row, including skipped ones, so flush rarely needs to query a
        // holder's name.
        names.insert(id, MemberDisplayName(MemberNameStyle::SurnameFirst, text(fNaam), text(fVoorletters),
                                           text(fTussenvoegsel)));
        const QString period = text(fBetaalper);
        bool take = true;
        Entry entry;
        entry.member = id;
        if (options.kind == InvoiceRunKind::Contribution) {
            // A member is taken when its BETAALPER occurs in periodLetters, ignoring case, and is
            // one of the configured letters. Example: periodLetters "KM" takes "m" and skips "J".
            take = !period.isEmpty() && options.periodLetters.contains(period, Qt::CaseInsensitive) &&
                   settings.periodIndex(period) >= 0;
            if (take) {
                ContributionMember member;
                member.recordId = id;
                member.personalAmount = DbAmount(dataset.valueAt(row, fContributie));
                member.amountCode = text(fBedragcode);
                member.born = dataset.valueAt(row, fGeboren).toDate();
                member.joined = dataset.valueAt(row, fLidSinds).toDate();
                member.period = period;
                const MemberAmount amount = ComputeMemberAmount(member, tables, settings, dates);
                // One member's period error stops the whole plan.
                if (!amount.error.isEmpty()) {
                    result.error = amount.error;
                    return result;
                }
                // A member with no amount is skipped, but its row still counts when grouping by
                // address.
                take = amount.invoiced;
                entry.periodAmount = amount.periodAmount;
                entry.fee = amount.fee;
                entry.description = CutLineDescription(amount.description);
                entry.periodIndex = settings.periodIndex(period);
            }
        } else {
            // A fixed-amount run takes every row, with no fee and periodIndex -1, so flush keeps
            // the option descriptions.
            entry.periodAmount = options.fixedAmount;
            entry.description = CutLineDescription(options.lineDescription);
        }
        const QString postcode = text(fPostcode);
        const QString nummer = text(fNummer);
        if (take) {
            entry.holder = id;
            if (options.households) {
                // If the lookup fails, holderOf has already filled result.error.
                const std::optional<qint64> holder = holderOf(postcode, nummer, text(fBgnummer), id, &result.error);
                if (!holder)
                    return result;
                entry.holder = *holder;
            }
            waiting.append(entry);
        }
        const bool sameAddressNext =
            options.households && row + 1 < count &&
            addressKey(postcode, nummer) == addressKey(dataset.valueAt(row + 1, fPostcode).toString(),
                                                       dataset.valueAt(row + 1, fNummer).toString());
        // Flushes at each change of address, at the end of the data, or once 10 entries are
        // waiting. Example: 12 taken members at one address give one invoice with 10 lines and a
        // second with 2.
        if (!waiting.isEmpty() && !(sameAddressNext && waiting.size() < 10)) {
            flush(waiting, options, result);
            waiting.clear();
        }
    }
    if (progress)
        progress->Finish();
    // A run with no invoices is not ok and reports "NotFound".
    if (result.invoices.isEmpty()) {
        result.error = storedText(QStringLiteral("NotFound"));
        return result;
    }
    result.ok = true;
    return result;
}

void ContributionRun::flush(QList<Entry> &waiting, const ContributionRunOptions &options, ContributionRunResult &result)
{
    // Groups the waiting entries by holder, in first-seen order, into one invoice per holder.
    for (int first = 0; first < waiting.size(); ++first) {
        if (waiting[first].processed)
            continue;
        const qint64 holder = waiting[first].holder;
        QList<const Entry *> mine;
        for (Entry &entry : waiting)
            if (!entry.processed && entry.holder == holder) {
                entry.processed = true;
                mine.append(&entry);
            }
        PlannedInvoice invoice;
        invoice.holderRecordId = holder;
        invoice.holderName = names.value(holder);
        if (invoice.holderName.isEmpty())
            invoice.holderName = memberName(connection, holder);
        for (const Entry *entry : mine) {
            invoice.base += entry->periodAmount;
            invoice.fee += entry->fee;
        }
        // An invoice whose base is not positive is dropped together with its lines and fee; its
        // entries stay marked as processed.
        if (invoice.base <= Money())
            continue;
        invoice.shortDescription = options.shortDescription;
        invoice.longDescription = options.longDescription;
        // The last entry's period chooses the stored descriptions, so with mixed periods the last
        // one decides.
        const int period = mine.last()->periodIndex;
        if (options.kind == InvoiceRunKind::Contribution && period >= 0) {
            if (!settings.shortDescriptions[period].isEmpty())
                invoice.shortDescription = settings.shortDescriptions[period];
            if (!settings.longDescriptions[period].isEmpty())
                invoice.longDescription = settings.longDescriptions[period];
        }
        // Descriptions are cut to 13 and 32 characters.
        invoice.shortDescription = invoice.shortDescription.left(13);
        invoice.longDescription = invoice.longDescription.left(32);
        for (const Entry *entry : mine) {
            PlannedLine line;
            line.memberRecordId = entry->member;
            line.description = entry->description;
            line.periodAmount = entry->periodAmount;
            line.fee = entry->fee;
            // Line references are filled only when grouping by household; the field name is cut to
            // 10 characters.
            if (options.households) {
                line.referenceField = options.referenceField.left(10);
                line.reference = InvoiceLineReference(connection, line.referenceField, QString::number(entry->member));
            }
            invoice.lines.append(line);
            // total adds up the line amounts; Write fills invoiceTotal separately from the
            // invoices as written.
            result.total += line.amount();
            ++result.lineCount;
        }
        result.invoices.append(invoice);
    }
}

bool ContributionRun::checkAccounts(const ContributionRunOptions &options, const ContributionRunResult &plan,
                                    QString *error)
{
    // Without bookkeeping no account is checked. Otherwise the base account must exist, the fee
    // account must exist when any invoice has a fee, and the debtor account must be set.
    if (!bookkeeping.bookkeepingOn)
        return true;
    const QString account = options.account.trimmed();
    if (account.isEmpty()) {
        *error = storedText(QStringLiteral("NOTEMPTY"), QStringLiteral("Rekeningnr"));
        return false;
    }
    QStringList needed{account};
    for (const PlannedInvoice &invoice : plan.invoices)
        if (!invoice.fee.isZero()) {
            needed << settings.feeAccount;
            break;
        }
    for (const QString &number : needed)
        if (number.isEmpty() || !RekeningBestaat(connection, number)) {
            *error = storedText(QStringLiteral("REKNRFOUT"), number);
            return false;
        }
    if (bookkeeping.account(StandardAccount::Debiteuren).isEmpty()) {
        *error = QStringLiteral("De debiteurenrekening is niet ingesteld (Standaard rekeningnummers).");
        return false;
    }
    return true;
}

ContributionRunResult ContributionRun::Write(ContributionRunResult plan, const ContributionRunOptions &options,
                                             Progress *progress)
{
    if (!plan.ok)
        return plan;
    // ok is cleared at once, so every early return below reports failure.
    plan.ok = false;
    if (!checkAccounts(options, plan, &plan.error))
        return plan;
    Transaction transaction(connection);
    if (!transaction.isActive()) {
        plan.error = QStringLiteral("De database kon geen transactie beginnen.");
        return plan;
    }
    // Rolls back and returns a copy of the plan with the message prefixed.
    const auto failed = [&](const QString &text) {
        transaction.rollback();
        plan.error = QStringLiteral("Er zijn geen nota's aangemaakt: %1").arg(text);
        return plan;
    };
    InvoicePosting posting(connection, bookkeeping);
    // Journal totals are deferred until flushTotals after the last invoice, instead of being
    // updated for each booking.
    posting.journal().setDeferTotals(true);
    QSqlQuery line = connection.query();
    // One prepared statement is reused for every invoice line.
    if (!line.prepare(QStringLiteral("EXECUTE PROCEDURE SP_NOTAREGEL_ADD(?, ?, ?, ?, ?, ?)")))
        return failed(DatabaseErrorText(line.lastError()));
    InvoiceMoments moments(options.moment.isValid() ? options.moment : QDateTime(Today(), QTime::currentTime()));
    if (progress)
        progress->Start(QStringLiteral("Nota's vastleggen"), true, int(plan.invoices.size()), false);
    plan.invoiceTotal = Money();
    for (PlannedInvoice &planned : plan.invoices) {
        if (progress) {
            progress->Step();
            if (progress->Cancelled()) {
                transaction.rollback();
                plan.cancelled = true;
                plan.error = QStringLiteral("De run is afgebroken; er zijn geen nota's aangemaakt.");
                return plan;
            }
        }
        const QString holder = QString::number(planned.holderRecordId);
        NewInvoice request;
        request.shortDescription = planned.shortDescription;
        request.longDescription = planned.longDescription;
        request.date = options.invoiceDate.isValid() ? options.invoiceDate : Today();
        request.baseAccount = options.account.trimmed();
        request.baseAmount = planned.base;
        request.feeAccount = settings.feeAccount;
        request.feeAmount = planned.fee;
        request.memberRecordId = holder;
        std::optional<Invoice> invoice = posting.MaakNota(request, moments.next(holder));
        if (!invoice)
            return failed(QStringLiteral("%1 (%2)").arg(posting.errorText(), planned.holderName));
        for (const PlannedLine &planLine : planned.lines) {
            // Parameters: invoice id, amount as text, description, reference field or a null
            // string, member record id as text, and a null string.
            const QVariantList values{invoice->notaRecId,
                                      planLine.amount().toString(),
                                      planLine.description,
                                      planLine.referenceField.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                                        : QVariant(planLine.referenceField),
                                      QString::number(planLine.memberRecordId),
                                      QVariant(QMetaType::fromType<QString>())};
            for (int i = 0; i < values.size(); ++i)
                line.bindValue(i, values.at(i));
            if (!ExecWithLockTimeout(line))
                return failed(DatabaseErrorText(line.lastError()));
        }
        // Bookings are made only with bookkeeping on; any failure rolls back every invoice of the
        // run.
        if (bookkeeping.bookkeepingOn && !posting.BoekNota(*invoice, planned.holderName, true))
            return failed(QStringLiteral("%1 (%2)").arg(posting.errorText(), planned.holderName));
        planned.invoiceId = invoice->notaRecId;
        planned.invoiceTotal = invoice->notaBedr;
        plan.invoiceTotal += invoice->notaBedr;
    }
    if (!posting.journal().flushTotals())
        return failed(posting.journal().errorText());
    QString error;
    const QString today = DateToText(Today());
    // The run date is stored inside the same transaction, so it is kept only if the invoices are.
    if (!storeSetting(connection, notaCategory, lastRunName, today, &error))
        return failed(error);
    // Contribution runs also store the age reference, when the age rule applies, and today as the
    // registration date, when fees can occur; StoredRunDate reads these back.
    if (options.kind == InvoiceRunKind::Contribution) {
        if (tables.ageRuleEffective(settings) && options.ageReference.isValid() &&
            !storeSetting(connection, QStringLiteral("Contributie"), QStringLiteral("StartDatum"),
                          DateToText(options.ageReference), &error))
            return failed(error);
        if (tables.feeCanOccur(settings) &&
            !storeSetting(connection, QStringLiteral("Contributie"), QStringLiteral("InschrijfDatum"), today, &error))
            return failed(error);
    }
    if (progress)
        progress->Finish();
    // If the commit fails, written stays false and the error tells the user nothing was created.
    if (!transaction.commit()) {
        plan.error = QStringLiteral("Er zijn geen nota's aangemaakt: de wijzigingen konden niet worden vastgelegd.");
        return plan;
    }
    plan.ok = true;
    plan.written = true;
    return plan;
}

ContributionRunResult ContributionRun::Run(const ContributionRunOptions &options, bool dryRun, Progress *progress)
{
    // A dry run returns the plan with written false.
    ContributionRunResult plan = Plan(options, progress);
    if (!plan.ok || dryRun)
        return plan;
    return Write(std::move(plan), options, progress);
}

QDate LastInvoiceRunDate()
{
    return DateFromText(SysVars().GetString(notaCategory, lastRunName, QString()));
}

QDate StoredRunDate(const QString &name)
{
    const QDate stored = DateFromText(SysVars().GetString(QStringLiteral("Contributie"), name, QString()));
    // Without a stored date, the default is January 1 of the current year.
    return stored.isValid() ? stored : QDate(Today().year(), 1, 1);
}

QString InvoiceRunSummary(const ContributionRunResult &result)
{
    // Lines are separated by "\r". The VAT-inclusive total is added only after writing, and only
    // when it differs from the plan total.
    QString text = QStringLiteral("Aantal nota's: %1\rTotaalbedrag: %2")
                       .arg(result.invoices.size())
                       .arg(result.total.toDisplayString());
    if (result.written && result.invoiceTotal != result.total)
        text += QStringLiteral("\rNotabedrag inclusief BTW: %1").arg(result.invoiceTotal.toDisplayString());
    return text;
}

QString ProcessingListHeader(const ContributionRunResult &result)
{
    // The parts are separated by "|": invoice count, line count and total.
    return QStringLiteral("Aantal nota's: %1|Aantal detailregels: %2|Totaalbedrag: %3")
        .arg(result.invoices.size())
        .arg(result.lineCount)
        .arg(result.total.toDisplayString());
}

std::optional<QString> BackupBeforeRun(Connection &connection, QString *error)
{
    // The engine backs up a database that nobody holds open: the connection
    // pauses meanwhile (the datasets keep their rows in memory).
    const ConnectionParams params = connection.params();
    // Returns the backup file path, which is empty when BackupDatabase picks the location, or
    // nothing on failure. Reopening is tried even after a failed backup, and a reopen error
    // replaces the backup error.
    const bool wasOpen = connection.isOpen();
    if (wasOpen)
        connection.close();
    // Without a backup folder a local database is backed up beside itself.
    QString file;
    // Only a local database without a backup folder gets an explicit file name; otherwise file
    // stays empty.
    if (Ini().database.backupMap.trimmed().isEmpty() && !params.isServer()) {
        const NextBackup next = NextBackupFileName(QFileInfo(params.filePath()).absolutePath());
        if (next.path.isEmpty()) {
            *error = next.error;
            return std::nullopt;
        }
        file = next.path;
    }
    const bool made = BackupDatabase(params.database, file, nullptr, error);
    QString reopenError;
    if (wasOpen && !connection.open(params, &reopenError)) {
        *error = reopenError;
        return std::nullopt;
    }
    if (!made)
        return std::nullopt;
    return file;
}
