/*
 * Reads and writes system variables through the stored procedures SP_INSTELLINGEN_GET and
 * SP_INSTELLINGEN_UPD, reached through the single object that SysVars returns. ReadRaw is the only
 * read path; the typed getters sit on GetRaw, which turns a failed read into empty text, so a
 * failure there reads as the default. Writes pass through SetString, which first reads the value
 * back and skips the write when it is unchanged, so each write also costs a read. On top sit named
 * helpers for club data, the four payment periods, and the numbers and flags of the combined-form
 * layouts.
 */
#include "QrxSysteemVar.h"

#include "shared/Connection.h"
#include "shared/IniSettings.h"
#include "shared/NumberRules.h"
#include "shared/Procedures.h"

#include <QSqlQuery>

namespace {

// Category of the payment-period settings.
const QString diversen = QStringLiteral("Diversen");

struct PeriodDefaults
{
    const char *letter;
    const char *name;
    const char *invoicesPerYear;
};

// Defaults of periods 1 to 4 in that order; periodDefault indexes this by period - 1, so the
// period must be 1..4, which PeriodSetting checks before calling it.
constexpr PeriodDefaults periodDefaults[4] = {
    {"J", "Jaar", "1"},
    {"H", "Half jaar", "2"},
    {"K", "Kwartaal", "4"},
    {"M", "Maand", "12"},
};

QString periodVariable(TQrxSysteemVar::PeriodKind kind, int period)
{
    // Indexed by the enum's value, which the header fixes at 0, 1 and 2; e.g. Name with period 3
    // gives "PeriodeNaam3".
    static const char *words[] = {"PeriodeLetter", "PeriodeNaam", "PeriodeAant"};
    return QLatin1String(words[int(kind)]) + QString::number(period);
}

QString periodDefault(TQrxSysteemVar::PeriodKind kind, int period)
{
    const PeriodDefaults &d = periodDefaults[period - 1];
    switch (kind) {
    case TQrxSysteemVar::PeriodKind::Letter:
        return QString::fromUtf8(d.letter);
    case TQrxSysteemVar::PeriodKind::Name:
        return QString::fromUtf8(d.name);
    case TQrxSysteemVar::PeriodKind::InvoicesPerYear:
        return QString::fromUtf8(d.invoicesPerYear);
    }
    // Reached only for a PeriodKind value outside the three listed.
    return QString();
}

const QString combinatieOla = QStringLiteral("CombinatieOla");

// Decimals are stored with the program's decimal comma, whatever the locale.
QString layoutNumberText(double number)
{
    // Fifteen significant digits in 'g' form, then the dot swapped for a comma; e.g. 2.5 becomes
    // "2,5" and 10 becomes "10".
    return QString::number(number, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

const QString licentie = QStringLiteral("Licentie");

// The variable name of each club item in category "Licentie"; Name and Place are listed as well,
// though GetClubData reads those two from the INI file.
QString clubDataName(TQrxSysteemVar::ClubItem item)
{
    using Item = TQrxSysteemVar::ClubItem;
    switch (item) {
    case Item::Name:
        return QStringLiteral("Naam");
    case Item::Place:
        return QStringLiteral("Plaats");
    case Item::CollectionAccount:
        return QStringLiteral("RekNrLic");
    case Item::ClubNumber:
        return QStringLiteral("VerenigingsNr");
    case Item::PaymentsAccount:
        return QStringLiteral("RekNrLic1");
    case Item::Postcode:
        return QStringLiteral("Postcode");
    case Item::Address:
        return QStringLiteral("Adres");
    case Item::VatNumber:
        return QStringLiteral("BTWnr");
    }
    return QString();
}

} // namespace

// True only when the trimmed text reads as the integer 1; text such as "abc" reads as 0 and so
// gives false, while a failed read gives nothing.
std::optional<bool> AlphanumericMemberNumbers()
{
    const std::optional<QString> stored = SysVars().ReadRaw(QStringLiteral("Basis"), QStringLiteral("Lidnummers"));
    if (!stored)
        return std::nullopt;
    return stored->trimmed().toInt() == 1;
}

TQrxSysteemVar &SysVars()
{
    // A function-local static: built on the first call, with its initialisation thread-safe as the
    // language guarantees.
    static TQrxSysteemVar instance;
    return instance;
}

std::optional<QString> TQrxSysteemVar::ReadRaw(const QString &category, const QString &name) const
{
    Connection *connection = Connection::defaultConnection();
    // A missing or closed default connection counts as a failed read, not as an empty value.
    if (!connection || !connection->isOpen())
        return std::nullopt;
    // The read runs in its own transaction, committed only once the value has been taken; the
    // early returns below skip the commit.
    Transaction transaction(*connection);
    const std::shared_ptr<QSqlQuery> prepared =
        connection->preparedQuery(QStringLiteral("EXECUTE PROCEDURE SP_INSTELLINGEN_GET(?, ?)"));
    if (!prepared)
        return std::nullopt;
    QSqlQuery &query = *prepared;
    // Both keys are upper-cased here and in SetRaw, which is what makes category and name match
    // without regard to case.
    query.addBindValue(category.toUpper());
    query.addBindValue(name.toUpper());
    // A procedure call that yields no row counts as a failed read too.
    if (!query.exec() || !query.next())
        return std::nullopt;
    const QString value = query.value(0).toString();
    query.finish();
    transaction.commit();
    return value;
}

QString TQrxSysteemVar::GetRaw(const QString &category, const QString &name) const
{
    return ReadRaw(category, name).value_or(QString());
}

QString TQrxSysteemVar::GetString(const QString &category, const QString &name, const QString &defaultValue) const
{
    // An empty stored value and a failed read both give the default.
    const QString value = GetRaw(category, name);
    return value.isEmpty() ? defaultValue : value;
}

int TQrxSysteemVar::GetInteger(const QString &category, const QString &name, int defaultValue) const
{
    bool ok = false;
    // e.g. stored "12" gives 12, while "" or "12a" fails toInt and gives the default.
    const int value = GetRaw(category, name).toInt(&ok);
    return ok ? value : defaultValue;
}

bool TQrxSysteemVar::GetBool(const QString &category, const QString &name, bool defaultValue) const
{
    const QString value = GetRaw(category, name);
    if (value.isEmpty())
        return defaultValue;
    // Any other non-empty text, such as "true" or "0", reads false.
    return value == QLatin1String("1");
}

bool TQrxSysteemVar::ValueDiffers(const QString &category, const QString &name, const QString &text) const
{
    const std::optional<QString> stored = ReadRaw(category, name);
    // A failed read counts as different, so SetString goes on to write.
    return !stored || *stored != text;
}

bool TQrxSysteemVar::SetRaw(const QString &category, const QString &name, const QString &text)
{
    // Only the keys are upper-cased; the value is stored as given.
    return ExecuteProcValues(QStringLiteral("SP_INSTELLINGEN_UPD"), {category.toUpper(), name.toUpper(), text});
}

bool TQrxSysteemVar::SetString(const QString &category, const QString &name, const QString &text)
{
    // An unchanged value reports success without writing.
    if (!ValueDiffers(category, name, text))
        return true;
    return SetRaw(category, name, text);
}

bool TQrxSysteemVar::SetInteger(const QString &category, const QString &name, int number)
{
    return SetString(category, name, QString::number(number));
}

bool TQrxSysteemVar::SetBool(const QString &category, const QString &name, bool flag)
{
    return SetString(category, name, flag ? QStringLiteral("1") : QStringLiteral("0"));
}

QString TQrxSysteemVar::GetClubData(ClubItem item) const
{
    if (item == ClubItem::Name)
        return Ini().vereniging.verenigingsNaam;
    if (item == ClubItem::Place)
        return Ini().vereniging.vestigingsPlaats;
    // An item with nothing stored reads as empty.
    return GetString(licentie, clubDataName(item), QString());
}

bool TQrxSysteemVar::SetClubData(ClubItem item, const QString &text)
{
    return SetString(licentie, clubDataName(item), text);
}

QString TQrxSysteemVar::PeriodSetting(PeriodKind kind, int period, const QString &newValue)
{
    if (period < 1 || period > 4)
        return QString();
    const QString variable = periodVariable(kind, period);
    // Whitespace-only text counts as blank too, so it reads instead of writing; the default
    // applies only when nothing is stored.
    if (newValue.trimmed().isEmpty())
        return GetString(diversen, variable, periodDefault(kind, period));
    // The result of the write is not checked, so the returned text does not tell whether storing
    // succeeded.
    SetString(diversen, variable, newValue);
    return newValue;
}

double TQrxSysteemVar::ReadLayoutNumber(const QString &name, double defaultValue) const
{
    // The default goes through the same stored text form, so it passes the same normalisation as a
    // stored value.
    QString text = GetString(combinatieOla, name, layoutNumberText(defaultValue));
    if (!NormaliseNumberText(text, false, true))
        return 0;
    return text.toDouble();
}

bool TQrxSysteemVar::WriteLayoutNumber(const QString &name, double number)
{
    return SetString(combinatieOla, name, layoutNumberText(number));
}

bool TQrxSysteemVar::ReadLayoutFlag(const QString &name, bool defaultValue) const
{
    return GetBool(combinatieOla, name, defaultValue);
}

bool TQrxSysteemVar::WriteLayoutFlag(const QString &name, bool flag)
{
    return SetBool(combinatieOla, name, flag);
}

QString TQrxSysteemVar::ValidPeriodLetters()
{
    QString letters;
    // Each period gives its stored letter or its default, so with nothing stored the result is
    // "JHKM".
    for (int period = 1; period <= 4; ++period)
        letters += PeriodSetting(PeriodKind::Letter, period);
    // A stored letter longer than one character would push the string past four; e.g. letters
    // "JA", "H", "K", "M" give "JAHK".
    return letters.left(4);
}

bool TQrxSysteemVar::PostcodeCheckOn() const
{
    return GetBool(QStringLiteral("Basis"), QStringLiteral("PostcodeControle"), true);
}

bool TQrxSysteemVar::VatOn() const
{
    // Off unless "Basis"/"BTW" holds exactly "1".
    return GetBool(QStringLiteral("Basis"), QStringLiteral("BTW"), false);
}
