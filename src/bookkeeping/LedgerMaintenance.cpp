/*
 * Checks and saves ledger accounts and VAT codes through stored procedures. Each Check function
 * returns the message to show, or empty text when the input is accepted. Each Save and Delete
 * function runs its check first and calls the procedure only when the check passes. runProcedure
 * turns a failing procedure into a message, with a duplicate key shown as "BestaatAl".
 * CheckVatCode and SaveVatCode read the typed percentage through the same percentageOf, so the
 * stored value is the one that was checked.
 */
#include "LedgerMaintenance.h"


#include "members/CodeTables.h"
#include "shared/Messages.h"
#include "shared/Money.h"
#include "shared/Procedures.h"

namespace {

bool runProcedure(Connection &connection, const QString &procedure, const QVariantList &values, QString *error)
{
    const ProcedureResult result = CallProcedure(connection, procedure, values);
    if (result.ok)
        return true;
    // For other failures the database's own text is shown when there is one, otherwise the
    // non-database error.
    if (result.isDuplicateKey())
        *error = StoredMessageText(QStringLiteral("BestaatAl"));
    else
        *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
    return false;
}

// A comma is accepted as the decimal sign ("21,5" is read as "21.5"). Empty text means 0, not an
// error; text that is not a plain number gives nothing.
std::optional<Money> percentageOf(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(u',', u'.');
    if (plain.isEmpty())
        return Money();
    if (!IsPlainNumberText(plain))
        return std::nullopt;
    return Money::parse(plain);
}

} // namespace

QString CheckAccountNumberField(const QString &text, QString *normalised)
{
    // Emptiness is tested before normalising, so a blank field gets "NotEmpty" rather than
    // "GetalFout".
    if (text.trimmed().isEmpty())
        return StoredMessageText(QStringLiteral("NotEmpty"), QStringLiteral("REKNR"));
    const std::optional<QString> number = NormaliseLedgerAccount(text);
    if (!number)
        return StoredMessageText(QStringLiteral("GetalFout"), text.trimmed());
    // normalised is written only when the number is accepted.
    if (normalised)
        *normalised = *number;
    return QString();
}

QString CheckAccountDescriptionField(const QString &text)
{
    return text.trimmed().isEmpty() ? StoredMessageText(QStringLiteral("NotEmpty"), QStringLiteral("OMSCHRIJVING"))
                                    : QString();
}

QString CheckGroupCodeField(const QString &text)
{
    const QString code = text.trimmed();
    // An empty group code passes; SaveLedgerAccount stores it as "0".
    if (code.isEmpty())
        return QString();
    bool ok = false;
    code.toInt(&ok);
    // The code must parse as an int and have at most two characters: "7" and "12" pass, "123"
    // fails.
    return ok && code.size() <= 2 ? QString() : StoredMessageText(QStringLiteral("GetalFout"), code);
}

bool SaveLedgerAccount(Connection &connection, AccountInput account, bool isNew, QString *error)
{
    // The description is tested first, so when both fields are wrong only its message comes back.
    if (account.omschr.trimmed().isEmpty()) {
        *error = QStringLiteral("Omschrijving is niet gevuld.");
        return false;
    }
    QString number;
    // The group code is checked only once the number passes, so a single message is returned.
    QString check = CheckAccountNumberField(account.reknr, &number);
    if (check.isEmpty())
        check = CheckGroupCodeField(account.groepscd);
    if (!check.isEmpty()) {
        *error = check;
        return false;
    }
    if (account.soort == QLatin1String("N"))
        account.btwCode = 0;
    const QString group = account.groepscd.trimmed().isEmpty() ? QStringLiteral("0") : account.groepscd.trimmed();
    return runProcedure(connection, isNew ? QStringLiteral("SP_DEBIBOEK_ADD") : QStringLiteral("SP_DEBIBOEK_UPD"),
                        {number, account.omschr.trimmed().left(40), account.bv, account.soort, QStringLiteral("0"),
                         QStringLiteral("0"), group, account.btwCode},
                        error);
}

