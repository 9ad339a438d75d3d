#pragma once

#include "bookkeeping/BookkeepingSettings.h"
#include "printing/CombinedForms.h"
#include "selections/SelectionTypes.h"
#include "shared/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Connection;
class Progress;
class TablePrintData;
class TdmLeden;

// The four ways of collecting invoices, one page each of the processing
// dialog, in tab order.
// SepaCollection is the SEPA direct debit (pain.008) beside the ClieOp03
// file of Collection; its tab stands beside that one.
enum class ProcessingPage { Acceptgiro = 0, Collection = 1, Receipts = 2, InvoiceLetters = 3, SepaCollection = 4 };

// The payment methods (BETAALWIJZE) a page collects: "A", "I", "K", "AIK".
QString PaymentMethodLetters(ProcessingPage page);

// One invoice of a member on its way out (a card, a receipt, a letter or a
// direct debit); a donation card has the member and no invoice.
struct CollectionRow
{
    QString lidnr;
    QString naam;
    QString voorletters;
    QString tussenvoegsel;
    QString adres; // the invoice address, cut to 30
    QString postcode;
    QString plaats;
    QString nummer;
    Money bedrag; // the open amount; 0 on a donation card
    QString bgnummer;
    QString pbStatus;
    QString vrijveld;
    QString omschr;
    QString omschrLang;
    int verwerkt = 0; // UITDRAAI
    QString notaRecId;
    Money btw;
    Money betaald;
    QString referentie;
    qint64 kenmerk = 0; // the payment reference, 0 until numbered
    QString display;    // set when numbered
    QString recordId;
    QString titel;
    QString naamAanhef;
    QString kixBron;
    QString land;

    // "Naam, Voorletters Tussenvoegsel", cut to 40.
    QString sortName() const;
};

// What a run gathers.
struct GatherOptions
{
    ProcessingPage page = ProcessingPage::Acceptgiro;
    bool donation = false;
    std::optional<SelectionResult> members; // every current member when not given
    QString membersDescription;
    QString invoiceCondition; // the invoice selection's condition; not used for donations
    // The member field whose caption and value fill VRIJVELD (acceptgiro and
    // receipt pages); empty for none.
    QString freeField;
    // "Index"/"LAATSTELEDENSORTERING": "NAAM;VOORLETTERS"; empty for NAAM.
    QString memberOrder;
};

struct GatherResult
{
    bool ok = false;
    bool cancelled = false;
    QString error;
    QList<CollectionRow> rows;
    Money total;
};

// The collection rows of the selected members' open invoices, in member
// order: one per invoice whose open amount is above 0 and which passes the
// invoice selection; one donation card per member in donation mode. Only
// members paying by one of the page's methods count (all in donation
// mode); the direct-debit page skips members without an account.
GatherResult GatherProcessingRows(TdmLeden &members, Connection &connection, const GatherOptions &options,
                                  Progress *progress = nullptr);

// The member order a stored order gives: its fields that the member rows
// have, NAAM when none.
QString MemberIndexFields(const QString &storedOrder, const QStringList &memberFields);

// The four rows of a test page.
QList<CollectionRow> TestCollectionRows(bool donation);

// Gives the rows the numbers start, start + 1, ... with their display.
void NumberCollectionRows(QList<CollectionRow> &rows, qint64 start);
// Puts the numbers (one per row, in order) on the rows.
void SetCollectionRowNumbers(QList<CollectionRow> &rows, const QList<qint64> &numbers);
QStringList CollectionRowDisplays(const QList<CollectionRow> &rows);

// The rows as the form jobs print them.
QList<PaymentFormRow> PaymentFormRows(const QList<CollectionRow> &rows);
// With their invoice lines, for combined forms and invoice letters; nothing,
// with the reason, when the lines cannot be read.
std::optional<QList<CombinedFormRow>> CombinedFormRows(Connection &connection, const QList<CollectionRow> &rows,
                                                       QString *error);

// The processing list: its name ("VERWERKINGSLIJST ACCEPTGIRO'S", ...) and rows.
QString ProcessingListName(ProcessingPage page);
std::unique_ptr<TablePrintData> ProcessingListData(const QList<CollectionRow> &rows);

// How the cards and receipts printed or exported are processed.
struct ProcessOptions
{
    ProcessingPage page = ProcessingPage::Acceptgiro; // Acceptgiro or Receipts
    bool donation = false;
    QString stripText;         // the short description of a donation invoice
    QDate printDate;           // its date
    qint64 firstReference = 0; // the rows hold first .. first + count - 1 (acceptgiro)
};

struct ProcessResult
{
    bool ok = false;
    QString error;
    int processed = 0;
    QStringList notFound; // the invoices of rows that no longer exist
};

// Processes the rows in one transaction: a donation card first becomes an
// invoice of 0 on the donation account; every invoice found gets UITDRAAI
// one higher (at most 9) and is posted; an acceptgiro card's reference is
// stored with its invoice and "LastKenmerk" moves past the references. A
// reference a live invoice already holds, or any failure, writes nothing.
ProcessResult ProcessCollectionRows(Connection &connection, const BookkeepingSettings &settings,
                                    QList<CollectionRow> &rows, const ProcessOptions &options,
                                    Progress *progress = nullptr);

class ClientDataset;
enum class ExportFormat;
struct ExportResult;

// The collection rows as an in-memory dataset with the fields of the
// working table (LIDNR, NAAM, ... KIXBRON), for the export writer.
bool FillCollectionDataset(ClientDataset &dataset, const QList<CollectionRow> &rows, QString *error);
// Writes the rows to the file in the format (acceptgiro cards for a
// printing house).
ExportResult ExportCollectionRows(const QList<CollectionRow> &rows, const QString &fileName, ExportFormat format,
                                  Progress *progress = nullptr);

// The free texts of the forms, kept as Windows-1252 text files: the user's
// copy in the data folder (…/quorix under $XDG_DATA_HOME) wins over the one
// shipped with the program.
inline const QString CombinationTextFile = QStringLiteral("Combi1.Txt");
inline const QString DonationTextFile = QStringLiteral("Combi2.Txt");
inline const QString InvoiceLetterTextFile = QStringLiteral("Factuur.txt");
inline constexpr int MaxCombinationLines = 22;
inline constexpr int MaxInvoiceLetterLines = 40;
// The text of the file; one blank when there is none.
QString ReadFormText(const QString &fileName);
// Writes the user's copy; false, with the reason, leaving the file as it
// was, when it cannot be written.
bool WriteFormText(const QString &fileName, const QString &text, QString *error);
// Where the user's copy is written (the folder made when missing).
QString UserFormTextPath(const QString &fileName);
