#pragma once

#include <QString>
#include <array>

class Connection;

// The club's four payment periods: the letter stored in a member's
// BETAALPER, the name shown, and the number of invoices a year.
struct PaymentPeriods
{
    std::array<QString, 4> letters;
    std::array<QString, 4> names;
    std::array<int, 4> counts{};

    QString letterString() const { return letters[0] + letters[1] + letters[2] + letters[3]; }
};

// As stored, with the defaults J/H/K/M, Jaar/Half jaar/Kwartaal/Maand, 1/2/4/12.
PaymentPeriods ReadPaymentPeriodSettings();

// Why the periods cannot be stored (empty when they can): every letter one
// character and all four different, every count at least 1.
QString CheckPaymentPeriods(const PaymentPeriods &periods);

// Stores the twelve values and, when the letters differ from before,
// converts every member's period by position (J->A, H->B, ...), all in one
// transaction: on failure nothing changes. converted receives the number of
// members whose period was changed.
bool SavePaymentPeriods(Connection &connection, const PaymentPeriods &periods, int *converted, QString *error);
