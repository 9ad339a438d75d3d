/*
 * Takes a payment file from disk or from memory to a booked result. Run reads the file and hands
 * its bytes to RunOnContent, which takes the given or detected format. camt.053 statements go to
 * runStatements; the fixed-width formats go through ReadPaymentFile, checkAgainstClub,
 * checkBookedBefore and paymentsForClub. Both paths then load the receipt booking, ask it for a
 * plan and, only for the Process action, book that plan with a record of each booked file. A
 * refusal sets the reason through fail, and the partly filled result is returned; the
 * BETAALBESTAND lookup by hash is what stops a file being booked twice.
 */
#include "PaymentFileImport.h"

#include "sepa/Iban.h"
#include "shared/AccountRules.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Progress.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

namespace {

bool fail(PaymentFileImportResult &result, const QString &text, int line = 0)
{
    result.ok = false;
    result.error = text;
    result.errorLine = line;
    return false;
}

// Looks up the register of booked files by hash and gives the booking moment as day-and-minute
// text; nothing when no row is found or the query fails.
std::optional<QString> bookedOn(Connection &connection, const QString &hash)
{
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT GEBOEKT_OP FROM BETAALBESTAND WHERE INHOUD_HASH = ?"));
    query.addBindValue(hash);
    if (query.exec() && query.next())
        return query.value(0).toDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm"));
    return std::nullopt;
}

// The column name is put into the query text and only the value is bound; here it is only ever NR
// or DATUM. A failing query counts as not found.
bool diskNumberExists(Connection &connection, const QString &column, const QVariant &value)
{
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT 1 FROM V_DISKNRS WHERE %1 = ?").arg(column));
    query.addBindValue(value);
    return query.exec() && query.next();
}

} // namespace

// Statements report their items and other formats their payments. The plan's extra counts are
// added only when above zero, e.g. found 5, toBook 4 and unallocated 1 give three lines.
QString PaymentFileImportResult::checkReport() const
{
    QString text =
        format == PaymentFileFormat::Camt053
            ? QStringLiteral("Aantal posten op het afschrift: %1\nAantal te boeken ontvangsten: %2")
                  .arg(found)
                  .arg(toBook)
            : QStringLiteral("Aantal betalingen gevonden: %1\nAantal te boeken betalingen: %2").arg(found).arg(toBook);
    if (plan.unallocated > 0)
        text += QStringLiteral("\nAantal onbekende betalingen: %1").arg(plan.unallocated);
    if (plan.confirmed > 0)
        text += QStringLiteral("\nAantal bevestigde incasso's (al geboekt): %1").arg(plan.confirmed);
    if (plan.reopened > 0)
        text += QStringLiteral("\nAantal storno's (nota weer open): %1").arg(plan.reopened);
    if (plan.notBooked > 0)
        text += QStringLiteral("\nAantal afschrijvingen die niet worden geboekt: %1").arg(plan.notBooked);
    return text;
}

// Built from the IBAN as CompactIban gives it and the trimmed id and sequence, so spaces there do
// not change the identity that bookedOn looks up.
QString StatementIdentity(const BankStatement &statement)
{
    const QString identity =
        QStringLiteral("camt.053|%1|%2|%3")
            .arg(CompactIban(statement.iban), statement.id.trimmed(), statement.electronicSequence.trimmed());
    return QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex());
}

int LastVerwInfoFileNumber(Connection &connection)
{
    // DISKNRS mixes meanings of DATUM (the booking day of a VerwInfo file,
    // the creation day of a giro file), so its order cannot tell which
    // VerwInfo file came last; the booked files can.
    QSqlQuery query = connection.query();
    // Each query reads at most one row, so forward-only is enough.
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT FIRST 1 NR FROM BETAALBESTAND WHERE FORMAAT = 'VerwInfo' "
                                  "ORDER BY GEBOEKT_OP DESC, BESTAND_ID DESC")) &&
        query.next())
        return query.value(0).toInt();
    // Only reached when the register has no VerwInfo file or its query failed.
    if (query.exec(QStringLiteral("SELECT FIRST 1 NR FROM V_DISKNRS ORDER BY DATUM DESC, TIJD DESC")) && query.next())
        return query.value(0).toInt();
    return 0;
}

// The receipt booking works on the same connection as the register and disk-number checks.
PaymentFileImport::PaymentFileImport(Connection &connection)
    : connection(connection)
    , receipts(connection)
{}

