#pragma once

#include "BookkeepingSettings.h"

#include <QDate>
#include <QString>

class Progress;

// Closing the bookkeeping year (SluitBoekjaar).
struct YearEndOptions
{
    QDate closingDate; // the last day of the year that is closed
    bool deletePaidInvoices = true;
    bool includeUnusedDonationInvoices = false; // invoices of 0,00
    bool deletePaidPurchaseInvoices = true;
    // Where the backup made first goes; empty: the next file of the backup
    // folder of the INI file.
    QString backupFile;
};

struct YearEndResult
{
    bool ok = false;
    QString error; // Dutch, for the user
    QString backupFile;
    int invoicesDeleted = 0;
    int purchaseInvoicesDeleted = 0;
    Money result; // the year's result booked on equity; a profit is positive
};

// Makes a backup, then in one transaction: deletes the settled invoices and
// the paid purchase invoices (as asked), removes every journal line dated
// up to the closing date, opens each balance account the day after with its
// balance ("Beginbalans") and books the result of the profit-and-loss
// accounts on the equity account ("Resultaat beginbalans"). Lines dated
// after the closing date stay. Nothing changes when the equity account does
// not exist, the backup fails or any step fails.
YearEndResult SluitBoekjaar(Connection &connection, const BookkeepingSettings &settings, const YearEndOptions &options,
                            Progress *progress = nullptr);

// The three lines the year-end page shows.
QStringList YearEndAnnouncement();

struct ResetResult
{
    bool ok = false;
    QString error;
    QString backupFile;
};

// Empties the bookkeeping (BoekhoudingOpNul): invoices, payment
// references, journal, depreciation and purchase invoices; every ledger
// account keeps its data with totals 0. A backup is made first (backupFile
// empty: the next file of the backup folder); without it nothing happens.
ResetResult BoekhoudingOpNul(Connection &connection, const QString &backupFile = QString());
