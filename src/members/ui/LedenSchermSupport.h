#pragma once

// Small helpers shared by the parts of the member card.

#include "shared/Money.h"
#include "shared/NumberRules.h"
#include "shared/TextRules.h"

#include <QString>
#include <QVariant>
#include <QWidget>

namespace MemberCardSupport {

// A decimal field's value as the card shows it: a comma and the field's
// number of decimals ("12,50"); empty when NULL.
inline QString decimalEditText(const QVariant &value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return QString();
    QString text =
        value.metaType() == QMetaType::fromType<Money>() ? value.value<Money>().toString() : value.toString();
    CheckDecimal(text, decimals, false);
    return text;
}

inline const QString Naam = QStringLiteral("NAAM");

inline QString field(const char *name)
{
    return QString::fromLatin1(name);
}

// Tooltip and status text from a "short|long" hint.
inline void setHint(QWidget *widget, const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

inline bool isSet(const QVariant &value)
{
    return value.isValid() && value.toLongLong() != 0;
}

} // namespace MemberCardSupport
