/*
 * Builds, processes and exports the rows of the invoice processing pages. GatherProcessingRows
 * joins the selected members, filtered by payment method, with their open invoices into one
 * CollectionRow per invoice, or one per member for donations. The rows are then numbered, turned
 * into form, combined-form or processing-list data, and processed by ProcessCollectionRows, which
 * raises each invoice's print counter, posts it and records payment references in one transaction.
 * FillCollectionDataset and ExportCollectionRows put the rows into a work table for export, and
 * the last functions read and write the user's editable form texts as windows-1252 files.
 */
#include "InvoiceProcessing.h"

#include "PaymentReferences.h"

#include "bookkeeping/Invoices.h"
#include "data/ClientDataset.h"
#include "export/ExportDataset.h"
#include "members/DmLeden.h"
#include "members/MemberRecordRules.h"
#include "printing/PrintData.h"
#include "selections/ApplySelection.h"
#include "shared/Connection.h"
#include "shared/MemberRules.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The address printed for a row: either the alternative address of the member's account or the
// member's own.
struct Address
{
    QString street;
    QString number;
    QString postcode;
    QString place;
};

// Removes only leading whitespace, so "  12 a" becomes "12 a" with its inner space kept.
QString trimmedLeft(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

// The alternative addresses by account (AfwAdres).
std::optional<QHash<QString, Address>> alternativeAddresses(Connection &connection, QString *error)
{
    // Keyed by the trimmed account number; when an account appears twice, insert keeps the row
    // read last.
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT BGNUMMER, STRAAT, NUMMER, POSTCODE, PLAATS FROM V_AFWADRES"))) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    QHash<QString, Address> addresses;
    while (query.next())
        addresses.insert(query.value(0).toString().trimmed(), {query.value(1).toString(), query.value(2).toString(),
                                                               query.value(3).toString(), query.value(4).toString()});
    return addresses;
}

// Fields flagged as amounts, or decimals with two places, are shown as money (empty when the value
// is invalid); dates as dd-MM-yyyy; anything else as trimmed text.
QString valueText(const ClientDataset &dataset, int row, const FieldInfo &field)
{
    const QVariant value = dataset.valueAt(row, dataset.fieldIndex(field.name));
    if (field.amount || (field.type == FieldType::Decimal && field.scale == 2))
        return value.isValid() ? DbAmount(value).toDisplayString() : QString();
    if (field.type == FieldType::Date)
        return value.toDate().toString(QStringLiteral("dd-MM-yyyy"));
    return value.toString().trimmed();
}

} // namespace

// The BETAALWIJZE letters a page accepts; InvoiceLetters, and any value not listed, accepts all
// three.
QString PaymentMethodLetters(ProcessingPage page)
{
    switch (page) {
    case ProcessingPage::Acceptgiro:
        return QStringLiteral("A");
    case ProcessingPage::Collection:
    case ProcessingPage::SepaCollection:
        return QStringLiteral("I");
    case ProcessingPage::Receipts:
        return QStringLiteral("K");
    case ProcessingPage::InvoiceLetters:
        break;
    }
    return QStringLiteral("AIK");
}

// Surname first and cut to 40 characters; used as the processing list's sort name and in the
// reference display.
QString CollectionRow::sortName() const
{
    return MemberDisplayName(MemberNameStyle::SurnameFirst, naam, voorletters, tussenvoegsel).left(40);
}

// Keeps the stored order's fields that the member dataset has, upper-cased. Example: "naam;
// postcode;XYZ" gives "NAAM;POSTCODE"; when none remain, NAAM is used.
QString MemberIndexFields(const QString &storedOrder, const QStringList &memberFields)
{
    QStringList fields;
    for (const QString &part : storedOrder.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toUpper();
        if (memberFields.contains(name, Qt::CaseInsensitive))
            fields << name;
    }
    return fields.isEmpty() ? QStringLiteral("NAAM") : fields.join(u';');
}

