/*
 * Reads invoices from NOTA, turns them into the parameter list of the invoice procedures, makes
 * new invoice ids and does the VAT arithmetic. InvoicePosting carries the steps that change an
 * invoice: MaakNota creates it, BoekNota posts or reverses it, BetaalNota books a receipt,
 * StorneerBetaling reverses all receipts and VerwijderNota deletes it. Journal lines go through
 * writer, and invoice rows go through prepared statements that the posting keeps for reuse. A
 * failed step stores its text in errorMessage through fail and returns false at once. Nothing here
 * commits, so the caller decides what becomes of steps that were already written. BetaalNota posts
 * the invoice before booking the receipt, and VerwijderNota reverses the open part before deleting
 * the rows.
 */
#include "Invoices.h"

#include "members/MemberQueries.h"
#include "members/MemberRecordRules.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Money.h"
#include "shared/Procedures.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {

// The order of these columns must match the order of reads in invoiceOf, which reads by position;
// reordering one without the other shifts every field.
const QString invoiceColumns =
    QStringLiteral("NOTA_RECID, LID_RECID, FILE_ID, NOTAOMSCHR, OMSCHRLANG, NOTABEDR, BETAALD, BET_REKNR, NOTADATUM, "
                   "BET_DATUM, UITDRAAI, SUB1, REKNR1, BTW_CODE1, SUB2, REKNR2, BTW_CODE2, SUB3, REKNR3, SUB4, REKNR4, "
                   "GEBOEKT, REFERENTIE, VERNR, NETGEPRINT");

// Empty text becomes a null QVariant typed as QString, so the parameter is bound as NULL and not
// as an empty string.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// An invalid date becomes a typed null, so the date parameter is bound as NULL.
QVariant dateOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
}

// Each lambda reads the column at i and then moves i on, so the calls below must follow
// invoiceColumns one for one. Text columns are trimmed.
Invoice invoiceOf(const QSqlQuery &query)
{
    Invoice invoice;
    int i = 0;
    const auto text = [&query, &i] { return query.value(i++).toString().trimmed(); };
    const auto money = [&query, &i] { return DbAmount(query.value(i++)); };
    const auto number = [&query, &i] { return query.value(i++).toInt(); };
    const auto date = [&query, &i] { return query.value(i++).toDate(); };
    invoice.notaRecId = text();
    invoice.lidRecId = text();
    invoice.fileId = number();
    invoice.notaOmschr = text();
    invoice.omschrLang = text();
    invoice.notaBedr = money();
    invoice.betaald = money();
    invoice.betRekNr = text();
    invoice.notaDatum = date();
    invoice.betDatum = date();
    invoice.uitdraai = number();
    invoice.sub1 = money();
    invoice.rekNr1 = text();
    invoice.btwCode1 = number();
    invoice.sub2 = money();
    invoice.rekNr2 = text();
    invoice.btwCode2 = number();
    invoice.sub3 = money();
    invoice.rekNr3 = text();
    invoice.sub4 = money();
    invoice.rekNr4 = text();
    // GEBOEKT is read as a number and then turned into a bool by DbToBool.
    invoice.geboekt = DbToBool(number());
    invoice.referentie = text();
    invoice.verNr = text();
    invoice.netGeprint = number();
    return invoice;
}

// Returns upper-case hex, padded with zeros and cut to its last digits characters. hex(255, 5)
// gives "000FF", and hex(0x1234567, 6) gives "234567".
QString hex(qint64 number, int digits)
{
    return QString::number(number, 16).toUpper().rightJustified(digits, u'0').right(digits);
}

// The part of a percentage in hundredths: "21.00" gives 2100.
qint64 percentHundredthsOf(const QVariant &value)
{
    return DbAmount(value).cents();
}

} // namespace

// error must point to a string, because each of the three failure paths writes to it: prepare,
// exec, or no row for the trimmed id.
std::optional<Invoice> ReadInvoice(Connection &connection, const QString &notaRecId, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT %1 FROM NOTA WHERE NOTA_RECID = ?").arg(invoiceColumns))) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    query.addBindValue(notaRecId.trimmed());
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    if (!query.next()) {
        *error = QStringLiteral("Deze nota bestaat niet meer; ze is intussen verwijderd.");
        return std::nullopt;
    }
    return invoiceOf(query);
}

