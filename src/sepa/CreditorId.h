#pragma once

#include "Iban.h"

// The SEPA creditor identifier ("incassant-ID") a club gets from its bank
// or the Chamber of Commerce: country code, two check digits, a business code
// of three letters or digits (usually "ZZZ") and the national identifier
// (in the Netherlands the Chamber of Commerce number and four digits), at
// most 35 characters. The check digits cover the country code and the
// national identifier, not the business code.
SepaCheck CheckCreditorId(const QString &text);

// The identifier with its check digits for a country, business code and
// national identifier: MakeCreditorId("NL", "ZZZ", "123456780000").
QString MakeCreditorId(const QString &countryCode, const QString &businessCode, const QString &nationalId);