// Returns ok with an empty list on cancel, or an error with ok false. The invoice dataset is
// sorted by member, date and id so each member's open invoices lie together; the donation case
// never opens it.
GatherResult GatherProcessingRows(TdmLeden &members, Connection &connection, const GatherOptions &options,
                                  Progress *progress)
{
    GatherResult result;
    ClientDataset dataset(QStringLiteral("VerwNotaLeden"));
    dataset.setConnection(&connection);
    if (!members.OpenMemberDataset(dataset, members.BuildMemberQuery(true))) {
        result.error = dataset.lastError();
        return result;
    }
    if (options.members && (!options.members->condition.trimmed().isEmpty() || options.members->isGroupSelection()) &&
        !ApplySelection(dataset, *options.members)) {
        result.error = QStringLiteral("De selectie %1 kan niet worden gebruikt.").arg(options.membersDescription);
        return result;
    }
    QStringList memberFields;
    for (const FieldInfo &field : dataset.fields())
        memberFields << field.name;
    dataset.setIndexFieldNames(MemberIndexFields(options.memberOrder, memberFields));

    ClientDataset invoices(QStringLiteral("VerwNotaNota"));
    invoices.setConnection(&connection);
    if (!options.donation) {
        // Only invoices with something still owed are read; the optional invoice condition then
        // narrows them further as a filter.
        invoices.setQuery(QStringLiteral("SELECT * FROM V_NOTA WHERE NOTABEDR - BETAALD > 0"));
        invoices.setIndexFieldNames(QStringLiteral("LID_RECID;NOTADATUM;NOTA_RECID"));
        if (!invoices.open()) {
            result.error = invoices.lastError();
            return result;
        }
        if (!options.invoiceCondition.trimmed().isEmpty()) {
            QString error;
            if (!invoices.setFilter(options.invoiceCondition, &error) || !invoices.setFiltered(true)) {
                result.error = QStringLiteral("De notaselectie kan niet worden gebruikt.\n") + error;
                return result;
            }
        }
    }
    QString error;
    const std::optional<QHash<QString, Address>> addresses = alternativeAddresses(connection, &error);
    if (!addresses) {
        result.error = error;
        return result;
    }

    // Field indexes are looked up once; the text lambda below yields an empty string for a field
    // the dataset lacks.
    const auto field = [&dataset](const char *name) { return dataset.fieldIndex(QString::fromLatin1(name)); };
    const int fRecordId = field("RECORD_ID"), fLidnr = field("LIDNR"), fNaam = field("NAAM"),
              fVoorletters = field("VOORLETTERS"), fTussenvoegsel = field("TUSSENVOEGSEL"), fStraat = field("STRAAT"),
              fNummer = field("NUMMER"), fPostcode = field("POSTCODE"), fPlaats = field("PLAATS"),
              fBgnummer = field("BGNUMMER"), fPbStatus = field("PB_STATUS"), fTitel = field("TITEL"),
              fBetaalwijze = field("BETAALWIJZE"), fLand = field("LAND");
    std::optional<FieldInfo> freeField;
    if (!options.freeField.isEmpty() && dataset.hasField(options.freeField))
        freeField = dataset.field(options.freeField);
    const QString letters = PaymentMethodLetters(options.page);
    const auto invoiceField = [&invoices](const char *name) { return invoices.fieldIndex(QString::fromLatin1(name)); };
    const int iLid = invoiceField("LID_RECID"), iId = invoiceField("NOTA_RECID"), iOmschr = invoiceField("NOTAOMSCHR"),
              iLang = invoiceField("OMSCHRLANG"), iOpen = invoiceField("OPENSTAAND"), iSub3 = invoiceField("SUB3"),
              iBetaald = invoiceField("BETAALD"), iUitdraai = invoiceField("UITDRAAI"),
              iReferentie = invoiceField("REFERENTIE");

    const int count = dataset.recordCount();
    if (progress)
        progress->Start(QStringLiteral("Gegevens ophalen (%1)").arg(options.membersDescription), true, count, false);
    // On cancel, rows and total are cleared, and the result is still ok with cancelled set.
    for (int row = 0; row < count; ++row) {
        if (progress) {
            progress->Step();
            if (progress->Cancelled()) {
                result.cancelled = true;
                result.rows.clear();
                result.total = Money();
                if (progress)
                    progress->Finish();
                result.ok = true;
                return result;
            }
        }
        const auto text = [&](int f) { return f < 0 ? QString() : dataset.valueAt(row, f).toString().trimmed(); };
        // QString::contains is true for an empty string, so a member without a payment method
        // passes this test; the next check drops it.
        if (!options.donation && !letters.contains(text(fBetaalwijze), Qt::CaseInsensitive))
            continue;
        if (!options.donation && text(fBetaalwijze).isEmpty())
            continue;
        // Only the plain collection page requires an account; SepaCollection rows pass without
        // one.
        if (options.page == ProcessingPage::Collection && text(fBgnummer).isEmpty())
            continue;

        CollectionRow member;
        member.recordId = text(fRecordId);
        member.lidnr = text(fLidnr);
        member.naam = text(fNaam);
        member.voorletters = text(fVoorletters);
        member.tussenvoegsel = text(fTussenvoegsel);
        member.bgnummer = text(fBgnummer);
        member.pbStatus = text(fPbStatus);
        member.titel = text(fTitel);
        member.land = text(fLand);
        const auto alternative = addresses->constFind(member.bgnummer);
        Address address;
        // The alternative address is used only when the member has an account, that account is
        // listed, and its street is not blank.
        if (!member.bgnummer.isEmpty() && alternative != addresses->constEnd() &&
            !alternative->street.trimmed().isEmpty())
            address = *alternative;
        else
            address = {dataset.valueAt(row, fStraat).toString(), dataset.valueAt(row, fNummer).toString(),
                       text(fPostcode), text(fPlaats)};
        // Example: street "Dorpsstraat" and number " 12a" give "Dorpsstraat 12a", cut to 30
        // characters.
        member.adres = (address.street.trimmed() + u' ' + trimmedLeft(address.number)).trimmed().left(30);
        member.postcode = address.postcode.trimmed();
        member.plaats = address.place.trimmed();
        member.nummer = address.number.trimmed();
        member.naamAanhef = MemberDisplayName(MemberNameStyle::WithTitle, member.naam, member.voorletters,
                                              member.tussenvoegsel, member.titel);
        member.kixBron = KixCode(member.postcode, member.nummer);
        // The free field is printed only on the acceptgiro and receipt pages, captioned by its
        // display label or else its name, and cut to 50 characters.
        if (freeField && (options.page == ProcessingPage::Acceptgiro || options.page == ProcessingPage::Receipts)) {
            const QString caption = freeField->displayLabel.isEmpty() ? freeField->name : freeField->displayLabel;
            member.vrijveld = (caption + QStringLiteral(": ") + valueText(dataset, row, *freeField)).left(50);
        }

        if (options.donation) {
            result.rows << member;
            continue;
        }
        // After locating the member's first open invoice, the walk goes forward only while
        // LID_RECID matches, which relies on the index order set above.
        if (!invoices.locate(QStringLiteral("LID_RECID"), {member.recordId}))
            continue;
        for (int position = invoices.position(); position < invoices.recordCount(); ++position) {
            if (invoices.valueAt(position, iLid).toString().trimmed() != member.recordId)
                break;
            const Money open = DbAmount(invoices.valueAt(position, iOpen));
            // Each invoice with a positive OPENSTAAND becomes its own copy of the member row and
            // adds that amount to the total.
            if (open <= Money())
                continue;
            CollectionRow invoice = member;
            invoice.bedrag = open;
            invoice.notaRecId = invoices.valueAt(position, iId).toString().trimmed();
            invoice.omschr = invoices.valueAt(position, iOmschr).toString().trimmed();
            invoice.omschrLang = invoices.valueAt(position, iLang).toString().trimmed();
            invoice.btw = DbAmount(invoices.valueAt(position, iSub3));
            invoice.betaald = DbAmount(invoices.valueAt(position, iBetaald));
            invoice.verwerkt = invoices.valueAt(position, iUitdraai).toInt();
            invoice.referentie = invoices.valueAt(position, iReferentie).toString().trimmed();
            result.total += open;
            result.rows << invoice;
        }
    }
    if (progress)
        progress->Finish();
    result.ok = true;
    return result;
}