// An empty table gives an empty list. Only a failed query gives nullopt.
std::optional<QList<Invoice>> ReadAllInvoices(Connection &connection, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM NOTA ORDER BY NOTA_RECID").arg(invoiceColumns))) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    QList<Invoice> invoices;
    while (query.next())
        invoices.append(invoiceOf(query));
    return invoices;
}

// The order here is that of the SP_NOTA_ADD and SP_NOTA_UPD parameters, which differs from
// invoiceColumns: NOTA_RECID comes tenth and the long description after REFERENTIE. The
// descriptions are cut to 13 and 32 characters, amounts go as text, and empty texts go as NULL.
// notaRecId is passed as it is.
QVariantList InvoiceProcedureValues(const Invoice &invoice)
{
    return {textOrNull(invoice.lidRecId),
            invoice.fileId,
            textOrNull(invoice.notaOmschr.left(13)),
            invoice.notaBedr.toString(),
            invoice.betaald.toString(),
            textOrNull(invoice.betRekNr),
            dateOrNull(invoice.notaDatum),
            dateOrNull(invoice.betDatum),
            invoice.uitdraai,
            invoice.notaRecId,
            invoice.sub1.toString(),
            textOrNull(invoice.rekNr1),
            invoice.btwCode1,
            invoice.sub2.toString(),
            textOrNull(invoice.rekNr2),
            invoice.btwCode2,
            invoice.sub3.toString(),
            textOrNull(invoice.rekNr3),
            invoice.sub4.toString(),
            textOrNull(invoice.rekNr4),
            BoolToDb(invoice.geboekt),
            textOrNull(invoice.referentie),
            textOrNull(invoice.omschrLang.left(32)),
            textOrNull(invoice.verNr),
            invoice.netGeprint};
}

// Gives the text of one member field for an invoice line, or an empty string when the field is
// empty, the member id is not a number, or a query finds nothing or fails. No error is reported.
QString InvoiceLineReference(Connection &connection, const QString &refveld, const QString &lidRecId,
                             const QStringList &columns)
{
    const QString field = refveld.trimmed();
    bool numeric = false;
    const qint64 recordId = lidRecId.trimmed().toLongLong(&numeric);
    if (field.isEmpty() || !numeric)
        return QString();
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // VOLLENAAM is not looked up as a column; it is built from the name parts of the member row.
    if (field.compare(QLatin1String("VOLLENAAM"), Qt::CaseInsensitive) == 0) {
        query.prepare(QStringLiteral("SELECT NAAM, VOORLETTERS, TUSSENVOEGSEL FROM V_LEDEN WHERE RECORD_ID = ?"));
        query.addBindValue(recordId);
        if (!query.exec() || !query.next())
            return QString();
        return MemberDisplayName(MemberNameStyle::InitialsFirst, query.value(0).toString().trimmed(),
                                 query.value(1).toString().trimmed(), query.value(2).toString().trimmed());
    }
    // The column is taken from the catalogue, never from the stored text.
    const QStringList known = columns.isEmpty() ? TableColumns(connection, QStringLiteral("V_LEDEN")) : columns;
    QString column;
    // Matching ignores case, and the catalogue's own spelling is what goes into the quoted SQL. If
    // two columns match, the last one wins.
    for (const QString &candidate : known)
        if (candidate.compare(field, Qt::CaseInsensitive) == 0)
            column = candidate;
    if (column.isEmpty())
        return QString();
    query.prepare(QStringLiteral("SELECT \"%1\" FROM V_LEDEN WHERE RECORD_ID = ?").arg(column));
    query.addBindValue(recordId);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString().trimmed();
}

// Builds a 14-character id: 3 prefix characters, then 5 hex digits of days since 1899-12-30, then
// 6 hex digits of hundredths of a second since midnight. A whole day is 8,640,000 hundredths,
// which fits in 6 hex digits. For example, recordId "7" at 1900-01-01 00:00:01 gives prefix "7__",
// day 2 as "00002" and 100 hundredths as "000064", so the id is "7__00002000064".
QString MakeInvoiceId(const QString &recordId, const QDateTime &moment)
{
    // The record id is padded with '_' to 3 characters and upper-cased. Characters below '0' then
    // become '_', and those above '~' become '#'.
    QString prefix = recordId.left(3).leftJustified(3, u'_').toUpper();
    for (QChar &c : prefix) {
        if (c < u'0')
            c = u'_';
        else if (c > u'~')
            c = u'#';
    }
    static const qint64 dayZero = QDate(1899, 12, 30).toJulianDay();
    const qint64 day = moment.date().toJulianDay() - dayZero;
    const qint64 hundredths = moment.time().msecsSinceStartOfDay() / 10;
    return prefix + hex(day, 5) + hex(hundredths, 6);
}

