#pragma once

#include "ReceiptBooking.h"

#include "printing/ListJob.h"
#include "printing/PrintData.h"

#include <QStringList>
#include <memory>

class Connection;

// The three lists of received payments, laid out by the list engine from
// their built-in columns (SYSLIJST) and printed from the receipt list: what
// a file holds, and what was booked (or, before booking, would be).
enum class PaymentList {
    FileContents,   // "INHOUD BETAALBESTAND"
    FileProcessing, // "VERWERKINGSLIJST BETAALBESTAND"
    Receipts,       // "VERWERKINGSLIJST ONTVANGSTEN"
};

QString PaymentListName(PaymentList list);

// "Bedragen zijn geboekt op rekening " and the account as its field shows it.
QString BookedOnAccountLine(const QString &accountShown);

// The receipt list as the list engine reads it: KENMERK, VOLKENMERK, NAAM,
// BGNUMMER, RUNNR, NAVRAAGNR, BEDRAG, NOTAOMSCHR and GEBOEKT ("op nota" or
// "niet toegewezen: " and why).
std::unique_ptr<TablePrintData> ReceiptListData(const ReceiptPlan &plan);

class PaymentListPrint
{
public:
    // Reads the list's columns; nothing, with the reason, when it has none.
    // headerLines are printed under the title ("left|right|centre").
    static std::unique_ptr<PaymentListPrint> make(Connection &connection, PaymentList list, const ReceiptPlan &plan,
                                                  const QString &clubName, const QStringList &headerLines,
                                                  QString *error);
    ListJob &job() { return *listJob; }

private:
    std::unique_ptr<TablePrintData> data;
    std::unique_ptr<ListJob> listJob;
};