// Four placeholder rows filled with x's at the widths the forms use, for a test print; the amount
// is 9.99, or zero for donations.
QList<CollectionRow> TestCollectionRows(bool donation)
{
    QList<CollectionRow> rows;
    for (int i = 0; i < 4; ++i) {
        CollectionRow row;
        row.lidnr = QStringLiteral("99999999");
        row.naam = QString(18, u'x');
        row.voorletters = QString(7, u'x');
        row.tussenvoegsel = QString(5, u'x');
        row.adres = QString(30, u'x');
        row.plaats = QString(22, u'x').left(19);
        row.omschr = QString(13, u'x');
        row.notaRecId = QString(14, u'x');
        row.referentie = QString(13, u'x');
        row.omschrLang = QString(32, u'x');
        row.postcode = QStringLiteral("9999 XX");
        row.nummer = QStringLiteral("99999 ") + QString(6, u'x');
        row.bedrag = donation ? Money() : Money::fromCents(999);
        row.bgnummer = QStringLiteral("0999999999");
        row.vrijveld = QStringLiteral("Proefpagina");
        row.pbStatus = QStringLiteral(" ");
        rows << row;
    }
    return rows;
}

// Example: three rows and start 500 get the numbers 500, 501 and 502.
void NumberCollectionRows(QList<CollectionRow> &rows, qint64 start)
{
    QList<qint64> numbers;
    for (qsizetype i = 0; i < rows.size(); ++i)
        numbers << start + i;
    SetCollectionRowNumbers(rows, numbers);
}

