#pragma once

#include "PrintJob.h"
#include "shared/Money.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <optional>

// The forms other parts of the program print from plain rows: acceptgiro
// payment forms, receipts and the cover letter of a collection file. The
// caller reads its invoices and members; these jobs only lay them out.

// One invoice as an acceptgiro form or a receipt shows it.
struct PaymentFormRow
{
    QString name; // formatted "initials infix name" (FormatVeld "B")
    QString address;
    QString postcode;
    QString city;
    QString country;     // LAND; printed in place of the Kix code when filled
    QString houseNumber; // NUMMER, for the Kix code
    QString description; // OMSCHR
    QString reference;   // REFERENTIE, the payment reference
    QString freeField;   // VRIJVELD
    QString account;     // BGNUMMER: "P" + number for a postal account
    Money amount;
    Money vat;
    bool processedBefore = false; // the invoice was printed or collected before
};

struct AcceptgiroOptions
{
    QString title = QStringLiteral("Acceptgiro's");
    // The job's four texts: description, second text, third text, date text.
    QString text1;
    QString text2;
    QString text3;
    QString dateText;
    bool reminders = false; // " - Herinnering" on forms printed before
    bool withKix = false;
    double verticalCorrection = 0; // "CombinatieOla"/"CorrigeerVerticaal", cm
    QDate printDate = QDate::currentDate();
};

inline constexpr double AcceptgiroFormHeight = 10.16;

// Sheets of three acceptgiro forms, 21 x 10.16 cm each (continuous forms of
// 21 x 30.48 cm; fewer per page when the printer's page is shorter).
class AcceptgiroJob : public PrintJob
{
public:
    AcceptgiroJob(const QList<PaymentFormRow> &rows, const AcceptgiroOptions &options);

    QString title() const override { return options.title; }
    std::optional<QSizeF> paperSize() const override { return QSizeF(21.0, 3 * AcceptgiroFormHeight); }
    PrintResult run(CanvasBackend &backend, const PageArea &page, Progress *progress) override;

    // "1.234" and "50" for 1234.50; both empty for 0.
    static QPair<QString, QString> EurosAndCents(Money amount);
    // A postal account without its leading zeros, a bank account as
    // "12.34.56.789"; and whether it is a postal account.
    static QString AccountText(const QString &account, bool *postal = nullptr);

private:
    QList<PaymentFormRow> rows;
    AcceptgiroOptions options;
};

// Draws one acceptgiro form whose top edge lies at top (cm); for jobs that
// put the form under a page of their own (combined forms).
void PrintAcceptgiroForm(ReportCanvas &canvas, const PaymentFormRow &row, const AcceptgiroOptions &options, double top);

struct ReceiptOptions
{
    QString title = QStringLiteral("Kwitanties");
    QString reason; // "Wegens: "
    QString clubName;
    QString clubLine; // the second club line
    int firstNumber = 1;
};

inline constexpr double ReceiptHeight = 7.0;

// Sheets of four receipts ("kwitanties"), 21 x 7 cm each.
class ReceiptJob : public PrintJob
{
public:
    ReceiptJob(const QList<PaymentFormRow> &rows, const ReceiptOptions &options);
    QString title() const override { return options.title; }
    PrintResult run(CanvasBackend &backend, const PageArea &page, Progress *progress) override;

private:
    void printReceipt(ReportCanvas &canvas, const PaymentFormRow &row, int number, double top);

    QList<PaymentFormRow> rows;
    ReceiptOptions options;
};

// A letter of plain lines in "Courier New" 10 (margins 3 cm left, 2 cm right
// and top): the cover letter of a collection file, two copies on paper.
class LetterJob : public PrintJob
{
public:
    explicit LetterJob(const QStringList &lines, const QString &title = QStringLiteral("Begeleidende brief"),
                       int copies = 2);
    // The lines of a letter file; nothing, with the reason, when it cannot be read.
    static std::optional<QStringList> ReadLetterFile(const QString &fileName, QString *error);

    QString title() const override { return letterTitle; }
    int printerCopies() const override { return copies; }
    PrintResult run(CanvasBackend &backend, const PageArea &page, Progress *progress) override;

private:
    QStringList lines;
    QString letterTitle;
    int copies;
};
