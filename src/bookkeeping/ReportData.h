#pragma once

#include "BookkeepingSettings.h"

#include <QDate>
#include <QList>
#include <QString>

// The data behind the bookkeeping reports; the printing lays them out.
// Every filter is a bound parameter.

struct AccountTotalsRow
{
    QString account;
    QString description;
    QString kind; // B_V
    QString group;
    Money debit;
    Money credit;

    Money saldo() const { return debit - credit; }
};

// Balance ("BALANS", kind "B") or profit and loss (kind "V") in IREKNR order;
// with onlyMoved the accounts without movements are left out (the setting
// "Basis"/"BalansAfdruk").
QList<AccountTotalsRow> BalanceRows(Connection &connection, const QString &kind, bool onlyMoved);
// The saldi list: every account by group code, then IREKNR.
QList<AccountTotalsRow> SaldiRows(Connection &connection);

struct JournalReportLine
{
    QString account;
    QDate date;
    QString counterAccount;
    QString description;
    QString documentNumber;
    QString invoiceDescription;
    QString side;
    Money amount;
};

// "GROOTBOEK-MUTATIES": the lines of the accounts fromAccount to toAccount
// (compared as numbers) dated from to to (inclusive), by account and date.
QList<JournalReportLine> JournalReportLines(Connection &connection, int fromAccount, int toAccount, const QDate &from,
                                            const QDate &to);
// "Alle mutaties van 01-01-2027 t/m 31-12-2027".
QString JournalReportSubtitle(const QDate &from, const QDate &to);

struct VatOverviewRow
{
    int code = 0;
    QString description;
    Money percentage; // 21 % as 21.00
    Money grondslag;  // revenue booked with this code
    Money btwOmzet;   // VAT on revenue: credit minus debit on the code's account
    Money btwKosten;  // VAT to reclaim (on the last code)
};

// The VAT overview of a period (inclusive), computed in memory; nothing is
// written back. A line booked on the debit side (a reversal) lowers the
// base and the reclaimable VAT it counts in.
QList<VatOverviewRow> VatOverview(Connection &connection, const BookkeepingSettings &settings, const QDate &from,
                                  const QDate &to);