PaymentFileImportResult PaymentFileImport::Run(const PaymentFileImportOptions &options, Progress *progress)
{
    PaymentFileImportResult result;
    // Only one of the two must be filled here; which one is needed depends on the format, known
    // only in RunOnContent.
    if (options.clubAccount.trimmed().isEmpty() && options.clubIban.trimmed().isEmpty()) {
        fail(result, StoredMessageText(QStringLiteral("NoLicRekNr")));
        return result;
    }
    QFile file(options.fileName);
    // isFile is false both for a missing path and for a directory; both are reported as not found.
    if (!QFileInfo(options.fileName).isFile()) {
        fail(result, StoredMessageText(QStringLiteral("NotFoundX"), options.fileName));
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        fail(result, StoredMessageText(QStringLiteral("ReadFout"), options.fileName));
        return result;
    }
    const QByteArray content = file.readAll();
    // readAll returns what it got on a failing read, so the device error is checked rather than
    // the bytes.
    if (file.error() != QFileDevice::NoError) {
        fail(result, StoredMessageText(QStringLiteral("ReadFout"), options.fileName));
        return result;
    }
    return RunOnContent(content, options, progress);
}

PaymentFileImportResult PaymentFileImport::RunOnContent(const QByteArray &content,
                                                        const PaymentFileImportOptions &options, Progress *progress)
{
    PaymentFileImportResult result;
    // A format given by the caller wins; detection can still give nothing.
    std::optional<PaymentFileFormat> format = options.format;
    if (!format)
        format = DetectPaymentFileFormat(content);
    // camt.053 is matched on the IBAN, not the old account, so it branches off before the account
    // check.
    if (format == PaymentFileFormat::Camt053)
        return runStatements(content, options, progress);
    if (options.clubAccount.trimmed().isEmpty()) {
        fail(result, StoredMessageText(QStringLiteral("NoLicRekNr")));
        return result;
    }
    // An account starting with P in either case marks a giro club: it may read only giro files,
    // and any other club no giro files. For example, account p1234 with a VerwInfo file is
    // refused.
    const bool giroClub = options.clubAccount.trimmed().startsWith(u'P', Qt::CaseInsensitive);
    if (!format) {
        fail(result,
             content.trimmed().isEmpty()
                 ? QStringLiteral("Regel 1: het bestand is leeg.")
                 : QStringLiteral("Regel 1: dit is geen VerwInfo-, giro-, telebankieren- of camt.053-bestand."),
             1);
        return result;
    }
    result.format = *format;
    if (giroClub != (*format == PaymentFileFormat::Giro)) {
        fail(result, giroClub ? QStringLiteral("De vereniging heeft een girorekening: alleen giro-bestanden kunnen "
                                               "worden ingelezen, dit is een %1-bestand.")
                                    .arg(PaymentFileFormatName(*format))
                              : QStringLiteral("De vereniging heeft een bankrekening: een giro-bestand kan niet worden "
                                               "ingelezen."));
        return result;
    }
    if (progress)
        progress->Start(QStringLiteral("Inlezen bestand met betalingen"), false, 1, false);
    const PaymentFileReadResult read = ReadPaymentFile(content, *format);
    if (!read.ok()) {
        fail(result, read.error, read.errorLine);
        return result;
    }
    // Kept in the result from here on, so a refusal by the later checks still returns the read
    // file.
    result.file = read.file;
    // Both checks leave their reason in the result; the club check runs first.
    if (!checkAgainstClub(options, result) || !checkBookedBefore(options, result))
        return result;
    QString error;
    // Receipt data is loaded only for a file that passed every check.
    if (!receipts.Load(&error)) {
        fail(result, error);
        return result;
    }
    if (progress)
        progress->SetText(QStringLiteral("Controleren betalingen"));
    result.plan = receipts.Plan(paymentsForClub(options, result));
    result.ok = true;
    // Check and Print end here with ok true and nothing booked.
    if (options.action != PaymentFileAction::Process)
        return result;
    BookedFileRecord record;
    // This hash is what bookedOn finds the next time the same payments are read.
    record.contentHash = result.file->contentHash;
    record.format = PaymentFileFormatName(*format);
    record.fileNumber = result.file->fileNumber;
    record.fileDate = result.file->creationDate;
    record.fileName = QFileInfo(options.fileName).fileName();
    // Telebanking files get no disk number.
    record.addDiskNumber = *format != PaymentFileFormat::Telebanking;
    // For giro the creation date becomes the disk date, which checkBookedBefore looks up in DATUM
    // next time; other formats use today.
    record.diskDate = *format == PaymentFileFormat::Giro ? result.file->creationDate : Today();
    // On failure, fail turns ok back to false with Book's error.
    if (!receipts.Book(result.plan, options.booking, record, progress, &error)) {
        fail(result, error);
        return result;
    }
    result.booked = true;
    return result;
}

