/*
 * Imports a list of old account numbers, each with an IBAN and optional BIC, into the member table
 * LEDEN and the account-holder table TENAAM. readList parses and validates the file into ListLine
 * values, refusing bad rows with a reason. Importer then loads every holder keyed by normalised
 * old number and writes each listed IBAN to holders without one. It can also derive IBANs for
 * remaining giro numbers, and it lists members still lacking an IBAN. All writes share one
 * Transaction; a dry run changes only the in-memory holders and counts.
 */
#include "IbanImport.h"

#include "Iban.h"

#include "shared/AccountRules.h"

#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One accepted row: its 1-based row number in the file (blank rows counted), the normalised old
// number as lookup key, and the IBAN and BIC in stored form, the BIC possibly empty.
struct ListLine
{
    int number = 0;
    QString account; // normalised old account number
    QString iban;
    QString bic;
};

// A row of LEDEN or TENAAM under an old number. iban starts as the stored value and is set when
// written, so later steps see the holder as converted.
struct Holder
{
    qint64 recordId = 0; // 0 for an account holder (TENAAM)
    QString label;
    QString iban;
};

// The stored form of a bank number (ten digits) or giro number ("P" and nine).
bool isStoredAccount(const QString &account)
{
    // Ten characters, not all zeros, all digits except an optional P in the first place.
    if (account.size() != 10 || account == QStringLiteral("0000000000"))
        return false;
    for (qsizetype i = 0; i < account.size(); ++i)
        if (!account[i].isDigit() && !(i == 0 && account[i] == u'P'))
            return false;
    return true;
}

QStringList fieldsOf(const QString &line)
{
    // The separator is chosen per line: a semicolon if present, else a tab, else a comma.
    const QChar separator = line.contains(u';') ? u';' : (line.contains(u'\t') ? u'\t' : u',');
    QStringList fields = line.split(separator);
    for (QString &field : fields) {
        field = field.trimmed();
        // Surrounding quotes are removed only when a field both starts and ends with one.
        if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
            field = field.mid(1, field.size() - 2).trimmed();
    }
    return fields;
}

// The usable lines of the list; the others go to result.refusedLines.
QList<ListLine> readList(const QByteArray &bytes, IbanImportResult &result)
{
    QList<ListLine> lines;
    const QStringList rows = QString::fromUtf8(bytes).split(u'\n');
    for (int i = 0; i < rows.size(); ++i) {
        const QString row = rows.at(i).trimmed();
        if (row.isEmpty())
            continue;
        const QStringList fields = fieldsOf(row);
        const QString where = QStringLiteral("regel %1: %2").arg(i + 1).arg(row);
        if (fields.size() < 2 || fields.size() > 3) {
            result.refusedLines << where + QStringLiteral(": verwacht rekeningnummer;IBAN[;BIC]");
            continue;
        }
        const SepaCheck iban = CheckIban(fields.at(1));
        // Only a first row is skipped as the header: one that comes before any line is accepted or
        // refused, and whose IBAN field fails the check and contains the word IBAN. Later rows
        // like that are refused.
        if (lines.isEmpty() && result.refusedLines.isEmpty() && !iban.ok &&
            fields.at(1).contains(QLatin1String("IBAN"), Qt::CaseInsensitive))
            continue; // the header line
        const QString account = NormaliseAccountNumber(fields.at(0)).trimmed();
        if (!isStoredAccount(account)) {
            result.refusedLines << where + QStringLiteral(": geen geldig rekeningnummer");
            continue;
        }
        // A blank IBAN passes CheckIban with an empty value, so both failures are refused here,
        // each with its own reason.
        if (!iban.ok || iban.value.isEmpty()) {
            result.refusedLines << where + QStringLiteral(": ") + (iban.ok ? QStringLiteral("geen IBAN") : iban.error);
            continue;
        }
        const SepaCheck bic = CheckBic(fields.value(2));
        if (!bic.ok) {
            result.refusedLines << where + QStringLiteral(": ") + bic.error;
            continue;
        }
        lines.append({i + 1, account, iban.value, bic.value});
        ++result.lines;
    }
    return lines;
}

QString memberLabel(const QSqlQuery &query)
{
    return QStringLiteral("%1 %2").arg(query.value(1).toString().trimmed(), query.value(2).toString().trimmed());
}

class Importer
{
public:
    Importer(Connection &connection, const IbanImportOptions &options, IbanImportResult &result)
        : connection(connection)
        , options(options)
        , result(result)
    {}

    bool run(const QList<ListLine> &lines)
    {
        if (!readHolders())
            return false;
        if (!prepare())
            return false;
        for (const ListLine &line : lines)
            if (!apply(line))
                return false;
        if (options.convertGiroNumbers && !convertGiroNumbers())
            return false;
        listMembersWithoutIban();
        return true;
    }

