/*
 * Builds the SEPA credit transfer (pain.001) file for the marked open invoices, within one
 * transaction. Invoices that a production file already stamped are left out unless the request
 * repeats earlier files. WritePain001 runs twice over the same items: first without a file name,
 * to learn what is included, what is skipped and the message id; then for real, with that message
 * id. A production run claims a file number and stamps the included invoices before writing. The
 * file is removed again when the commit fails.
 */
#include "SepaPayments.h"

#include "core/QrxSysteemVar.h"
#include "invoicing/ClieOpRecords.h"
#include "sepa/Iban.h"
#include "sepa/SepaSettings.h"
#include "shared/Connection.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// Settings category and name under which the folder of the last SEPA file is stored through
// SP_INSTELLINGEN_UPD.
const QString pathsCategory = QStringLiteral("PADEN");
const QString folderName = QStringLiteral("BETSEPA");

// Returns the trimmed VWAARDE output. When the procedure fails it returns an empty text and sets
// the error, so callers tell failure from an empty setting only by the error.
QString setting(Connection &connection, const QString &category, const QString &name, QString *error)
{
    const ProcedureResult result = CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_GET"), {category, name});
    if (!result.ok) {
        *error = result.errorText();
        return QString();
    }
    return result.outputs.value(QStringLiteral("VWAARDE")).toString().trimmed();
}

bool storeSetting(Connection &connection, const QString &category, const QString &name, const QString &value,
                  QString *error)
{
    const ProcedureResult result =
        CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"), {category, name, value});
    if (!result.ok)
        *error = result.errorText();
    return result.ok;
}

// The next payment file number, moved on inside the caller's transaction so
// that another workstation's file waits for it or fails instead of taking
// the same number.
int claimFileNumber(Connection &connection, QString *error)
{
    const QString category = QStringLiteral("CLIEOP");
    const QString name = QStringLiteral("CLIEOPDISKNR");
    const QString stored = setting(connection, category, name, error);
    // Failure is detected by a non-empty error text, so the text must be empty when this is
    // called.
    if (!error->isEmpty())
        return 0;
    bool ok = false;
    const int value = stored.toInt(&ok);
    // A stored value that is not a number gives 1, and one outside 1..999 is clamped: 0 gives 1,
    // 1200 gives 999. A successful claim is therefore never 0, which the caller uses as its
    // failure test.
    const int number = ok ? std::clamp(value, 1, 999) : 1;
    // The stored value is moved on before the number is handed out, so the claim and the stamps
    // fall in the same transaction.
    if (!storeSetting(connection, category, name, QString::number(NextClieOpDiskNumber(number)), error))
        return 0;
    return number;
}

// Reference "A17" with description "Contributie" gives "Factuur A17 Contributie"; with a blank
// description it gives "Factuur A17".
QString remittanceOf(const PurchaseInvoice &invoice, const QString &description)
{
    QString text = QStringLiteral("Factuur ") + invoice.reference.trimmed();
    if (!description.trimmed().isEmpty())
        text += QStringLiteral(" ") + description.trimmed();
    return text;
}

} // namespace