// Fills summary and accountLine, and refuses test files and files of another account except under
// Print, which lists any file.
bool PaymentFileImport::checkAgainstClub(const PaymentFileImportOptions &options, PaymentFileImportResult &result)
{
    const PaymentFile &file = *result.file;
    const bool print = options.action == PaymentFileAction::Print;
    if (file.format == PaymentFileFormat::Telebanking) {
        result.summary = QStringLiteral("Bestand Mut.asc van Korvel Telebankieren");
    } else {
        result.summary = QStringLiteral("Bestandsvolgnr: %1|Aanmaakdatum: %2")
                             .arg(file.fileNumber)
                             .arg(DateToText(file.creationDate));
        if (file.testFile)
            result.summary.prepend(QStringLiteral("Testbestand|"));
    }
    // The refusal names the first batch marked as test, or else the header line, since giro marks
    // the header.
    if (file.testFile && !print) {
        int line = file.headerLine;
        for (const PaymentBatch &batch : file.batches)
            if (batch.testFile) {
                line = batch.line;
                break;
            }
        return fail(result, QStringLiteral("Regel %1: %2").arg(line).arg(StoredMessageText(QStringLiteral("TestFile"))),
                    line);
    }
    const QString club = NormaliseAccountNumber(options.clubAccount.trimmed());
    const PaymentBatch *other = nullptr;
    bool anyMatch = false;
    for (const PaymentBatch &batch : file.batches) {
        // accountLine ends as the last batch matching the club's account, or the first batch when
        // none matches.
        if (result.accountLine.isEmpty() || batch.normalisedAccount == club)
            result.accountLine = QStringLiteral("Bankreknr: ") + batch.account;
        if (batch.normalisedAccount == club)
            anyMatch = true;
        else if (!other)
            other = &batch;
    }
    // A statement file may hold lines of several own accounts; it belongs to
    // another club only when none of them is this club's.
    if (file.format == PaymentFileFormat::Telebanking && anyMatch)
        other = nullptr;
    // VerwInfo and giro are refused on a foreign batch even when other batches are the club's.
    if (other && !print)
        return fail(result,
                    QStringLiteral("Regel %1: %2")
                        .arg(other->line)
                        .arg(StoredMessageText(QStringLiteral("AnderReknr"), other->account)),
                    other->line);
    // Only total warnings whose trailer line belongs to one of the club's batches are passed on.
    for (const PaymentFileWarning &warning : file.warnings)
        for (const PaymentBatch &batch : file.batches)
            if (batch.trailerLine == warning.line && batch.normalisedAccount == club)
                result.warnings << warning.text;
    return true;
}

bool PaymentFileImport::checkBookedBefore(const PaymentFileImportOptions &options, PaymentFileImportResult &result)
{
    // Print never consults the register or the disk numbers.
    if (options.action == PaymentFileAction::Print)
        return true;
    const PaymentFile &file = *result.file;
    // A file whose hash is registered is refused outright, without asking.
    if (const std::optional<QString> when = bookedOn(connection, file.contentHash))
        return fail(result,
                    QStringLiteral("Dit bestand is al geboekt op %1; het wordt niet nog eens geboekt.").arg(*when),
                    file.headerLine);
    // Sets showFileNumbers so the window can show the processed numbers. A yes clears it and goes
    // on; a no, or no callback at all, refuses on the header line.
    const auto ask = [&](const QString &message) {
        result.showFileNumbers = true;
        if (options.confirmUnexpectedFile && options.confirmUnexpectedFile(message)) {
            result.showFileNumbers = false;
            return true;
        }
        return fail(result, message, file.headerLine);
    };
    if (file.format == PaymentFileFormat::VerwInfo) {
        // A VerwInfo number already among the disk numbers is refused without asking.
        if (diskNumberExists(connection, QStringLiteral("NR"), file.fileNumber)) {
            result.showFileNumbers = true;
            return fail(result, StoredMessageText(QStringLiteral("AlVerwerkt"), QString::number(file.fileNumber)),
                        file.headerLine);
        }
        const int last = LastVerwInfoFileNumber(connection);
        // Only the exact next number passes: last 11 and file 12 go on, file 14 asks with 11..14.
        if (file.fileNumber != last + 1)
            return ask(StoredMessageText(QStringLiteral("SluitAnFt"),
                                         QStringLiteral("%1..%2").arg(last).arg(file.fileNumber)));
    }
    // Matches the creation date that RunOnContent stores as disk date for giro files.
    if (file.format == PaymentFileFormat::Giro &&
        diskNumberExists(connection, QStringLiteral("DATUM"), file.creationDate))
        return ask(StoredMessageText(QStringLiteral("AlVerwerkt"), DateToText(file.creationDate)));
    return true;
}

