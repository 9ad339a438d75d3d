/*
 * Looks up message texts by key through the stored procedure SP_DBFOUT_ZOEK on the default
 * connection and shows them, or plain texts, through the current Prompter. StoredMessageText does
 * the look-up, appends a helpdesk line for program errors, fills in the argument and turns "|"
 * into line breaks. ShowStoredMessage shows that result only when it is not empty. The other
 * helpers trim the text and, for questions, append a question mark.
 */
#include "Messages.h"

#include "Connection.h"

#include <QSqlQuery>

namespace {

// Keys longer than this never reach the database; StoredMessageText shows them as their own text.
constexpr int maxKeyLength = 10;

struct StoredText
{
    QString text;
    QString title;
};

// The text and title stored under key; the key itself when the look-up fails.
StoredText lookUp(const QString &key)
{
    Connection *connection = Connection::defaultConnection();
    // Without an open connection, or when the statement fails or returns no row, the key itself
    // becomes the text and the title stays empty.
    if (!connection || !connection->isOpen())
        return {key, QString()};
    QSqlQuery query = connection->query();
    if (!query.prepare(QStringLiteral("EXECUTE PROCEDURE SP_DBFOUT_ZOEK(?)")))
        return {key, QString()};
    // The key is always sent in upper case, whatever case the caller used.
    query.addBindValue(key.toUpper());
    if (!query.exec() || !query.next())
        return {key, QString()};
    const QString text = query.value(0).toString();
    // A row with an empty text gets a generic text and title, unlike a failed look-up, which
    // returns the key itself.
    if (text.isEmpty())
        return {QStringLiteral("Onbekende fout"), QStringLiteral("Fout")};
    const QString title = query.value(1).toString();
    return {text, title.isEmpty() ? QStringLiteral("Fout") : title};
}

} // namespace

QString StoredMessageText(const QString &key, const QString &argument)
{
    if (key.trimmed().isEmpty())
        return QString();
    // A key that is too long skips the look-up and gets no title, so it never gets the helpdesk
    // line.
    StoredText stored = key.size() > maxKeyLength ? StoredText{key, QString()} : lookUp(key);
    // The title is compared trimmed and in upper case; the "|" in the appended text becomes a line
    // break below.
    if (stored.title.trimmed().toUpper() == QLatin1String("PROGRAMMAFOUT"))
        stored.text += QStringLiteral("|Geef deze fout door aan de helpdesk");
    QString text = stored.text;
    // Only the first "@" takes the argument: "A @ B @" with "x" gives "A x B @".
    const int at = text.indexOf(QLatin1Char('@'));
    if (at >= 0)
        text.replace(at, 1, argument);
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return text.trimmed();
}

void ShowStoredMessage(const QString &key, const QString &argument)
{
    const QString text = StoredMessageText(key, argument);
    if (!text.isEmpty())
        Prompter::current().warning(text);
}

void ShowError(const QString &text)
{
    if (!text.trimmed().isEmpty())
        Prompter::current().warning(text);
}

void ShowInformation(const QString &title, const QString &text)
{
    Q_UNUSED(title);
    Prompter::current().information(text.trimmed());
}

bool AskConfirmation(const QString &text)
{
    return Prompter::current().confirm(text.trimmed() + QLatin1Char('?'));
}

PromptAnswer AskYesNoCancel(const QString &text)
{
    return Prompter::current().yesNoCancel(text.trimmed() + QLatin1Char('?'));
}
