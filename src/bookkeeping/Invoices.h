#pragma once

#include "BookkeepingSettings.h"
#include "Journal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// An invoice ("nota") as NOTA holds it. NOTABEDR = SUB1 + SUB3 + SUB2 + SUB4:
// the base amount, its VAT, the registration fee and its VAT.
struct Invoice
{
    QString notaRecId;
    QString lidRecId;
    int fileId = 1;
    QString notaOmschr; // 13
    QString omschrLang; // 32
    Money notaBedr;
    Money betaald;
    QString betRekNr;
    QDate notaDatum;
    QDate betDatum;
    int uitdraai = 0;
    Money sub1;
    QString rekNr1;
    int btwCode1 = 0;
    Money sub2;
    QString rekNr2;
    int btwCode2 = 0;
    Money sub3;
    QString rekNr3;
    Money sub4;
    QString rekNr4;
    bool geboekt = false;
    QString referentie;
    QString verNr;
    int netGeprint = 0;

    Money openstaand() const { return notaBedr - betaald; }
};

// The invoice of that id, read in the connection's transaction (or one of
// its own); nothing, with the reason, when it does not exist or the read
// failed.
std::optional<Invoice> ReadInvoice(Connection &connection, const QString &notaRecId, QString *error);
// Every invoice, in NOTA_RECID order (for bulk runs).
std::optional<QList<Invoice>> ReadAllInvoices(Connection &connection, QString *error);
// The 25 values of SP_NOTA_ADD and SP_NOTA_UPD, in their order.
QVariantList InvoiceProcedureValues(const Invoice &invoice);

// The reference shown beside an invoice line: empty for an empty REFVELD,
// the member's full name for "VOLLENAAM", otherwise the member's value of the
// column REFVELD names, when V_LEDEN has such a column (columns lists
// them; empty: read from the catalogue). Anything else gives an empty text.
QString InvoiceLineReference(Connection &connection, const QString &refveld, const QString &lidRecId,
                             const QStringList &columns = {});

// A new invoice id from the member's record id and the moment: the first 3
// characters of the record id (padded with "_", upper case, below "0" as "_",
// above "~" as "#"), the day as 5 hexadecimal digits counted from 30-12-1899,
// the time of day in hundredths of a second as 6.
QString MakeInvoiceId(const QString &recordId, const QDateTime &moment);

// Which invoices an id must be free among: the members' (NOTA) or the
// purchase invoices (CREDNOTA).
enum class InvoiceTable { Sales, Purchase };

// MakeInvoiceId for the moment, or for the next hundredth of a second that
// no invoice in the table holds yet (and that is not taken, an id given out
// but not yet written): two invoices made within one hundredth of a second,
// here or on another workstation, would otherwise share an id. Empty when
// the table cannot be read.
QString FreeInvoiceId(Connection &connection, InvoiceTable table, const QString &recordId, QDateTime moment,
                      const QString &taken = QString());

// The VAT split of an invoice's two parts (BerekenBTW).
struct VatSplit
{
    Money netBase;
    Money netFee;
    Money vatBase;
    Money vatFee;
    int codeBase = 0;
    int codeFee = 0;
    QString vatAccountBase;
    QString vatAccountFee;
};

// The VAT of an amount at a percentage given in hundredths (21 % is 2100):
// on top ("E") or included; rounded to cents half to even.
Money VatOnTop(Money amount, qint64 percentHundredths);
Money VatIncluded(Money amount, qint64 percentHundredths);

// What a new invoice is made of (MaakNota).
struct NewInvoice
{
    QString shortDescription; // 13
    QString longDescription;  // 32
    QDate date;
    QString baseAccount;
    Money baseAmount;
    QString feeAccount;
    Money feeAmount;
    QString memberRecordId;
};

// What a receipt is (BetaalNota).
struct Receipt
{
    QString account; // the account the money arrived on
    QString documentNumber;
    QDate date;
    Money amount;
    QString tag; // "/Bet", "/Inc", "/Ola"
};

// Whether an invoice may be deleted from the invoice list: always without
// bookkeeping, otherwise only when it is fully paid or nothing is paid.
bool MagNotaVerwijderen(const Invoice &invoice, bool bookkeepingOn);

// Posts invoices and receipts to the ledger. Every operation works inside
// the connection's open transaction; when one fails the caller rolls the
// whole unit back, so nothing is half written. One object serves one
// transaction (its statements are prepared in it).
class InvoicePosting
{
public:
    InvoicePosting(Connection &connection, const BookkeepingSettings &settings);

    JournalWriter &journal() { return writer; }

    VatSplit BerekenBTW(Money baseAmount, Money feeAmount, const QString &baseAccount, const QString &feeAccount);
    // Creates an invoice (not yet posted); its id, or nothing on failure.
    std::optional<Invoice> MaakNota(const NewInvoice &invoice, const QDateTime &moment = QDateTime());
    // Posts (post) or reverses the invoice; does nothing when it is already
    // in that state or the bookkeeping is off. The invoice is written back.
    bool BoekNota(Invoice &invoice, const QString &memberName, bool post);
    // Registers a receipt; an amount that would make the paid amount exceed
    // the invoice total (or drop below 0) is refused.
    bool BetaalNota(Invoice &invoice, const Receipt &receipt, const QString &memberName);
    // Takes back every receipt from the account it arrived on.
    bool StorneerBetaling(Invoice &invoice, const QString &memberName);
    // Deletes the invoice with its lines and payment references; a posted
    // invoice that is not fully paid has its unpaid part reversed first.
    bool VerwijderNota(Invoice &invoice, const QString &memberName);

    QString errorText() const { return errorMessage; }

private:
    struct VatOfAccount
    {
        int code = 0;
        QString account;
        qint64 percentHundredths = 0;
        bool onTop = false;
    };
    std::optional<VatOfAccount> vatOfAccount(const QString &account);
    bool splitPart(Money amount, const QString &account, Money *net, Money *vat, int *code, QString *vatAccount);
    QString newInvoiceId(const QString &recordId, QDateTime moment);
    bool insertInvoice(const Invoice &invoice);
    bool updateInvoice(const Invoice &invoice);
    bool markPosted(const Invoice &invoice);
    bool recordReceipt(const Invoice &invoice, const Receipt &receipt);
    bool exec(std::optional<QSqlQuery> &statement, const QString &sql, const QVariantList &values);
    bool book(const QString &account, Side side, Money amount, int vatCode, const QString &description,
              const QString &counterAccount, const QString &invoiceDescription);
    bool fail(const QString &text);

    Connection &connection;
    BookkeepingSettings settings;
    JournalWriter writer;
    std::optional<QSqlQuery> addStatement;
    std::optional<QSqlQuery> updateStatement;
    std::optional<QSqlQuery> postedStatement;
    std::optional<QSqlQuery> receiptStatement;
    QString lastId;
    QString errorMessage;
};
