#pragma once

#include <QString>

// International bank account numbers (ISO 13616) and bank identifier codes
// (ISO 9362), as the SEPA files and the member card use them. The stored
// form is the electronic one: upper case, no spaces ("NL91ABNA0417164300").

// The outcome of a check: the stored form of a valid value (empty for a
// blank one), or the reason, in Dutch, why the value cannot be used.
struct SepaCheck
{
    bool ok = true;
    QString value;
    QString error;

    static SepaCheck pass(const QString &value) { return {true, value, QString()}; }
    static SepaCheck fail(const QString &error) { return {false, QString(), error}; }
};

// The text without spaces and in upper case.
QString CompactIban(const QString &text);

// Checks the country code, the length for that country, the Dutch layout
// (four letters for the bank, ten digits) and the check digits (mod 97).
// Blank text passes as an empty value.
SepaCheck CheckIban(const QString &text);

// The IBAN grouped by four for display: "NL91 ABNA 0417 1643 00".
QString FormatIban(const QString &iban);

// Checks a BIC of 8 or 11 characters: bank (4 letters), country (2 letters),
// location (2 letters or digits), branch (3 letters or digits, optional).
// Blank text passes as an empty value.
SepaCheck CheckBic(const QString &text);

// The two check digits for a country code and an account number (BBAN):
// ISO 7064 mod 97-10, as IBANs and creditor identifiers use them.
QString Mod97CheckDigits(const QString &countryCode, const QString &accountPart);

// The remainder mod 97 of an alphanumeric text read as a number with
// A = 10 ... Z = 35; -1 for other characters.
int Mod97(const QString &alphanumeric);

// The IBAN of an old Dutch giro number ("P1234567", "P001234567", "1234567"):
// giro accounts moved to the bank with code INGB, the number right-aligned
// in the ten account digits. Empty when the text is no giro number.
QString GiroNumberToIban(const QString &accountNumber);
// The BIC that goes with an IBAN made by GiroNumberToIban.
QString GiroBankBic();