// Tries up to 10000 moments, 10 ms apart. Each step adds one hundredth, so the id's last part
// changes. The id equal to taken is skipped, and the first id the probe does not find is returned.
// An empty string means a probe failed or every try was taken.
QString FreeInvoiceId(Connection &connection, InvoiceTable table, const QString &recordId, QDateTime moment,
                      const QString &taken)
{
    QSqlQuery probe = connection.query();
    probe.prepare(table == InvoiceTable::Sales ? QStringLiteral("SELECT 1 FROM NOTA WHERE NOTA_RECID = ?")
                                               : QStringLiteral("SELECT 1 FROM CREDNOTA WHERE FACTUURID = ?"));
    for (int attempt = 0; attempt < 10000; ++attempt, moment = moment.addMSecs(10)) {
        const QString id = MakeInvoiceId(recordId, moment);
        if (id == taken)
            continue;
        probe.addBindValue(id);
        if (!probe.exec())
            return QString();
        if (!probe.next())
            return id;
    }
    return QString();
}

// VAT added on top of a net amount. 100.00 at 2100 hundredths gives 100.00 × 2100 / 10000 = 21.00.
Money VatOnTop(Money amount, qint64 percentHundredths)
{
    return amount.scaledBy(percentHundredths, 10000);
}

// The VAT inside a gross amount. 121.00 at 2100 gives 121.00 × 2100 / 12100 = 21.00.
Money VatIncluded(Money amount, qint64 percentHundredths)
{
    return amount.scaledBy(percentHundredths, 10000 + percentHundredths);
}

// With bookkeeping on, an invoice is refused only when both its open amount and its paid amount
// are non-zero.
bool MagNotaVerwijderen(const Invoice &invoice, bool bookkeepingOn)
{
    return !bookkeepingOn || invoice.openstaand().isZero() || invoice.betaald.isZero();
}

// --- InvoicePosting ------------------------------------------------------------

InvoicePosting::InvoicePosting(Connection &connection, const BookkeepingSettings &settings)
    : connection(connection)
    , settings(settings)
    , writer(connection)
{
    writer.setBookkeepingOn(settings.bookkeepingOn);
}

// Keeps the text and returns false, so callers can write return fail(...). The text stays until
// one of the posting methods clears errorMessage.
bool InvoicePosting::fail(const QString &text)
{
    errorMessage = text;
    return false;
}

// statement is prepared on first use only, and later calls reuse it and ignore sql. After a failed
// prepare the optional is reset, so the next call prepares again. Values are bound by position.
bool InvoicePosting::exec(std::optional<QSqlQuery> &statement, const QString &sql, const QVariantList &values)
{
    if (!statement) {
        statement.emplace(connection.query());
        if (!statement->prepare(sql)) {
            const QString error = DatabaseErrorText(statement->lastError());
            statement.reset();
            return fail(error);
        }
    }
    for (int i = 0; i < values.size(); ++i)
        statement->bindValue(i, values.at(i));
    if (!statement->exec())
        return fail(DatabaseErrorText(statement->lastError()));
    return true;
}

// An empty account, no row, or a code of zero or less gives a default VatOfAccount. Only a
// database failure gives nullopt, with errorMessage set.
std::optional<InvoicePosting::VatOfAccount> InvoicePosting::vatOfAccount(const QString &account)
{
    VatOfAccount vat;
    if (account.trimmed().isEmpty())
        return vat;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT CODE, OMZ_REKNR, PERC, INCL_EXCL FROM SP_BTW_REKENINGNUMMER(?)"))) {
        fail(DatabaseErrorText(query.lastError()));
        return std::nullopt;
    }
    query.addBindValue(account.trimmed());
    if (!query.exec()) {
        fail(DatabaseErrorText(query.lastError()));
        return std::nullopt;
    }
    if (!query.next() || query.value(0).toInt() <= 0)
        return vat;
    vat.code = query.value(0).toInt();
    vat.account = query.value(1).toString().trimmed();
    vat.percentHundredths = percentHundredthsOf(query.value(2));
    // Only INCL_EXCL "E" means VAT on top; any other value is treated as VAT included in the
    // amount.
    vat.onTop = query.value(3).toString().trimmed() == QLatin1String("E");
    return vat;
}