SepaPaymentRunResult MaakSepaBetaalbestand(Connection &connection, const SepaPaymentRequest &request,
                                           Progress *progress)
{
    SepaPaymentRunResult result;
    const QString folder = request.folder.trimmed();
    // The folder must already exist; it is not created.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        result.error = QStringLiteral("De map %1 bestaat niet.").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    if (!request.executionDate.isValid()) {
        result.error = QStringLiteral("Vul de gewenste uitvoeringsdatum in.");
        return result;
    }

    Transaction transaction(connection);
    if (!transaction.isActive()) {
        result.error = QStringLiteral("De database kon geen transactie beginnen.");
        return result;
    }
    // Rolls back and clears everything the run had filled in except invoices and leftOut, then
    // returns a copy of the result.
    const auto failed = [&](const QString &text) {
        transaction.rollback();
        result.ok = false;
        result.error = text;
        result.filePath.clear();
        result.fileNumber = 0;
        result.paid.clear();
        return result;
    };
    QString error;
    const std::optional<QList<PurchaseInvoice>> invoices = PrepareMarkedInvoices(connection, &error);
    if (!invoices)
        return failed(error);
    result.invoices = *invoices;

    if (progress)
        progress->Start(QStringLiteral("Aanmaken SEPA-bestand"), false, int(invoices->size()), false);
    // An invoice that a production file already pays is not paid again,
    // unless the file is made anew.
    QList<SepaPaymentItem> items;
    QList<int> invoiceOfItem;
    items.reserve(invoices->size());
    for (int i = 0; i < invoices->size(); ++i) {
        const PurchaseInvoice &invoice = invoices->at(i);
        if (progress)
            progress->Step();
        // Such invoices are recorded in leftOut with their invoice position and the file number
        // that already pays them.
        if (invoice.diskNumber > 0 && !request.repeatEarlierFiles) {
            result.leftOut.append({i, 0, invoice.name, invoice.reference,
                                   QStringLiteral("staat al in betalingenbestand %1").arg(invoice.diskNumber)});
            continue;
        }
        SepaPaymentItem item;
        item.id = i;
        item.name = invoice.name;
        item.iban = invoice.iban;
        item.bic = invoice.bic;
        item.amount = invoice.amount;
        item.reference = invoice.reference;
        item.remittance = remittanceOf(invoice, request.description);
        items.append(item);
        invoiceOfItem.append(i);
    }
    if (progress)
        progress->Finish();

    const SepaClubSettings club = ReadSepaClubSettings();
    SepaPaymentOptions options;
    options.debtor.name = SysVars().GetClubData(TQrxSysteemVar::ClubItem::Name).trimmed();
    options.debtor.iban = club.paymentsIban;
    options.debtor.bic = club.paymentsBic;
    options.executionDate = request.executionDate;
    options.created = QDateTime::currentDateTime();
    options.messageId = request.messageId;
    // Built first without a file: what is left out is known before any
    // invoice is stamped, and the file is written last.
    result.file = WritePain001(items, options);
    // The writer reports skipped positions among items. invoiceOfItem maps them back to invoice
    // positions. Example: with invoices 0, 1 and 2, where 1 is already in a file, items come from
    // 0 and 2, so a skipped item 1 is invoice 2.
    for (SepaSkippedItem skipped : std::as_const(result.file.skipped)) {
        skipped.index = invoiceOfItem.at(skipped.index);
        if (CompactIban(invoices->at(skipped.index).iban).isEmpty())
            skipped.reason = QStringLiteral("de crediteur heeft geen IBAN");
        result.leftOut.append(skipped);
    }
    // Sorting by invoice position merges the invoices left out for an earlier file with those the
    // writer skipped, in list order.
    std::sort(result.leftOut.begin(), result.leftOut.end(),
              [](const SepaSkippedItem &a, const SepaSkippedItem &b) { return a.index < b.index; });
    if (!result.file.ok)
        return failed(items.isEmpty() ? QStringLiteral("Er is niets te betalen: elke gemerkte factuur staat al in een "
                                                       "eerder betalingenbestand.")
                                      : result.file.error);
    // Only invoices the writer included become paid, and only those get stamped below.
    for (const int index : std::as_const(result.file.included))
        result.paid.append(invoices->at(invoiceOfItem.at(index)));

    if (request.production) {
        // Only a production run claims a number and stamps invoices; any other run stamps nothing
        // and leaves fileNumber at 0.
        const int number = claimFileNumber(connection, &error);
        if (number == 0)
            return failed(QStringLiteral("Het nummer van het betalingenbestand kon niet worden bepaald; mogelijk maakt "
                                         "een ander werkstation op dit moment een bankbestand. Er is geen bestand "
                                         "gemaakt.\n%1")
                              .arg(error));
        if (!StampPaymentFileNumber(connection, result.paid, number, &error))
            return failed(QStringLiteral("Er is geen bestand gemaakt: %1").arg(error));
        result.fileNumber = number;
    }
    // The folder setting is stored inside the transaction, so a later failure undoes it as well.
    if (!storeSetting(connection, pathsCategory, folderName, QDir::toNativeSeparators(folder), &error))
        return failed(error);

    // The file is named after the message id from the first pass, and an existing file of that
    // name is refused rather than overwritten.
    const QString path = QDir(folder).absoluteFilePath(result.file.messageId + QStringLiteral(".xml"));
    if (QFileInfo(path).isFile())
        return failed(QStringLiteral("Het bestand %1 bestaat al; het wordt niet overschreven.")
                          .arg(QDir::toNativeSeparators(path)));
    // Reusing the first pass's message id keeps the file's content in line with its name.
    options.messageId = result.file.messageId;
    options.fileName = path;
    const SepaFileResult written = WritePain001(items, options);
    if (!written.ok)
        return failed(written.error);
    if (!transaction.commit()) {
        QFile::remove(path);
        return failed(QStringLiteral("Het betalingenbestand kon niet worden vastgelegd; het bestand is weer "
                                     "verwijderd en er is niets gewijzigd."));
    }
    result.filePath = path;
    result.ok = true;
    return result;
}

QString SepaPaymentFileFolder()
{
    // Falls back to the ClieOp payment folder when the stored folder is empty, contains a
    // backslash or is not an existing directory.
    const QString folder = SysVars().GetString(QStringLiteral("Paden"), QStringLiteral("BetSepa"), QString()).trimmed();
    if (folder.isEmpty() || folder.contains(u'\\') || !QFileInfo(folder).isDir())
        return PaymentFileFolder();
    return QDir::cleanPath(folder);
}
