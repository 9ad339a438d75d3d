/*
 * Small checks and rewrites for entered values and captions. Only NotEmpty has a side effect: it
 * shows the stored message.
 */
#include "TextRules.h"

#include "Messages.h"

#include <QVariant>

bool NotEmpty(const QString &text, const QString &fieldName)
{
    if (!text.trimmed().isEmpty())
        return true;
    ShowStoredMessage(QStringLiteral("NotEmpty"), fieldName);
    return false;
}

QString CapitalizeFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString ProperCase(const QString &text)
{
    return CapitalizeFirst(text.toLower());
}

QString StripQuotes(const QString &text)
{
    QString result = text;
    // Each end is checked on its own, so a quote at only one end is still removed: "\"abc" becomes
    // "abc", and a lone "\"" becomes empty.
    if (result.startsWith(u'"'))
        result.remove(0, 1);
    if (result.endsWith(u'"'))
        result.chop(1);
    return result;
}

QString RemoveHotkey(const QString &text)
{
    QString result = text;
    const qsizetype ampersand = result.indexOf(u'&');
    if (ampersand >= 0)
        result.remove(ampersand, 1);
    return result;
}

bool IsBlank(const QVariant &value)
{
    // Other values are turned into text first, so a number 0 reads "0" and is not blank, while
    // text of only spaces is.
    return !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty();
}