QString CheckAccountDeletion(Connection &connection, const BookkeepingSettings &settings, const QString &account)
{
    // Any one of these blocks deletion: a non-zero saldo, the account being a standard account, or
    // journal lines on it.
    if (!RekeningSaldo(connection, account).isZero() || IsStandaardRekening(connection, settings, account) ||
        HasJournalLines(connection, account))
        return StoredMessageText(QStringLiteral("RekNrInUse"));
    return QString();
}

bool DeleteLedgerAccount(Connection &connection, const BookkeepingSettings &settings, const QString &account,
                         QString *error)
{
    *error = CheckAccountDeletion(connection, settings, account);
    // The procedure runs only when the check gave no message; its failure then replaces that empty
    // message.
    return error->isEmpty() && runProcedure(connection, QStringLiteral("SP_DEBIBOEK_DEL"), {account.trimmed()}, error);
}

QString CheckVatCode(Connection &connection, const VatCodeInput &code, bool isNew)
{
    // A negative code, a failed lookup and an existing row all give the same "Invalid" message
    // with "BTWCode".
    if (isNew) {
        QSqlQuery query = connection.query();
        query.prepare(QStringLiteral("SELECT 1 FROM BTWCODES WHERE CODE = ?"));
        query.addBindValue(code.code);
        if (code.code < 0 || !query.exec() || query.next())
            return StoredMessageText(QStringLiteral("Invalid"), QStringLiteral("BTWCode"));
    }
    const std::optional<Money> percentage = percentageOf(code.percentage);
    // The percentage is held as money in cents, so the accepted range is 0 up to 999.99: "21"
    // (2100 cents) passes and "1000" fails.
    if (!percentage || percentage->isNegative() || percentage->cents() >= 100000)
        return StoredMessageText(QStringLiteral("Invalid"), QStringLiteral("Percentage"));
    if (code.omschr.trimmed().isEmpty())
        return StoredMessageText(QStringLiteral("NotEmpty"), QStringLiteral("OMSCHRIJVING"));
    // A code at 0 % may have no account, but any other percentage needs one.
    if (!percentage->isZero() && code.account.trimmed().isEmpty())
        return StoredMessageText(QStringLiteral("NotEmpty"), QStringLiteral("REKNR"));
    // An account that is filled in must exist, even at 0 %.
    if (!code.account.trimmed().isEmpty() && !RekeningBestaat(connection, code.account))
        return StoredMessageText(QStringLiteral("ReknrFout"), code.account.trimmed());
    return QString();
}

bool SaveVatCode(Connection &connection, const VatCodeInput &code, bool isNew, QString *error)
{
    *error = CheckVatCode(connection, code, isNew);
    if (!error->isEmpty())
        return false;
    // value_or only guards the call: CheckVatCode has already accepted this text.
    const Money percentage = percentageOf(code.percentage).value_or(Money());
    return runProcedure(connection, isNew ? QStringLiteral("SP_BTWCODES_ADD") : QStringLiteral("SP_BTWCODES_UPD"),
                        {code.code, code.omschr.trimmed().left(15), code.inclExcl, percentage.toString(),
                         code.account.trimmed(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")},
                        error);
}

QString CheckVatCodeDeletion(Connection &connection, int code)
{
    // Code 0 can never be deleted.
    if (code == 0)
        return StoredMessageText(QStringLiteral("GeenBTW"));
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT OMZ_REKNR FROM BTWCODES WHERE CODE = ?"));
    query.addBindValue(code);
    // When the code has no row or the read fails, the account stays empty and only the invoice
    // test applies.
    const QString account = query.exec() && query.next() ? query.value(0).toString().trimmed() : QString();
    // Any existing invoice blocks deleting every code, whatever code that invoice uses.
    if (InvoicesExist(connection) || (!account.isEmpty() && !RekeningSaldo(connection, account).isZero()))
        return StoredMessageText(QStringLiteral("BTWInUse"));
    return QString();
}

bool DeleteVatCode(Connection &connection, int code, QString *error)
{
    *error = CheckVatCodeDeletion(connection, code);
    return error->isEmpty() && runProcedure(connection, QStringLiteral("SP_BTWCODES_DEL"), {code}, error);
}