// The outputs start as all net with no VAT and code 0, so an account without VAT leaves them like
// that. Included: 121.00 at 21% gives vat 21.00 and net 100.00. On top: 100.00 gives vat 21.00 and
// net stays 100.00.
bool InvoicePosting::splitPart(Money amount, const QString &account, Money *net, Money *vat, int *code,
                               QString *vatAccount)
{
    *net = amount;
    *vat = Money();
    *code = 0;
    vatAccount->clear();
    const std::optional<VatOfAccount> found = vatOfAccount(account);
    if (!found)
        return false;
    if (found->code <= 0)
        return true;
    *code = found->code;
    *vatAccount = found->account;
    if (found->onTop) {
        *vat = VatOnTop(amount, found->percentHundredths);
    } else {
        *vat = VatIncluded(amount, found->percentHundredths);
        *net = amount - *vat;
    }
    return true;
}

// Base and fee are split on their own accounts. splitPart's result is not checked here, so a
// failure shows only in errorMessage, and the split may then hold partly filled values.
VatSplit InvoicePosting::BerekenBTW(Money baseAmount, Money feeAmount, const QString &baseAccount,
                                    const QString &feeAccount)
{
    VatSplit split;
    splitPart(baseAmount, baseAccount, &split.netBase, &split.vatBase, &split.codeBase, &split.vatAccountBase);
    splitPart(feeAmount, feeAccount, &split.netFee, &split.vatFee, &split.codeFee, &split.vatAccountFee);
    return split;
}

// lastId is passed as the taken id, so this posting does not hand out the same id twice. lastId is
// only updated when an id was found.
QString InvoicePosting::newInvoiceId(const QString &recordId, QDateTime moment)
{
    const QString id = FreeInvoiceId(connection, InvoiceTable::Sales, recordId, moment, lastId);
    if (!id.isEmpty())
        lastId = id;
    return id;
}

// Insert and update send the same 25 parameters but keep separate cached statements.
bool InvoicePosting::insertInvoice(const Invoice &invoice)
{
    return exec(addStatement,
                QStringLiteral("EXECUTE PROCEDURE SP_NOTA_ADD(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?)"),
                InvoiceProcedureValues(invoice));
}

bool InvoicePosting::updateInvoice(const Invoice &invoice)
{
    return exec(updateStatement,
                QStringLiteral("EXECUTE PROCEDURE SP_NOTA_UPD(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?)"),
                InvoiceProcedureValues(invoice));
}

// Passes only the id, so other fields changed in memory are not written by this call.
bool InvoicePosting::markPosted(const Invoice &invoice)
{
    return exec(postedStatement, QStringLiteral("EXECUTE PROCEDURE SP_NOTA_GEBOEKT(?)"), {invoice.notaRecId});
}

// Writes one NOTABET row per receipt, with an id from GEN_NOTABET_ID. StorneerBetaling later sums
// these rows per account.
bool InvoicePosting::recordReceipt(const Invoice &invoice, const Receipt &receipt)
{
    return exec(receiptStatement,
                QStringLiteral("INSERT INTO NOTABET (NOTABET_ID, NOTA_RECID, BET_REKNR, BET_DATUM, BEDRAG) "
                               "VALUES (GEN_ID(GEN_NOTABET_ID, 1), ?, ?, ?, ?)"),
                {invoice.notaRecId, receipt.account.trimmed(), dateOrNull(receipt.date), receipt.amount.toString()});
}

// Books one journal line dated today through writer. On failure it takes writer's error text.
bool InvoicePosting::book(const QString &account, Side side, Money amount, int vatCode, const QString &description,
                          const QString &counterAccount, const QString &invoiceDescription)
{
    JournalEntry entry;
    entry.account = account;
    entry.counterAccount = counterAccount;
    entry.description = description;
    entry.invoiceDescription = invoiceDescription;
    entry.side = side;
    entry.date = Today();
    entry.amount = amount;
    entry.vatCode = vatCode;
    if (writer.BoekMutatie(entry))
        return true;
    return fail(writer.errorText());
}