// Only as many rows as there are numbers are set; any extra rows keep their earlier kenmerk and
// display.
void SetCollectionRowNumbers(QList<CollectionRow> &rows, const QList<qint64> &numbers)
{
    for (qsizetype i = 0; i < rows.size() && i < numbers.size(); ++i) {
        rows[i].kenmerk = numbers[i];
        rows[i].display = ReferenceDisplay(numbers[i], rows[i].sortName());
    }
}

QStringList CollectionRowDisplays(const QList<CollectionRow> &rows)
{
    QStringList displays;
    for (const CollectionRow &row : rows)
        displays << row.display;
    return displays;
}

// processedBefore marks a row whose invoice was printed or processed at least once.
QList<PaymentFormRow> PaymentFormRows(const QList<CollectionRow> &rows)
{
    QList<PaymentFormRow> forms;
    for (const CollectionRow &row : rows) {
        PaymentFormRow form;
        form.name = MemberDisplayName(MemberNameStyle::InitialsFirst, row.naam, row.voorletters, row.tussenvoegsel);
        form.address = row.adres;
        form.postcode = row.postcode;
        form.city = row.plaats;
        form.country = row.land;
        form.houseNumber = row.nummer;
        form.description = row.omschr;
        form.reference = row.referentie;
        form.freeField = row.vrijveld;
        form.account = row.bgnummer;
        form.amount = row.bedrag;
        form.vat = row.btw;
        form.processedBefore = row.verwerkt > 0;
        forms << form;
    }
    return forms;
}

