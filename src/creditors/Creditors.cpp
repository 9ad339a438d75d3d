/*
 * Reads, checks, saves and deletes creditors. PrepareCreditor trims, cuts and normalises a record
 * and returns the first problem it finds. SaveCreditor runs it on a copy, calls the stored
 * procedures inside one transaction and copies back only after a commit. Deletion first asks
 * CreditorHasInvoices and deletes only a creditor without invoices.
 */
#include "Creditors.h"

#include "sepa/Iban.h"
#include "shared/AccountRules.h"
#include "shared/CollectingPrompter.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QSqlError>

std::optional<QList<Creditor>> ReadCreditors(Connection &connection, QString *error)
{
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // Sorted by name regardless of case, with RECORDID breaking ties.
    if (!query.exec(QStringLiteral("SELECT RECORDID, NAAM, PLAATS, BGNUMMER, TELEFOON, FAX, PB_STATUS, IBAN, BIC "
                                   "FROM V_CREDITR ORDER BY UPPER(NAAM), RECORDID"))) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    QList<Creditor> creditors;
    // Every text field is trimmed, and the columns fill Creditor in SELECT order.
    while (query.next())
        creditors.append({query.value(0).toInt(), query.value(1).toString().trimmed(),
                          query.value(2).toString().trimmed(), query.value(3).toString().trimmed(),
                          query.value(4).toString().trimmed(), query.value(5).toString().trimmed(),
                          query.value(6).toString().trimmed(), query.value(7).toString().trimmed(),
                          query.value(8).toString().trimmed()});
    transaction.commit();
    return creditors;
}

QString PrepareCreditor(Creditor &creditor)
{
    // Cut to the stored widths: a 30-character name keeps its first 28, and a place " amsterdam "
    // becomes "AMSTERDAM".
    creditor.name = creditor.name.trimmed().left(28);
    creditor.place = creditor.place.trimmed().toUpper().left(24);
    creditor.account = NormaliseAccountNumber(creditor.account.trimmed());
    creditor.phone = creditor.phone.trimmed().left(11);
    creditor.fax = creditor.fax.trimmed().left(11);
    const SepaCheck iban = CheckIban(creditor.iban);
    const SepaCheck bic = CheckBic(creditor.bic);
    // IBAN and BIC take their checked form only when valid; an invalid value stays as typed and is
    // reported below.
    if (iban.ok)
        creditor.iban = iban.value;
    if (bic.ok)
        creditor.bic = bic.value;
    // Name, place and either an account or an IBAN are required, and this is reported before any
    // format problem.
    if (creditor.name.isEmpty() || creditor.place.isEmpty() ||
        (creditor.account.trimmed().isEmpty() && CompactIban(creditor.iban).isEmpty()))
        return StoredMessageText(QStringLiteral("CredVerpl"));
    if (!creditor.account.trimmed().isEmpty()) {
        // When the account check fails, the text gathered in reasons is returned.
        CollectingPrompter reasons;
        if (!CheckAccountNumber(creditor.account))
            return reasons.take();
    }
    if (!iban.ok)
        return iban.error;
    if (!bic.ok)
        return bic.error;
    // An empty result means the record may be saved.
    return QString();
}

SuggestedSepaAccount SuggestIbanForAccount(const QString &accountNumber)
{
    const QString iban = GiroNumberToIban(accountNumber.trimmed());
    // No suggestion when the number cannot be turned into an IBAN.
    if (iban.isEmpty())
        return {};
    return {iban, GiroBankBic()};
}

bool SaveCreditor(Connection &connection, Creditor &creditor, QString *error)
{
    // Works on a copy, so a failed save leaves the caller's record unchanged.
    Creditor saved = creditor;
    const QString problem = PrepareCreditor(saved);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    Transaction transaction(connection);
    const QVariantList values = {saved.name, saved.place, saved.account, saved.phone, saved.fax, saved.status};
    ProcedureResult result;
    if (saved.recordId == 0) {
        result = CallProcedure(connection, QStringLiteral("SP_CREDITR_ADD"), values);
        if (result.ok) {
            QSqlQuery query = connection.query();
            // The new RECORDID is found by name, case-insensitively. When no row comes back it
            // stays 0, the SEPA step below is skipped and the save still succeeds.
            query.prepare(QStringLiteral("SELECT RECORDID FROM CREDITR WHERE UPPER(NAAM) = UPPER(?)"));
            query.addBindValue(saved.name);
            if (query.exec() && query.next())
                saved.recordId = query.value(0).toInt();
        }
    } else {
        result = CallProcedure(connection, QStringLiteral("SP_CREDITR_UPD"), QVariantList{saved.recordId} + values);
    }
    // IBAN and BIC are stored by a separate procedure in the same transaction.
    if (result.ok && saved.recordId != 0)
        result = CallProcedure(connection, QStringLiteral("SP_CREDITR_SEPA"), {saved.recordId, saved.iban, saved.bic});
    if (!result.ok) {
        *error = result.errorText();
        return false;
    }
    if (!transaction.commit()) {
        *error = QStringLiteral("De crediteur kon niet worden opgeslagen.");
        return false;
    }
    creditor = saved;
    return true;
}

std::optional<bool> CreditorHasInvoices(Connection &connection, int recordId, QString *error)
{
    const ProcedureResult result = CallProcedure(connection, QStringLiteral("SP_CREDNOTA_EXISTS"), {recordId});
    if (!result.ok) {
        *error = result.errorText();
        return std::nullopt;
    }
    // A nonzero VEXISTS means the creditor has invoices.
    return result.outputs.value(QStringLiteral("VEXISTS")).toInt() != 0;
}

bool DeleteCreditor(Connection &connection, int recordId, QString *error)
{
    // The invoice check and the delete share one transaction.
    Transaction transaction(connection);
    const std::optional<bool> hasInvoices = CreditorHasInvoices(connection, recordId, error);
    if (!hasInvoices)
        return false;
    if (*hasInvoices) {
        *error = StoredMessageText(QStringLiteral("CredNoDel"));
        return false;
    }
    const ProcedureResult result = CallProcedure(connection, QStringLiteral("SP_CREDITR_DEL"), {recordId});
    if (!result.ok) {
        *error = result.errorText();
        return false;
    }
    if (!transaction.commit()) {
        *error = QStringLiteral("De crediteur kon niet worden verwijderd.");
        return false;
    }
    return true;
}
