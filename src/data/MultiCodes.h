#pragma once

#include <QString>
#include <QStringList>

// A field that holds several codes: the separator, then each code followed by
// the separator ("~A~B~"); no codes is empty. A value without separators is
// one code.
inline constexpr QChar DefaultCodeSeparator = u'~';

QStringList DecodeMultiCodes(const QString &value, QChar separator);
bool HoldsMultiCode(const QString &value, const QString &code, QChar separator);

// The value of the codes, in their order, in at most maxLength characters: a
// code that would not fit is left out and overflowed set.
QString EncodeMultiCodes(const QStringList &codes, QChar separator, int maxLength, bool *overflowed = nullptr);

// The value without exactly this code: "~AB~A~" without A is "~AB~".
QString RemoveMultiCode(const QString &value, const QString &code, QChar separator);