// Reads every invoice line, ordered by NOTAREG_ID, and keeps those of the rows' invoices; a row
// whose invoice has no lines gets an empty list. Forms and rows line up by index.
std::optional<QList<CombinedFormRow>> CombinedFormRows(Connection &connection, const QList<CollectionRow> &rows,
                                                       QString *error)
{
    QHash<QString, QList<InvoiceLineRow>> lines;
    {
        QSqlQuery query = connection.query();
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT NOTA_RECID, REGOMSCHR, BEDRAG FROM V_NOTAREG ORDER BY NOTAREG_ID"));
        if (!query.exec()) {
            *error = DatabaseErrorText(query.lastError());
            return std::nullopt;
        }
        QSet<QString> wanted;
        for (const CollectionRow &row : rows)
            wanted.insert(row.notaRecId);
        while (query.next()) {
            const QString id = query.value(0).toString().trimmed();
            if (wanted.contains(id))
                lines[id] << InvoiceLineRow{query.value(1).toString().trimmed(), DbAmount(query.value(2)), Money()};
        }
    }
    QList<CombinedFormRow> combined;
    const QList<PaymentFormRow> forms = PaymentFormRows(rows);
    for (qsizetype i = 0; i < rows.size(); ++i)
        combined << CombinedFormRow{forms[i], lines.value(rows[i].notaRecId), rows[i].betaald};
    return combined;
}

// Receipts and InvoiceLetters share the receipts list name.
QString ProcessingListName(ProcessingPage page)
{
    switch (page) {
    case ProcessingPage::Acceptgiro:
        return QStringLiteral("VERWERKINGSLIJST ACCEPTGIRO'S");
    case ProcessingPage::Collection:
    case ProcessingPage::SepaCollection:
        return QStringLiteral("VERWERKINGSLIJST INCASSO");
    case ProcessingPage::Receipts:
    case ProcessingPage::InvoiceLetters:
        break;
    }
    return QStringLiteral("VERWERKINGSLIJST KWITANTIES");
}

// KENMERK is empty for a row not yet numbered (0 or less).
std::unique_ptr<TablePrintData> ProcessingListData(const QList<CollectionRow> &rows)
{
    auto data = std::make_unique<TablePrintData>(
        QStringList{"LIDNR", "SORTEERNAAM", "BGNUMMER", "OMSCHR", "KENMERK", "VERWERKT", "BEDRAG", "NOTARECID"});
    for (const CollectionRow &row : rows)
        data->addRow({row.lidnr, row.sortName(), row.bgnummer, row.omschr,
                      row.kenmerk > 0 ? QVariant(QString::number(row.kenmerk)) : QVariant(QString()),
                      QString::number(row.verwerkt), QVariant::fromValue(row.bedrag), row.notaRecId});
    return data;
}