// Writes no journal lines; posting is left to BoekNota. Each amount and their sum must pass
// CheckRange, and the account checks run only when bookkeeping is on.
std::optional<Invoice> InvoicePosting::MaakNota(const NewInvoice &request, const QDateTime &moment)
{
    const Money total = request.baseAmount + request.feeAmount;
    for (Money amount : {request.baseAmount, request.feeAmount, total}) {
        const QString rangeError = CheckRange(amount, 7, true);
        if (!rangeError.isEmpty()) {
            fail(rangeError);
            return std::nullopt;
        }
    }
    if (settings.bookkeepingOn) {
        for (const QString &account :
             {request.baseAccount, request.feeAmount.isZero() ? QString() : request.feeAccount})
            if (!account.isEmpty() && !RekeningBestaat(connection, account)) {
                fail(StoredMessageText(QStringLiteral("REKNRFOUT"), account));
                return std::nullopt;
            }
        if (request.baseAccount.trimmed().isEmpty()) {
            fail(StoredMessageText(QStringLiteral("NOTEMPTY"), QStringLiteral("RekeningNr")));
            return std::nullopt;
        }
    }
    VatSplit split;
    split.netBase = request.baseAmount;
    split.netFee = request.feeAmount;
    // Without VAT the amounts stay net and the VAT parts stay zero.
    if (settings.vatOn) {
        split = BerekenBTW(request.baseAmount, request.feeAmount, request.baseAccount, request.feeAccount);
        // BerekenBTW does not return failure, so only a set errorMessage shows a VAT lookup
        // failed.
        if (!errorMessage.isEmpty())
            return std::nullopt;
    }
    Invoice invoice;
    invoice.notaRecId =
        newInvoiceId(request.memberRecordId, moment.isValid() ? moment : QDateTime(Today(), QTime::currentTime()));
    if (invoice.notaRecId.isEmpty()) {
        fail(QStringLiteral("Er kon geen nieuw notanummer worden gemaakt."));
        return std::nullopt;
    }
    invoice.lidRecId = request.memberRecordId.trimmed();
    invoice.notaOmschr = request.shortDescription.left(13);
    invoice.omschrLang = request.longDescription.left(32);
    invoice.notaDatum = request.date.isValid() ? request.date : Today();
    // Example: base 100.00 on an account with 21% on top, and fee 10.00 without VAT. This gives
    // sub1 100.00, sub3 21.00, sub2 10.00, sub4 0 and notaBedr 131.00.
    invoice.notaBedr = split.netBase + split.vatBase + split.netFee + split.vatFee;
    invoice.sub1 = split.netBase;
    invoice.rekNr1 = request.baseAccount.trimmed();
    invoice.sub3 = split.vatBase;
    invoice.rekNr3 = split.vatAccountBase;
    invoice.btwCode1 = split.codeBase;
    // With no fee, the fee fields keep their defaults.
    if (!request.feeAmount.isZero()) {
        invoice.sub2 = split.netFee;
        invoice.rekNr2 = request.feeAccount.trimmed();
        invoice.sub4 = split.vatFee;
        invoice.rekNr4 = split.vatAccountFee;
        invoice.btwCode2 = split.codeFee;
    }
    if (!insertInvoice(invoice))
        return std::nullopt;
    return invoice;
}