// Keeps only records of the club's batches; a record with batch -1 is skipped. Each kept record
// counts in found, and in toBook when its amount is above zero; all get the one booking date.
QList<IncomingPayment> PaymentFileImport::paymentsForClub(const PaymentFileImportOptions &options,
                                                          PaymentFileImportResult &result)
{
    const PaymentFile &file = *result.file;
    const QString club = NormaliseAccountNumber(options.clubAccount.trimmed());
    // One booking date per file: the file's creation date for VerwInfo, the
    // booking date of the last payment for giro and telebanking.
    result.bookingDate = file.format == PaymentFileFormat::VerwInfo ? file.creationDate : file.lastBookingDate;
    QList<IncomingPayment> payments;
    for (const PaymentRecord &record : file.payments) {
        if (record.batch < 0 || file.batches.at(record.batch).normalisedAccount != club)
            continue;
        ++result.found;
        if (record.amount > Money())
            ++result.toBook;
        IncomingPayment payment;
        payment.referenceNumber = record.referenceNumber;
        payment.fullReference = record.fullReference;
        payment.amount = record.amount;
        payment.payerAccount = record.payerAccount;
        payment.date = result.bookingDate;
        payment.runNumber = record.runNumber;
        payment.enquiryNumber = record.enquiryNumber;
        // Lists and errors point at the reference record's line.
        payment.line = record.referenceLine;
        payments.append(payment);
    }
    return payments;
}

