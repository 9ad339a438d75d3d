/*
 * Reads and writes fields that hold several codes between separators; HoldsMultiCode and
 * RemoveMultiCode build on the decoding.
 */
#include "MultiCodes.h"

QStringList DecodeMultiCodes(const QString &value, QChar separator)
{
    if (value.isEmpty())
        return {};
    if (!value.contains(separator))
        return {value};
    // Empty parts are skipped, so the leading and trailing separators add no codes, and "~A~~B~"
    // gives A and B.
    return value.split(separator, Qt::SkipEmptyParts);
}

bool HoldsMultiCode(const QString &value, const QString &code, QChar separator)
{
    return DecodeMultiCodes(value, separator).contains(code);
}

QString EncodeMultiCodes(const QStringList &codes, QChar separator, int maxLength, bool *overflowed)
{
    if (overflowed)
        *overflowed = false;
    QString value(separator);
    for (const QString &code : codes) {
        // The 1 counts the separator after the code. A code that does not fit is skipped, but
        // later codes are still tried: with maxLength 5, codes A, B and C give "~A~B~".
        if (value.size() + code.size() + 1 > maxLength) {
            if (overflowed)
                *overflowed = true;
            continue;
        }
        value += code + separator;
    }
    // When only the leading separator is left, no code fitted and the value is empty.
    return value.size() > 1 ? value : QString();
}

QString RemoveMultiCode(const QString &value, const QString &code, QChar separator)
{
    QStringList codes = DecodeMultiCodes(value, separator);
    if (codes.removeAll(code) == 0)
        return value;
    if (codes.isEmpty())
        return QString();
    return separator + codes.join(separator) + separator;
}