// Everything runs in one transaction. For acceptgiro cards, a block of rows.size() payment
// references from firstReference is claimed before any row is handled. The fail lambda sets a
// default message when none is given, zeroes processed, rolls back and closes the progress window.
ProcessResult ProcessCollectionRows(Connection &connection, const BookkeepingSettings &settings,
                                    QList<CollectionRow> &rows, const ProcessOptions &options, Progress *progress)
{
    ProcessResult result;
    Transaction transaction(connection);
    if (!transaction.isActive()) {
        result.error = QStringLiteral("De database kon geen transactie beginnen.");
        return result;
    }
    const bool cards = options.page == ProcessingPage::Acceptgiro;
    if (cards && !rows.isEmpty() &&
        !ClaimPaymentReferences(connection, options.firstReference, int(rows.size()), &result.error)) {
        transaction.rollback();
        return result;
    }
    InvoicePosting posting(connection, settings);
    const auto fail = [&](const QString &text) {
        result.error = text.isEmpty() ? QStringLiteral("De nota's konden niet worden verwerkt.") : text;
        result.processed = 0;
        transaction.rollback();
        if (progress)
            progress->Finish();
        return result;
    };
    if (progress)
        progress->Start(QStringLiteral("Bijwerken financi\u00eble administratie"), false, int(rows.size()), false);
    for (CollectionRow &row : rows) {
        if (progress)
            progress->Step();
        const QString name = row.sortName();
        // For acceptgiro donations, each row first gets a new invoice, dated the print date or
        // today, on the donation account with the strip text cut to 13 characters; the row then
        // carries that invoice's id.
        if (cards && options.donation) {
            NewInvoice request;
            request.shortDescription = options.stripText.left(13);
            request.date = options.printDate.isValid() ? options.printDate : QDate::currentDate();
            request.baseAccount = settings.account(StandardAccount::Donatie);
            request.memberRecordId = row.recordId;
            const std::optional<Invoice> made = posting.MaakNota(request);
            if (!made)
                return fail(posting.errorText());
            row.notaRecId = made->notaRecId;
        }
        QString error;
        std::optional<Invoice> invoice = ReadInvoice(connection, row.notaRecId, &error);
        // An invoice that cannot be read is listed in notFound and skipped; it does not stop the
        // run.
        if (!invoice) {
            result.notFound << row.notaRecId + QStringLiteral(" (") + name + u')';
            continue;
        }
        // The print counter is capped at 9: 3 becomes 4, 9 stays 9.
        invoice->uitdraai = std::min(invoice->uitdraai + 1, 9);
        const ProcedureResult updated =
            CallProcedure(connection, QStringLiteral("SP_NOTA_UPD"), InvoiceProcedureValues(*invoice));
        if (!updated.ok)
            return fail(updated.errorText());
        if (!posting.BoekNota(*invoice, name, true))
            return fail(posting.errorText());
        // Cards also link the invoice to the row's kenmerk; a duplicate key gets its own message
        // naming that kenmerk.
        if (cards) {
            const ProcedureResult added = CallProcedure(connection, QStringLiteral("SP_KENMERK_ADD"),
                                                        {invoice->notaRecId, QString::number(row.kenmerk)});
            if (!added.ok)
                return fail(added.isDuplicateKey()
                                ? QStringLiteral("Betalingskenmerk %1 is al in gebruik.").arg(row.kenmerk)
                                : added.errorText());
        }
        // Rows are changed in place, so rows handled before a failure keep their new verwerkt and
        // notaRecId even when the transaction is rolled back.
        row.verwerkt = invoice->uitdraai;
        ++result.processed;
    }
    // Journal totals are flushed once after all rows, before the commit.
    if (!posting.journal().flushTotals())
        return fail(posting.journal().errorText());
    if (!transaction.commit())
        return fail(QStringLiteral("De wijzigingen konden niet worden vastgelegd."));
    if (progress)
        progress->Finish();
    result.ok = true;
    return result;
}

// Builds a 25-field work table and fills it from the rows. Values are set by position, so the
// values list must stay in the same order as the field list. Each text is cut to its field's size
// beforehand; a value that is still refused cancels that row's insert and ends the fill.
bool FillCollectionDataset(ClientDataset &dataset, const QList<CollectionRow> &rows, QString *error)
{
    const auto text = [](const char *name, int size) {
        FieldInfo info;
        info.name = QString::fromLatin1(name);
        info.type = FieldType::Text;
        info.size = size;
        info.displayWidth = size;
        return info;
    };
    const auto amount = [](const char *name) {
        FieldInfo info;
        info.name = QString::fromLatin1(name);
        info.type = FieldType::Decimal;
        info.size = 15;
        info.scale = 2;
        info.amount = true;
        info.displayWidth = 12;
        return info;
    };
    const auto whole = [](const char *name, int width) {
        FieldInfo info;
        info.name = QString::fromLatin1(name);
        info.type = FieldType::Integer;
        info.size = 10;
        info.displayWidth = width;
        return info;
    };
    // Amounts are decimals of 15 digits with 2 places; the integer fields differ only in display
    // width.
    const FieldList fields{
        text("LIDNR", 10),   text("NAAM", 28),       text("VOORLETTERS", 10), text("TUSSENVOEGSEL", 7),
        text("ADRES", 40),   text("POSTCODE", 7),    text("PLAATS", 19),      text("NUMMER", 12),
        amount("BEDRAG"),    text("BGNUMMER", 10),   text("PB_STATUS", 3),    text("VRIJVELD", 50),
        text("OMSCHR", 13),  text("OMSCHRLANG", 32), whole("VERWERKT", 4),    text("NOTARECID", 14),
        amount("BTW"),       amount("BETAALD"),      text("REFERENTIE", 13),  whole("KENMERK", 10),
        text("DISPLAY", 40), text("RECORDID", 14),   text("TITEL", 26),       text("NAAMAANHEF", 48),
        text("KIXBRON", 18)};
    if (!dataset.openEmpty(fields)) {
        *error = dataset.lastError();
        return false;
    }
    for (const CollectionRow &row : rows) {
        const QVariantList values{row.lidnr.left(10),
                                  row.naam.left(28),
                                  row.voorletters.left(10),
                                  row.tussenvoegsel.left(7),
                                  row.adres.left(40),
                                  row.postcode.left(7),
                                  row.plaats.left(19),
                                  row.nummer.left(12),
                                  QVariant::fromValue(row.bedrag),
                                  row.bgnummer.left(10),
                                  row.pbStatus.left(3),
                                  row.vrijveld.left(50),
                                  row.omschr.left(13),
                                  row.omschrLang.left(32),
                                  qlonglong(row.verwerkt),
                                  row.notaRecId.left(14),
                                  QVariant::fromValue(row.btw),
                                  QVariant::fromValue(row.betaald),
                                  row.referentie.left(13),
                                  qlonglong(row.kenmerk),
                                  row.display.left(40),
                                  row.recordId.left(14),
                                  row.titel.left(26),
                                  row.naamAanhef.left(48),
                                  row.kixBron.left(18)};
        if (!dataset.insert()) {
            *error = dataset.lastError();
            return false;
        }
        for (int field = 0; field < values.size(); ++field)
            if (!dataset.setValue(field, values[field])) {
                *error = QStringLiteral("Het veld %1 past niet in de werktabel.").arg(fields[field].name);
                dataset.cancel();
                return false;
            }
        if (!dataset.post()) {
            *error = dataset.lastError();
            return false;
        }
    }
    return true;
}