// Checks each statement for the club's IBAN, a second copy in the file and an earlier booking;
// Print skips all three and lists any account. Payments come only from the club's statements, and
// Process books them with one register record per statement.
PaymentFileImportResult PaymentFileImport::runStatements(const QByteArray &content,
                                                         const PaymentFileImportOptions &options, Progress *progress)
{
    PaymentFileImportResult result;
    result.format = PaymentFileFormat::Camt053;
    const QString club = CompactIban(options.clubIban);
    // An empty IBAN setting refuses before the file is read.
    if (club.isEmpty()) {
        fail(result, QStringLiteral("Het IBAN van de incassorekening van de vereniging is niet ingevuld; vul het in "
                                    "bij de SEPA-instellingen. Er is niets geboekt."));
        return result;
    }
    if (progress)
        progress->Start(QStringLiteral("Inlezen bankafschrift"), false, 1, false);
    const StatementReadResult read = ReadCamt053(content);
    if (!read.ok) {
        fail(result, read.error);
        return result;
    }
    result.statements = read.statements;
    const bool print = options.action == PaymentFileAction::Print;
    // Fails and returns the result, so the loop can return straight out.
    const auto refused = [&](const QString &text) {
        fail(result, text);
        return result;
    };
    QStringList identities;
    for (const BankStatement &statement : read.statements) {
        QString summary = QStringLiteral("Afschrift %1").arg(statement.id);
        if (!statement.electronicSequence.isEmpty())
            summary += QStringLiteral(" (volgnr %1)").arg(statement.electronicSequence);
        summary += QStringLiteral("|Aanmaakdatum: %1").arg(DateToText(statement.created.date()));
        result.summary += (result.summary.isEmpty() ? QString() : QStringLiteral("|")) + summary;
        // Same rule as the fixed-width files: the last statement of the club's IBAN, else the
        // first statement.
        if (result.accountLine.isEmpty() || statement.iban == club)
            result.accountLine = QStringLiteral("IBAN: ") + FormatIban(statement.iban);
        if (statement.iban != club && !print)
            return refused(StoredMessageText(QStringLiteral("AnderReknr"), FormatIban(statement.iban)));
        if (print)
            continue;
        // The first duplicate, within the file or in the register, refuses the whole file, so
        // nothing is booked.
        const QString identity = StatementIdentity(statement);
        if (identities.contains(identity))
            return refused(
                QStringLiteral("Afschrift %1 staat twee keer in het bestand. Er is niets geboekt.").arg(statement.id));
        identities << identity;
        if (const std::optional<QString> when = bookedOn(connection, identity))
            return refused(QStringLiteral("Afschrift %1 van rekening %2 is al geboekt op %3; het wordt niet "
                                          "nog eens geboekt.")
                               .arg(statement.id, FormatIban(statement.iban), *when));
    }
    QString error;
    if (!receipts.Load(&error)) {
        fail(result, error);
        return result;
    }
    if (progress)
        progress->SetText(QStringLiteral("Controleren betalingen"));
    QList<IncomingPayment> payments;
    QList<QPair<int, int>> perStatement; // the items of each statement: first index, count
    for (const BankStatement &statement : std::as_const(result.statements)) {
        // Statements of another account only reach here under Print; they are listed but give no
        // payments.
        if (statement.iban != club)
            continue; // only printed
        perStatement.append({int(payments.size()), int(statement.items.size())});
        for (const StatementItem &item : statement.items) {
            IncomingPayment payment;
            // Debits and returned direct debits are kept apart from receipts, so the plan counts
            // them on their own.
            switch (item.kind) {
            case StatementItemKind::Credit:
                payment.kind = IncomingKind::Receipt;
                break;
            case StatementItemKind::ReturnedDirectDebit:
                payment.kind = IncomingKind::ReturnedDirectDebit;
                break;
            case StatementItemKind::Debit:
                payment.kind = IncomingKind::OtherDebit;
                break;
            }
            // No reference gives 0, and a number above MaxReferenceNumber is also set to 0.
            payment.referenceNumber = item.paymentReference.isEmpty() ? 0 : ReferenceNumberOf(item.paymentReference);
            if (payment.referenceNumber > MaxReferenceNumber)
                payment.referenceNumber = 0;
            payment.fullReference = item.paymentReference;
            payment.amount = item.amount;
            payment.payerAccount = item.counterpartyIban;
            payment.payerName = item.counterpartyName;
            payment.endToEndId = item.endToEndId;
            payment.returnReason = item.returnReason;
            payment.returnReasonText = item.returnReasonText;
            // Falls back from the booking date to the value date to the statement's creation day.
            payment.date = item.bookingDate.isValid() ? item.bookingDate
                           : item.valueDate.isValid() ? item.valueDate
                                                      : statement.created.date();
            // A statement has no lines, so this is the payment's 1-based position across all
            // statements.
            payment.line = int(payments.size()) + 1;
            ++result.found;
            // bookingDate ends as the latest payment date.
            if (!result.bookingDate.isValid() || payment.date > result.bookingDate)
                result.bookingDate = payment.date;
            payments.append(payment);
        }
    }
    result.plan = receipts.Plan(payments);
    // What is booked as received; the bank's confirmations, returns and
    // other debits are counted on their own.
    result.toBook = result.plan.allocated + result.plan.unallocated;
    result.ok = true;
    if (options.action != PaymentFileAction::Process)
        return result;
    QList<BookedFileRecord> records;
    // Under Process, any statement of another account was already refused, so every record is the
    // club's. A sequence that is no number gives fileNumber 0, and total is the balance change.
    for (const BankStatement &statement : std::as_const(result.statements)) {
        BookedFileRecord record;
        record.contentHash = StatementIdentity(statement);
        record.format = PaymentFileFormatName(PaymentFileFormat::Camt053);
        record.fileNumber = statement.electronicSequence.toInt();
        record.fileDate = statement.created.date();
        record.fileName = QFileInfo(options.fileName).fileName();
        record.count = int(statement.items.size());
        record.total = statement.closingBalance - statement.openingBalance;
        records.append(record);
    }
    if (!receipts.Book(result.plan, options.booking, records, progress, &error)) {
        fail(result, error);
        return result;
    }
    result.booked = true;
    return result;
}