// post true books the invoice, and false reverses it. Nothing happens when bookkeeping is off or
// when geboekt already equals post.
bool InvoicePosting::BoekNota(Invoice &invoice, const QString &memberName, bool post)
{
    errorMessage.clear();
    if (!settings.bookkeepingOn || invoice.geboekt == post)
        return true;
    const QString debtors = settings.account(StandardAccount::Debiteuren);
    if (debtors.isEmpty())
        return fail(QStringLiteral("De debiteurenrekening is niet ingesteld (Standaard rekeningnummers)."));
    // Posting credits each part and debits debtors. Reversing swaps the sides and tags every line
    // "|/Del".
    const Side side = post ? Side::Credit : Side::Debit;
    const auto tagged = [&memberName, post](const char *tag) {
        return TaggedDescription(memberName, post ? QString::fromLatin1(tag) : QStringLiteral("|/Del"));
    };
    struct Part
    {
        Money amount;
        QString account;
        int vatCode;
        const char *tag;
    };
    // Every part that is not zero is booked, its VAT too when the base part
    // has been paid away: the debtors line carries them all.
    const Part parts[] = {{invoice.sub1, invoice.rekNr1, invoice.btwCode1, "|/Nta"},
                          {invoice.sub3, invoice.rekNr3, 0, "|/Btw"},
                          {invoice.sub2, invoice.rekNr2, invoice.btwCode2, "|/Ins"},
                          {invoice.sub4, invoice.rekNr4, 0, "|/Btw"}};
    Money total;
    int booked = 0;
    for (const Part &part : parts)
        if (!part.amount.isZero()) {
            total += part.amount;
            ++booked;
        }
    // The invoice is refused unless its non-zero parts add up exactly to notaBedr, so the debtors
    // line balances the part lines.
    if (total != invoice.notaBedr)
        return fail(QStringLiteral("Het notabedrag %1 is niet gelijk aan de som van de delen (%2); de nota wordt "
                                   "niet geboekt.")
                        .arg(invoice.notaBedr.toDisplayString(), total.toDisplayString()));
    for (const Part &part : parts)
        if (!part.amount.isZero() &&
            !book(part.account, side, part.amount, part.vatCode, tagged(part.tag), debtors, invoice.notaOmschr))
            return false;
    // The debtors line names a counter account only when the base is the sole part. With the
    // 131.00 example, three lines are booked and the counter is empty.
    const QString counter = booked == 1 && !invoice.sub1.isZero() ? invoice.rekNr1 : QString();
    if (!book(debtors, OppositeSide(side), total, 0, tagged("|/Nta"), counter, invoice.notaOmschr))
        return false;
    invoice.geboekt = post;
    // Posting writes only GEBOEKT through markPosted. Reversing writes the whole invoice.
    return post ? markPosted(invoice) : updateInvoice(invoice);
}

// A zero receipt does nothing. Otherwise the receipt is checked, the invoice is posted, the
// receipt is booked against debtors, a NOTABET row is added, and the payment fields are written,
// in that order.
bool InvoicePosting::BetaalNota(Invoice &invoice, const Receipt &receipt, const QString &memberName)
{
    errorMessage.clear();
    if (receipt.amount.isZero())
        return true;
    const QString rangeError = CheckRange(receipt.amount, 7, true);
    if (!rangeError.isEmpty())
        return fail(rangeError);
    const QString account = receipt.account.trimmed();
    if (settings.bookkeepingOn && account.isEmpty())
        return fail(StoredMessageText(QStringLiteral("NOTEMPTY"), QStringLiteral("Reknr")));
    if (invoice.notaBedr.isZero()) {
        // An open-amount invoice (a donation) becomes what was received.
        Money net = receipt.amount;
        Money vat;
        int code = 0;
        QString vatAccount;
        // Example: 121.00 received on a base account with 21% included gives sub1 100.00, sub3
        // 21.00 and notaBedr 121.00. geboekt is set false so that BoekNota posts the new amounts.
        if (settings.vatOn && !splitPart(receipt.amount, invoice.rekNr1, &net, &vat, &code, &vatAccount))
            return false;
        invoice.notaBedr = net + vat;
        invoice.sub1 = net;
        invoice.sub3 = vat;
        invoice.rekNr3 = vatAccount;
        invoice.btwCode1 = code;
        invoice.geboekt = false;
        if (!updateInvoice(invoice))
            return false;
    }
    const Money paid = invoice.betaald + receipt.amount;
    // The paid total must stay between zero and notaBedr, or between notaBedr and zero for a
    // negative invoice. With notaBedr 50.00, betaald 30.00 and a receipt of 25.00, paid is 55.00
    // and the receipt is refused.
    const bool within = invoice.notaBedr.isNegative() ? (paid >= invoice.notaBedr && paid <= Money())
                                                      : (paid >= Money() && paid <= invoice.notaBedr);
    if (!within)
        return fail(StoredMessageText(QStringLiteral("TEVEELBET"), receipt.amount.toDisplayString()));
    // An invoice that is not yet posted is posted first, so the receipt is booked against an
    // existing debtors amount.
    if (!BoekNota(invoice, memberName, true))
        return false;
    JournalEntry entry;
    entry.account = settings.account(StandardAccount::Debiteuren);
    entry.counterAccount = account;
    entry.documentNumber = receipt.documentNumber;
    entry.description = TaggedDescription(memberName, u'|' + receipt.tag);
    entry.invoiceDescription = invoice.notaOmschr;
    entry.side = Side::Credit;
    // The receipt's date is used when valid, otherwise today. The same date becomes the invoice's
    // payment date.
    entry.date = receipt.date.isValid() ? receipt.date : Today();
    entry.amount = receipt.amount;
    entry.bothSides = true;
    if (!writer.BoekMutatie(entry))
        return fail(writer.errorText());
    if (!recordReceipt(invoice, receipt))
        return false;
    invoice.betaald = paid;
    invoice.betDatum = entry.date;
    invoice.betRekNr = account;
    return updateInvoice(invoice);
}

