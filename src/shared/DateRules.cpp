/*
 * Reads typed dates and writes them as "dd-mm-yyyy". A process-wide "today" is stored as an atomic
 * Julian day, with a sentinel meaning the system clock. Typed text is reduced to digits and "-",
 * split into day, month and optional year, and a two-digit year is completed by the pivot taken
 * from Today.
 */
#include "DateRules.h"

#include "Messages.h"

#include <QStringList>
#include <atomic>
#include <limits>

namespace {

// A sentinel outside the days SetToday stores for valid dates, meaning that no date is fixed.
constexpr qint64 systemClock = std::numeric_limits<qint64>::min();
std::atomic<qint64> fixedJulianDay{systemClock};

constexpr QChar separator = u'-';
constexpr qsizetype maxTypedLength = 10;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Separators unified to "-", everything else but digits removed, and
// separators put into a run of digits ("010203" becomes "01-02-03").
QString cleaned(const QString &typed)
{
    QString text;
    // Only the first 10 typed characters count, and letters and spaces are dropped: "1.2.2024"
    // becomes "1-2-2024".
    for (QChar c : typed.left(maxTypedLength)) {
        if (c == u'/' || c == u'-' || c == u'.')
            text += separator;
        else if (isAsciiDigit(c))
            text += c;
    }
    // Example: "01022024" becomes "0102-2024" and then "01-02-2024". Inserting at 4 first keeps
    // position 2 unshifted. Five digits or fewer are left alone and later refused as a single
    // part.
    if (!text.contains(separator) && text.size() > 5) {
        text.insert(4, separator);
        text.insert(2, separator);
    }
    return text;
}

bool isEmptyDate(const QString &cleanedText)
{
    // "--" is what a masked empty field "  -  -    " cleans to.
    return cleanedText.isEmpty() || cleanedText == QStringLiteral("--");
}

int yearFromPart(const QString &part)
{
    const int year = part.toInt();
    if (part.size() > 2)
        return year;
    // Example: in 2024 the pivot is 44, so "43" becomes 2043 and "44" becomes 1944.
    return year < TwoDigitYearPivot() ? 2000 + year : 1900 + year;
}

// Day-month or day-month-year; a separator without a year after it is refused.
QDate dateFromCleaned(const QString &cleanedText)
{
    const QStringList parts = cleanedText.split(separator);
    // "1-2" takes the current year; "1-2-" has an empty part and is refused, as is "1-2-3-4".
    if (parts.size() < 2 || parts.size() > 3)
        return QDate();
    for (const QString &part : parts)
        if (part.isEmpty())
            return QDate();
    const int year = parts.size() == 3 ? yearFromPart(parts[2]) : Today().year();
    // A day or month that does not exist, as in "31-02-2024", gives a null QDate, which callers
    // treat as refused.
    return QDate(year, parts[1].toInt(), parts[0].toInt());
}

} // namespace

QDate Today()
{
    const qint64 day = fixedJulianDay.load();
    return day == systemClock ? QDate::currentDate() : QDate::fromJulianDay(day);
}

void SetToday(const QDate &date)
{
    fixedJulianDay.store(date.isValid() ? date.toJulianDay() : systemClock);
}

int TwoDigitYearPivot()
{
    return (Today().year() + 20) % 100;
}

int FullYear(int year)
{
    if (year < 0 || year > 99)
        return year;
    // Unlike the typed-date pivot, this cut is fixed at 50 and does not depend on Today.
    return year <= 50 ? 2000 + year : 1900 + year;
}

bool CheckDate(QString &text, bool showMessage, bool emptyAllowed)
{
    const QString cleanedText = cleaned(text);
    if (isEmptyDate(cleanedText)) {
        if (!emptyAllowed) {
            if (showMessage)
                ShowStoredMessage(QStringLiteral("DatumMoet"));
            return false;
        }
        text.clear();
        return true;
    }
    const QDate date = dateFromCleaned(cleanedText);
    if (!date.isValid()) {
        if (showMessage)
            ShowStoredMessage(QStringLiteral("DatumFout"), text);
        return false;
    }
    // Example: with pivot 44, "1/2/24" cleans to "1-2-24", gets year 2024, and is rewritten as
    // "01-02-2024".
    text = DateToText(date);
    return true;
}

QDate DateFromText(const QString &text)
{
    const QString cleanedText = cleaned(text);
    return isEmptyDate(cleanedText) ? QDate() : dateFromCleaned(cleanedText);
}

QString DateToText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}
