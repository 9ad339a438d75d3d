#pragma once

#include <QString>

// The club's own SEPA data, system variables of category "SEPA": the
// account that collections are paid into, the account payments are made
// from, and the creditor identifier ("incassant-ID") the bank gave the club.
struct SepaClubSettings
{
    QString collectionIban;
    QString collectionBic;
    QString paymentsIban;
    QString paymentsBic;
    QString creditorId;
};

SepaClubSettings ReadSepaClubSettings();

// The reason the values cannot be stored (empty when they can); puts the
// stored form (upper case, no spaces) of each value in settings.
QString CheckSepaClubSettings(SepaClubSettings &settings);

// Checks and writes every value; false with the reason when one is wrong or
// a write failed.
bool WriteSepaClubSettings(SepaClubSettings settings, QString *error);
