#pragma once

#include "BookkeepingSettings.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// One asset of the depreciation register (V_AFSCHR).
struct Depreciation
{
    int id = 0;                  // AFSCHR_ID; 0 for a record not yet saved
    QString description;         // OMSCHR, 40
    Money price;                 // PRIJS
    QDate purchaseDate;          // DATUM
    int terms = 1;               // TERMIJNEN, 1-99
    int firstYear = 0;           // JAAR1
    Money residualValue;         // RESTWAARDE
    QString depreciationAccount; // AFS_REKNR, the cost account
    QString counterAccount;      // TEG_REKNR, the asset
    int lastYear = 0;            // JAAR_MIN1: the year of the last booked term
    Money lastTerm;              // TERM_MIN1
    Money currentTerm;           // TERM_NU
    Money totalBooked;           // TOT_AF

    Money bookValue() const { return price - totalBooked; } // WAARDE
};

// The register in purchase-date order; nothing, with the reason, when it
// cannot be read.
std::optional<QList<Depreciation>> ReadDepreciations(Connection &connection, QString *error);
std::optional<Depreciation> ReadDepreciation(Connection &connection, int id, QString *error);

// A new record as the window proposes it: today, one term from this year,
// the accounts of the last saved record, else the first profit-and-loss
// and the first balance account.
Depreciation NewDepreciation(Connection &connection, int currentYear);

// What is wrong with a record before it is saved (empty when nothing): a
// description, terms from 1 to 99, a price and residual value not below 0
// with the residual value not above the price, and two existing accounts.
QString DepreciationProblem(Connection &connection, const Depreciation &record);

// Saves the record (BewaarAfschrijving): a new one is added and gets its
// id. On success the accounts are kept for the next new record.
bool BewaarAfschrijving(Connection &connection, Depreciation &record, QString *error);
bool VerwijderAfschrijving(Connection &connection, int id, QString *error);

// The term of the current year (BerekenTermijn): nothing before the first
// year; otherwise (price - residual value) / terms, never more than the
// value still to write off and never below 0. False when it was not
// computed (before the first year).
bool BerekenTermijn(Depreciation &record, int currentYear);

enum class DepreciationBooking {
    CurrentTerm, // "Huidige termijn boeken": once a year
    BookValue    // "Boekwaarde afboeken": the whole book value, residual value to 0
};

// Books the term on the two accounts (document "AFSCHR.", dated date) and
// updates the record in the same transaction: JAAR_MIN1 the current year,
// TERM_MIN1 the term, TOT_AF plus the term, TERM_NU 0. Refused with
// "AlGeboekt" when this year's term is booked already (current term only),
// "TermIsNul" for a term of 0,00, "ReknrFout" for a missing account. On any
// failure nothing is written and the record is as it was.
bool BoekAfschrijving(Connection &connection, const BookkeepingSettings &settings, Depreciation &record,
                      DepreciationBooking kind, int currentYear, const QDate &date, QString *error);
