#pragma once

// Small helpers shared by the parts of the member card.

#include "shared/TextRules.h"

#include <QString>
#include <QVariant>
#include <QWidget>

namespace MemberCardSupport {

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