// A fill failure returns the default result with only its error set; otherwise the export's own
// result is returned.
ExportResult ExportCollectionRows(const QList<CollectionRow> &rows, const QString &fileName, ExportFormat format,
                                  Progress *progress)
{
    ExportResult result;
    ClientDataset dataset(QStringLiteral("TempLedenNota"));
    if (!FillCollectionDataset(dataset, rows, &result.error))
        return result;
    ExportOptions options;
    options.fileName = fileName;
    options.format = format;
    return ExportDataset(dataset, options, progress);
}

namespace {

// The user's form texts live in a folder under the platform's writable generic data location.
QString userTextFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quorix");
}

// The file of that name in the folder, its name matched without regard to case.
QString fileInFolder(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

} // namespace

// An existing file keeps its actual name, so a differently cased file is overwritten rather than a
// second one made beside it.
QString UserFormTextPath(const QString &fileName)
{
    const QString existing = fileInFolder(userTextFolder(), fileName);
    return existing.isEmpty() ? userTextFolder() + u'/' + fileName : existing;
}

// Looks in the user folder first, then in the share folder next to the program. A missing,
// unreadable or empty file yields a single space. The text is decoded as windows-1252, CRLF
// becomes LF, and one trailing newline is dropped.
QString ReadFormText(const QString &fileName)
{
    QString path = fileInFolder(userTextFolder(), fileName);
    if (path.isEmpty())
        path = fileInFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorix"), fileName);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral(" ");
    QStringDecoder decoder("windows-1252");
    QString text = decoder.decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

// The counterpart of ReadFormText: LF becomes CRLF and one final CRLF is added. Example: "a\nb" is
// stored as "a\r\nb\r\n" and reads back as "a\nb".
bool WriteFormText(const QString &fileName, const QString &text, QString *error)
{
    const QString path = UserFormTextPath(fileName);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("De map %1 kan niet worden gemaakt.").arg(QFileInfo(path).absolutePath());
        return false;
    }
    QStringEncoder encoder("windows-1252");
    QString lines = text;
    lines.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray bytes = encoder.encode(lines + QStringLiteral("\r\n"));
    // A character windows-1252 cannot hold fails the write before the file is touched.
    if (encoder.hasError()) {
        *error = QStringLiteral("De tekst bevat tekens die %1 niet kan bevatten.").arg(fileName);
        return false;
    }
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("%1 kan niet worden geschreven: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
