/*
 * Reads, checks and stores the four payment periods, each a letter, a name and an
 * invoices-per-year count. Saving runs the check first, then writes all twelve settings in one
 * transaction. When the string of letters changed, it also calls the conversion procedure in that
 * transaction and returns its AANTAL output as converted.
 */
#include "PaymentPeriods.h"

#include "core/QrxSysteemVar.h"
#include "shared/Connection.h"
#include "shared/Procedures.h"

#include <QSet>

namespace {

// For example, PeriodeNaam and period 2 give PeriodeNaam2.
QString variable(const char *kind, int period)
{
    return QString::fromLatin1(kind) + QString::number(period);
}

// Writes one setting in the DIVERSEN group under its upper-cased name. On failure, error gets the
// database text, or the other error when there is none.
bool store(Connection &connection, const QString &name, const QString &value, QString *error)
{
    const ProcedureResult result = CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"),
                                                 {QStringLiteral("DIVERSEN"), name.toUpper(), value});
    if (!result.ok)
        *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
    return result.ok;
}

} // namespace

PaymentPeriods ReadPaymentPeriodSettings()
{
    TQrxSysteemVar &vars = SysVars();
    PaymentPeriods periods;
    for (int i = 0; i < 4; ++i) {
        periods.letters[size_t(i)] = vars.PeriodSetting(TQrxSysteemVar::PeriodKind::Letter, i + 1).trimmed();
        periods.names[size_t(i)] = vars.PeriodSetting(TQrxSysteemVar::PeriodKind::Name, i + 1).trimmed();
        // A count that is no number reads as 0, which CheckPaymentPeriods then refuses.
        periods.counts[size_t(i)] =
            vars.PeriodSetting(TQrxSysteemVar::PeriodKind::InvoicesPerYear, i + 1).trimmed().toInt();
    }
    return periods;
}

QString CheckPaymentPeriods(const PaymentPeriods &periods)
{
    QSet<QString> seen;
    for (size_t i = 0; i < 4; ++i) {
        // Letters compare trimmed and upper-cased, so a and A count as the same letter.
        const QString letter = periods.letters[i].trimmed().toUpper();
        if (letter.size() != 1 || !letter.at(0).isLetter())
            return QStringLiteral("Elke betaalperiode moet een letter hebben.");
        if (seen.contains(letter))
            return QStringLiteral("Er mogen niet dezelfde letters gebruikt worden voor verschillende periodes.");
        seen.insert(letter);
        if (periods.counts[i] < 1)
            return QStringLiteral("Het aantal perioden van %1 moet minstens 1 zijn.").arg(periods.names[i]);
    }
    return QString();
}

bool SavePaymentPeriods(Connection &connection, const PaymentPeriods &periods, int *converted, QString *error)
{
    *converted = 0;
    *error = CheckPaymentPeriods(periods);
    if (!error->isEmpty())
        return false;
    // The old letters are read before anything is stored, to compare with the new ones.
    const QString oldLetters = ReadPaymentPeriodSettings().letterString().toUpper();
    PaymentPeriods stored = periods;
    for (QString &letter : stored.letters)
        letter = letter.trimmed().toUpper();
    Transaction transaction(connection);
    if (!transaction.isActive()) {
        *error = QStringLiteral("De database kon geen transactie beginnen.");
        return false;
    }
    // Stops at the first failing setting and returns without committing.
    for (int i = 0; i < 4; ++i)
        if (!store(connection, variable("PeriodeLetter", i + 1), stored.letters[size_t(i)], error) ||
            !store(connection, variable("PeriodeNaam", i + 1), stored.names[size_t(i)].trimmed(), error) ||
            !store(connection, variable("PeriodeAant", i + 1), QString::number(stored.counts[size_t(i)]), error))
            return false;
    // Only a changed letter string, e.g. ABCD to ABKD, calls the conversion procedure.
    if (stored.letterString() != oldLetters) {
        const ProcedureResult result =
            CallProcedure(connection, QStringLiteral("SP_BETAALPER_OMZETTEN"), {oldLetters, stored.letterString()});
        if (!result.ok) {
            *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
            return false;
        }
        *converted = result.outputs.value(QStringLiteral("AANTAL")).toInt();
    }
    if (!transaction.commit()) {
        *error = QStringLiteral("De betaalperioden konden niet worden vastgelegd.");
        return false;
    }
    return true;
}
