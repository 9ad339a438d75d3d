/*
 * Turns a driver value into Money: null or invalid gives 0, Money and doubles are taken directly
 * (doubles rounded to cents), and text is parsed exactly unless it has an exponent.
 */
#include "DbAmount.h"

Money DbAmount(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return Money();
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    if (value.metaType().id() == QMetaType::Double)
        return RoundTo2(value.toDouble());
    const QString text = value.toString().trimmed();
    if (!text.contains(u'e', Qt::CaseInsensitive))
        if (const std::optional<Money> exact = Money::parse(text))
            return *exact;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? RoundTo2(number) : Money();
}