    QString error;

private:
    bool readHolders()
    {
        QSqlQuery query = connection.query();
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT RECORD_ID, LIDNR, NAAM, BGNUMMER, IBAN FROM LEDEN "
                                       "WHERE TRIM(COALESCE(BGNUMMER, '')) <> ''")))
            return fail(query);
        // Several members and account holders may share one normalised number, so each key holds a
        // list and every entry in it gets the IBAN.
        while (query.next())
            byAccount[NormaliseAccountNumber(query.value(3).toString()).trimmed()].append(
                {query.value(0).toLongLong(), memberLabel(query), query.value(4).toString().trimmed()});
        if (!query.exec(QStringLiteral("SELECT BGNUMMER, NAAM, IBAN FROM TENAAM")))
            return fail(query);
        while (query.next())
            byAccount[NormaliseAccountNumber(query.value(0).toString()).trimmed()].append(
                {0, QStringLiteral("tenaamstelling ") + query.value(1).toString().trimmed(),
                 query.value(2).toString().trimmed()});
        // TENAAM is keyed by the number as stored.
        if (!query.exec(QStringLiteral("SELECT BGNUMMER FROM TENAAM")))
            return fail(query);
        // The update of TENAAM filters on BGNUMMER as stored, so the normalised key is mapped back
        // to the raw text.
        while (query.next())
            holderKeys.insert(NormaliseAccountNumber(query.value(0).toString()).trimmed(), query.value(0).toString());
        return true;
    }

    bool prepare()
    {
        updateMember = connection.query();
        updateHolder = connection.query();
        // Prepared once and reused by each write, which binds values in the order of the
        // placeholders.
        return updateMember.prepare(QStringLiteral("UPDATE LEDEN SET IBAN = ?, BIC = ? WHERE RECORD_ID = ?")) &&
               updateHolder.prepare(QStringLiteral("UPDATE TENAAM SET IBAN = ?, BIC = ? WHERE BGNUMMER = ?"));
    }

    bool apply(const ListLine &line)
    {
        auto found = byAccount.find(line.account);
        if (found == byAccount.end()) {
            result.unmatchedLines << QStringLiteral("regel %1: %2 %3: geen lid of tenaamstelling met dit nummer")
                                         .arg(line.number)
                                         .arg(line.account, FormatIban(line.iban));
            return true;
        }
        // A holder with a different IBAN is reported and kept; one with the same IBAN is skipped.
        // Because write sets holder.iban, a second list row for the same number with another IBAN
        // shows up as a conflict.
        for (Holder &holder : *found) {
            if (!holder.iban.isEmpty() && holder.iban != line.iban) {
                result.conflicts << QStringLiteral("%1 (%2) heeft al IBAN %3; de lijst geeft %4: niet overschreven")
                                        .arg(holder.label, line.account, FormatIban(holder.iban),
                                             FormatIban(line.iban));
                continue;
            }
            if (!holder.iban.isEmpty())
                continue; // already converted
            if (!write(holder, line.account, line.iban, line.bic))
                return false;
            // A nonzero recordId counts as a member, zero as an account holder.
            ++(holder.recordId ? result.members : result.accountHolders);
        }
        return true;
    }

    bool write(Holder &holder, const QString &account, const QString &iban, const QString &bic)
    {
        // Set before the dry-run return, so dry runs also treat the holder as done for later rows,
        // giro conversion and the missing-IBAN list.
        holder.iban = iban;
        if (options.dryRun)
            return true;
        QSqlQuery &query = holder.recordId ? updateMember : updateHolder;
        query.addBindValue(iban);
        query.addBindValue(bic.isEmpty() ? QVariant() : QVariant(bic));
        if (holder.recordId)
            query.addBindValue(holder.recordId);
        else
            query.addBindValue(holderKeys.value(account, account));
        // fail stores the database error text and returns false, which stops the whole run.
        return ExecWithLockTimeout(query) || fail(query);
    }

    bool convertGiroNumbers()
    {
        // Runs after all list rows, so only holders the list left without an IBAN are converted.
        // Keys that are no giro number give empty text and are skipped.
        for (auto it = byAccount.begin(); it != byAccount.end(); ++it) {
            const QString iban = GiroNumberToIban(it.key());
            if (iban.isEmpty())
                continue;
            for (Holder &holder : *it) {
                if (!holder.iban.isEmpty())
                    continue;
                if (!write(holder, it.key(), iban, GiroBankBic()))
                    return false;
                ++(holder.recordId ? result.giroConverted : result.accountHolders);
            }
        }
        return true;
    }

    void listMembersWithoutIban()
    {
        for (auto it = byAccount.cbegin(); it != byAccount.cend(); ++it)
            for (const Holder &holder : *it)
                if (holder.recordId && holder.iban.isEmpty())
                    result.membersWithoutIban << QStringLiteral("%1 (%2)").arg(holder.label, it.key());
        // Sorted by label, since hash order is arbitrary.
        result.membersWithoutIban.sort();
    }

    bool fail(const QSqlQuery &query)
    {
        error = DatabaseErrorText(query.lastError());
        return false;
    }

    Connection &connection;
    const IbanImportOptions &options;
    IbanImportResult &result;
    QHash<QString, QList<Holder>> byAccount;
    QHash<QString, QString> holderKeys;
    QSqlQuery updateMember;
    QSqlQuery updateHolder;
};

} // namespace

IbanImportResult ImportIbanList(Connection &connection, const IbanImportOptions &options)
{
    IbanImportResult result;
    QFile file(options.fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error =
            QStringLiteral("Het bestand %1 kan niet worden gelezen: %2").arg(options.fileName, file.errorString());
        return result;
    }
    const QList<ListLine> lines = readList(file.readAll(), result);
    // Opened before any holder is read; on an error the function returns without committing.
    Transaction transaction(connection);
    Importer importer(connection, options, result);
    if (!importer.run(lines)) {
        result.error = importer.error;
        return result;
    }
    // Commits only for a real run, and only when this Transaction began the transaction itself.
    if (!options.dryRun && transaction.ownsTransaction() && !transaction.commit()) {
        result.error = QStringLiteral("De IBAN's konden niet worden vastgelegd.");
        return result;
    }
    result.ok = true;
    return result;
}