// Does nothing when nothing is paid. Otherwise each receipt is reversed against its own account,
// and then the NOTABET rows and payment fields are cleared. The posting status is left as it is.
bool InvoicePosting::StorneerBetaling(Invoice &invoice, const QString &memberName)
{
    errorMessage.clear();
    if (invoice.betaald.isZero())
        return true;
    QList<QPair<QString, Money>> perAccount;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT BET_REKNR, SUM(BEDRAG) FROM NOTABET WHERE NOTA_RECID = ? "
                                 "GROUP BY BET_REKNR ORDER BY BET_REKNR"));
    query.addBindValue(invoice.notaRecId);
    if (!query.exec())
        return fail(DatabaseErrorText(query.lastError()));
    Money recorded;
    while (query.next()) {
        const Money amount = DbAmount(query.value(1));
        perAccount.append({query.value(0).toString().trimmed(), amount});
        recorded += amount;
    }
    // Receipts from before the receipts were kept per account stay with
    // the account of the last payment.
    if (recorded != invoice.betaald)
        perAccount.append({invoice.betRekNr.trimmed(), invoice.betaald - recorded});
    for (const auto &[account, amount] : perAccount) {
        if (amount.isZero())
            continue;
        // With bookkeeping on, an account must be known to reverse its amount; this fails before
        // the NOTABET rows are deleted.
        if (settings.bookkeepingOn && account.isEmpty())
            return fail(QStringLiteral("Van een betaling van %1 is de rekening onbekend; de betaling kan niet "
                                       "worden gestorneerd.")
                            .arg(amount.toDisplayString()));
        JournalEntry entry;
        entry.account = settings.account(StandardAccount::Debiteuren);
        entry.counterAccount = account;
        entry.description = TaggedDescription(memberName, QStringLiteral("|/Str"));
        entry.invoiceDescription = invoice.notaOmschr;
        entry.side = Side::Debit;
        entry.date = Today();
        entry.amount = amount;
        entry.bothSides = true;
        if (!writer.BoekMutatie(entry))
            return fail(writer.errorText());
    }
    QSqlQuery remove = connection.query();
    remove.prepare(QStringLiteral("DELETE FROM NOTABET WHERE NOTA_RECID = ?"));
    remove.addBindValue(invoice.notaRecId);
    if (!remove.exec())
        return fail(DatabaseErrorText(remove.lastError()));
    invoice.betaald = Money();
    invoice.betDatum = QDate();
    invoice.betRekNr.clear();
    return updateInvoice(invoice);
}

// A fully paid invoice, an unposted one, or any invoice with bookkeeping off has no journal lines
// reversed before deletion.
bool InvoicePosting::VerwijderNota(Invoice &invoice, const QString &memberName)
{
    errorMessage.clear();
    if (settings.bookkeepingOn && invoice.geboekt && invoice.betaald != invoice.notaBedr) {
        // Reverse what is still open: the paid amount is taken off the base,
        // its VAT, the fee and its VAT, in that order.
        Invoice open = invoice;
        Money paid = invoice.betaald;
        // A paid amount of zero or less reverses the full invoice.
        if (paid > Money()) {
            open.notaBedr -= paid;
            for (Money *part : {&open.sub1, &open.sub3, &open.sub2, &open.sub4}) {
                if (paid <= Money())
                    break;
                if (*part <= Money())
                    continue;
                const Money taken = paid > *part ? *part : paid;
                *part -= taken;
                paid -= taken;
            }
        }
        if (!BoekNota(open, memberName, false))
            return false;
    }
    // The three procedures run in this order with the invoice id and stop at the first failure.
    // The database text is preferred, and otherError is used when there is none.
    for (const char *procedure : {"SP_KENMERK_DEL2", "SP_NOTAREGELS_DEL2", "SP_NOTA_DEL"}) {
        const ProcedureResult result = CallProcedure(connection, QString::fromLatin1(procedure), {invoice.notaRecId});
        if (!result.ok)
            return fail(result.databaseText.isEmpty() ? result.otherError : result.shownText());
    }
    return true;
}
