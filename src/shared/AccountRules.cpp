/*
 * Reads Dutch bank and giro numbers as typed into a giro flag and the significant digits.
 * NormaliseAccountNumber turns them into the stored form, and CheckAccountNumber accepts them or
 * refuses them with the eleven test and the length rules. A refusal shows a stored message by key.
 * Both functions go through readAccount, so separators, a lowercase "p" and leading zeros are
 * treated the same in each.
 */
#include "AccountRules.h"

#include "Messages.h"

#include <optional>

namespace {

constexpr qsizetype accountWidth = 10;
constexpr qsizetype giroDigits = 7;
constexpr qsizetype bankFirstDigits = 9;

struct Account
{
    bool giro = false;
    QString number; // significant digits, empty for 0
};

bool isSeparator(QChar c)
{
    return c.isSpace() || c == u'.' || c == u'-' || c == u'+';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The account in the text, or nothing when it holds characters that no
// account number has.
std::optional<Account> readAccount(const QString &text)
{
    QString compact;
    // Separators are removed wherever they stand and the text is upper-cased, so "p 12.34" reads
    // as "P1234".
    for (QChar c : text.toUpper())
        if (!isSeparator(c))
            compact += c;
    Account account;
    // Only a leading "P" is accepted. Any other letter fails the digit loop, and "P" on its own
    // gives a giro account with no number.
    account.giro = compact.startsWith(u'P');
    const QStringView digits = QStringView(compact).mid(account.giro ? 1 : 0);
    qsizetype firstSignificant = -1;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // isAsciiDigit rather than QChar::isDigit, so digits from other scripts are refused as
        // well.
        if (!isAsciiDigit(digits[i]))
            return std::nullopt;
        // Leading zeros are skipped: "0012345" keeps "12345", and only zeros leave number empty.
        if (firstSignificant < 0 && digits[i] != u'0')
            firstSignificant = i;
    }
    if (firstSignificant >= 0)
        account.number = digits.mid(firstSignificant).toString();
    return account;
}

// Digit 1 times 10, digit 2 times 9, ... digit 10 times 1, divisible by 11.
bool passesElevenTest(const QString &number)
{
    // Padding to 10 lines the weights up from the right. "123456789" becomes "0123456789"; the
    // weighted sum 0·10+1·9+2·8+…+9·1 is 165, which is 15·11, so it passes.
    const QString digits = number.rightJustified(accountWidth, u'0');
    int sum = 0;
    for (qsizetype i = 0; i < accountWidth; ++i)
        sum += (digits[i].unicode() - u'0') * int(accountWidth - i);
    return sum % 11 == 0;
}

QString giroNumber(const QString &number)
{
    // "1234" gives "P000001234".
    return u'P' + number.rightJustified(accountWidth - 1, u'0');
}

// Always false, so a rule can read `condition || refuse(...)`.
bool refuse(const char *key, const QString &argument = QString())
{
    ShowStoredMessage(QLatin1String(key), argument);
    return false;
}

} // namespace

QString NormaliseAccountNumber(const QString &text)
{
    const std::optional<Account> account = readAccount(text);
    // Text that cannot be an account comes back unchanged.
    if (!account)
        return text;
    const QString &number = account->number;
    // Empty input, "P" alone and all zeros all give ten spaces.
    if (number.isEmpty())
        return QString(accountWidth, u' ');
    // A giro number of 8 or 9 digits is still padded; at 10 or more digits the text is returned
    // unchanged.
    if (account->giro)
        return number.size() < accountWidth ? giroNumber(number) : text;
    if (number.size() > accountWidth)
        return text;
    // Without "P", 8 to 10 digits make a bank number padded to 10 ("12345678" gives "0012345678");
    // 1 to 7 digits make a giro number ("1234567" gives "P001234567").
    return number.size() > giroDigits ? number.rightJustified(accountWidth, u'0') : giroNumber(number);
}

bool CheckAccountNumber(const QString &text)
{
    // Blank text is accepted without a message; "0" reaches the digits rule below with no digits
    // and passes there.
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<Account> account = readAccount(text);
    if (!account)
        return refuse("RekNrTeken", text.trimmed());
    const qsizetype digits = account->number.size();
    if (account->giro)
        return digits <= giroDigits || refuse("PostMax7");
    // Up to 7 digits without "P" is a giro number, which the eleven test does not apply to.
    if (digits <= giroDigits)
        return true;
    if (digits < bankFirstDigits)
        return refuse("FoutReknr");
    if (digits > accountWidth)
        return refuse("RekNrLang");
    // Only 9 or 10 digits reach the eleven test.
    return passesElevenTest(account->number) || refuse("BankNrFout");
}
