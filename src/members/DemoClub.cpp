/*
 * Builds a reproducible demo club from one seed and writes it into an empty club database. A
 * Generator wraps a Mersenne Twister and is the only random source for member values.
 * GenerateDemoMembers draws households of one to five people, each with one address, a family
 * surname and an optional shared account, and memberAt turns each person into a MemberRow.
 * FillDemoClub checks that LEDEN is empty, lets AssignDemoCodes add codes, then in one transaction
 * writes the code tables, members, group memberships, households and postcode table, and writes
 * the SEPA settings after the commit. Every value depends on the order of draws, so adding,
 * removing or reordering a draw changes every later value for the same seed.
 */
#include "DemoClub.h"

#include "DemoClubCodes.h"

#include "MemberQueries.h"
#include "MemberWriter.h"

#include "sepa/Iban.h"
#include "sepa/SepaSettings.h"
#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/MemberRules.h"
#include "shared/Money.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <random>

namespace {

// An inclusive range of four-digit postcode numbers with its place and the area code used for
// generated landline numbers.
struct PostcodeRange
{
    int low;
    int high;
    const char *place;
    const char *areaCode;
};

// Used both for generated addresses and, through DemoPostcodeRanges, for the PCTABEL rows. pick
// chooses by index, so reordering or adding entries changes the club a seed produces.
const PostcodeRange postcodeRanges[] = {
    {1011, 1109, "AMSTERDAM", "020"}, {1311, 1359, "ALMERE", "036"},     {1411, 1412, "NAARDEN", "035"},
    {1811, 1834, "ALKMAAR", "072"},   {2011, 2037, "HAARLEM", "023"},    {2311, 2334, "LEIDEN", "071"},
    {2491, 2599, "DEN HAAG", "070"},  {2611, 2629, "DELFT", "015"},      {3011, 3089, "ROTTERDAM", "010"},
    {3311, 3329, "DORDRECHT", "078"}, {3511, 3585, "UTRECHT", "030"},    {3811, 3829, "AMERSFOORT", "033"},
    {5211, 5237, "DEN BOSCH", "073"}, {5611, 5658, "EINDHOVEN", "040"},  {6211, 6229, "MAASTRICHT", "043"},
    {6511, 6546, "NIJMEGEN", "024"},  {6811, 6846, "ARNHEM", "026"},     {7511, 7548, "ENSCHEDE", "053"},
    {8011, 8043, "ZWOLLE", "038"},    {8911, 8939, "LEEUWARDEN", "058"}, {9711, 9747, "GRONINGEN", "050"},
};

const char *const streets[] = {"Kerkstraat",   "Dorpsstraat",   "Schoolstraat",     "Molenweg",      "Stationsweg",
                               "Julianalaan",  "Beatrixstraat", "Nieuwstraat",      "Markt",         "Lindelaan",
                               "Parallelweg",  "Eikenlaan",     "Wilhelminastraat", "Prinsengracht", "Raadhuisplein",
                               "Sportlaan",    "Zuiderdiep",    "Oranjesingel",     "Beukenhof",     "Meidoornstraat",
                               "Vondelstraat", "Rembrandtlaan", "Van Goghstraat",   "Haven",         "Dijkweg"};

// An empty prefix means no prefix; the prefix goes to TUSSENVOEGSEL and the name to NAAM.
struct Surname
{
    const char *prefix;
    const char *name;
};

// The literals are UTF-8 and are decoded through Generator::text; emailFor later drops the letters
// outside a to z.
const Surname surnames[] = {
    {"", "Jansen"},  {"de", "Vries"},     {"van den", "Berg"},   {"", "Bakker"},   {"", "Visser"},
    {"", "Smit"},    {"", "Meijer"},      {"de", "Boer"},        {"", "Mulder"},   {"de", "Groot"},
    {"", "Bos"},     {"", "Vos"},         {"", "Peters"},        {"", "Hendriks"}, {"van", "Leeuwen"},
    {"", "Dekker"},  {"", "Brouwer"},     {"de", "Wit"},         {"", "Dijkstra"}, {"", "Smits"},
    {"de", "Graaf"}, {"van der", "Meer"}, {"", "Kok"},           {"", "Jacobs"},   {"'t", "Hart"},
    {"van", "Dijk"}, {"", "Willems"},     {"", "Verbeek"},       {"", "Schouten"}, {"", "Hoekstra"},
    {"", "Koster"},  {"", "Prins"},       {"van der", "Linden"}, {"ter", "Horst"}, {"", "Yılmaz"},
    {"", "Öztürk"},  {"van", "Beek"},     {"", "Huisman"},       {"", "Kuipers"},  {"van der", "Heijden"},
};

const char *const maleNames[] = {"Jan",  "Pieter", "Kees",   "Henk",  "Willem",  "Daan", "Sem",    "Lucas", "Thomas",
                                 "Bram", "Ruben",  "Gerrit", "Johan", "Mohamed", "Emre", "Jeroen", "Bas",   "Niels"};
const char *const femaleNames[] = {"Anna",  "Maria",  "Emma", "Sophie", "Julia", "Lotte", "Sanne",   "Fleur", "Eva",
                                   "Anouk", "Ingrid", "Els",  "Fatima", "Noor",  "Lieke", "Marieke", "Petra", "Zeynep"};
const char *const titles[] = {"dr.", "mr.", "ir.", "drs.", "prof."};
const char *const additions[] = {"A", "B", "C", "bis", "1", "2", "hs", "a"};
const char *const providers[] = {"ziggo.nl", "kpnmail.nl", "gmail.com", "hotmail.com", "xs4all.nl", "outlook.com"};
const char *const memos[] = {"Heeft een sleutel van het clubhuis.", "Vrijwilliger bij de bardienst.",
                             "Wil de nieuwsbrief op papier ontvangen.", "Trainer van de jeugd."};

// Postcode letters the postal service does not hand out.
const QString unusedLetters = QStringLiteral("FIOQUY");
// Rejected as whole letter pairs in address(), on top of the single letters refused by
// postcodeLetter.
const QStringList unusedPairs = {QStringLiteral("SA"), QStringLiteral("SD"), QStringLiteral("SS")};

// Every draw goes through below, so the sequence of calls fixes every value. usedAddresses keeps
// each postcode, house number and addition unique within one generator, and the members are public
// because memberAt reads today and draws directly.
class Generator
{
public:
    Generator(quint32 seed, const QDate &today)
        : random(seed)
        , today(today)
    {}

    // Reduces one 32-bit output modulo bound, giving 0 to bound - 1; bound must be greater than
    // zero.
    int below(int bound) { return int(random() % quint32(bound)); }
    // True for percent of the 100 possible values, for example chance(35) when below(100) returns
    // 0 to 34.
    bool chance(int percent) { return below(100) < percent; }
    // The array size N is deduced from the array, so every element can be chosen.
    template <typename T, size_t N> const T &pick(const T (&items)[N]) { return items[below(int(N))]; }
    QString text(const char *utf8) { return QString::fromUtf8(utf8); }

    // Of the 100 rolls, 45 give 1 person, 25 give 2, 13 give 3, 12 give 4 and 5 give 5; a roll of
    // 82 gives 3.
    int householdSize()
    {
        const int roll = below(100);
        return roll < 45 ? 1 : roll < 70 ? 2 : roll < 83 ? 3 : roll < 95 ? 4 : 5;
    }

    QChar postcodeLetter()
    {
        // Draws again until the letter is not in unusedLetters; 20 of the 26 letters are accepted.
        for (;;) {
            const QChar letter(char16_t(u'A' + below(26)));
            if (!unusedLetters.contains(letter))
                return letter;
        }
    }

    // Holds one address per household; memberAt copies each field to the column of the same Dutch
    // name.
    struct Address
    {
        QString straat;
        int huisnummer = 0;
        QString toevoeging;
        QString postcode;
        QString plaats;
        QString telefoon;
    };

    // When the key of a drawn address is already used, the whole address is drawn again, which
    // also uses up further draws.
    Address address()
    {
        for (;;) {
            const PostcodeRange &range = pick(postcodeRanges);
            Address result;
            QString letters;
            do
                letters = QString(postcodeLetter()) + postcodeLetter();
            while (unusedPairs.contains(letters));
            // high - low + 1 is the count of numbers in the range: 3811 to 3829 gives below(19),
            // so 3811 to 3829, followed by a space and the two letters.
            result.postcode = QStringLiteral("%1 %2").arg(range.low + below(range.high - range.low + 1)).arg(letters);
            // 80 in 100 addresses get house numbers 1 to 120, the rest 1 to 400.
            result.huisnummer = 1 + below(chance(80) ? 120 : 400);
            result.toevoeging = chance(12) ? text(pick(additions)) : QString();
            result.straat = text(pick(streets));
            result.plaats = text(range.place);
            // 70 in 100 households get a landline: area code, dash and seven digits from 1000000
            // to 9999998.
            result.telefoon = chance(70)
                                  ? QStringLiteral("%1-%2").arg(text(range.areaCode)).arg(1000000 + below(8999999))
                                  : QString();
            // The addition is upper-cased so that "a" and "A" at the same number count as one
            // address.
            const QString key =
                result.postcode + u'|' + QString::number(result.huisnummer) + u'|' + result.toevoeging.toUpper();
            if (usedAddresses.contains(key))
                continue;
            usedAddresses.insert(key);
            return result;
        }
    }

    // A bank number of 10 digits that passes the eleven test, or a giro number.
    QString accountNumber()
    {
        // One in five accounts is a giro number: "P" and 1 to 9999999 padded with zeros to nine
        // digits, for example P000012345.
        if (chance(20))
            return QStringLiteral("P%1").arg(1 + below(9999999), 9, 10, QLatin1Char('0'));
        for (;;) {
            // Weights run 10, 9, 8 down to 2 over the first nine digits, and the tenth digit has
            // weight 1; the second digit is never 0.
            QString digits = QString::number(below(10)) + QString::number(1 + below(9));
            int sum = (digits[0].unicode() - u'0') * 10 + (digits[1].unicode() - u'0') * 9;
            for (int weight = 8; weight >= 2; --weight) {
                const int digit = below(10);
                digits += QString::number(digit);
                sum += digit * weight;
            }
            // Chooses the last digit so the weighted sum becomes a multiple of 11: sum % 11 == 3
            // gives 8, and 3 + 8 = 11. When the result is 10 no single digit fits, so all ten
            // digits are drawn again.
            const int last = (11 - sum % 11) % 11;
            if (last < 10)
                return digits + QString::number(last);
        }
    }

    // Inclusive at both ends; when to is not after from it returns from without a draw, which
    // shifts the sequence by one draw less.
    QDate dateBetween(const QDate &from, const QDate &to)
    {
        if (to <= from)
            return from;
        // daysTo + 1 lets to itself be drawn.
        return from.addDays(below(int(from.daysTo(to)) + 1));
    }

    QDate birthDate(int minimumAge, int maximumAge)
    {
        // The earliest date is one day after maximumAge + 1 years ago and the latest exactly
        // minimumAge years ago, so the person is minimumAge to maximumAge years old today, for
        // example 25 to 88.
        return dateBetween(today.addYears(-maximumAge - 1).addDays(1), today.addYears(-minimumAge));
    }

    std::mt19937 random;
    QDate today;
    QSet<QString> usedAddresses;
};

// First letter of the first name and a dot, with a random second initial in 35 of 100 cases,
// giving "J." or "J.K.".
QString initialsOf(const QString &firstName, Generator &generator)
{
    QString initials = firstName.left(1) + u'.';
    if (generator.chance(35))
        initials += QChar(char16_t(u'A' + generator.below(26))) + QStringLiteral(".");
    return initials;
}

QString emailFor(const QString &firstName, const QString &surname, Generator &generator)
{
    QString local;
    // Keeps only a to z and the dot after lower-casing, so "Emre" and "Öztürk" give "emre.ztrk";
    // the surname prefix is left out.
    for (const QChar c : (firstName + u'.' + surname).toLower())
        if ((c >= u'a' && c <= u'z') || c == u'.')
            local += c;
    return local + u'@' + generator.text(generator.pick(providers));
}

// The IBAN and BIC of a demo account: a giro number by the conversion rule,
// a bank number at one of a few banks, chosen by its digits so that the
// generator's sequence (and with it every other demo value) stays the same.
std::pair<QString, QString> demoIbanAndBic(const QString &account)
{
    // Members without an account get neither IBAN nor BIC.
    if (account.isEmpty())
        return {};
    // A non-empty result means the account was converted as a giro number.
    if (const QString giro = GiroNumberToIban(account); !giro.isEmpty())
        return {giro, GiroBankBic()};
    // The bank is chosen from the digits, without a draw from the generator.
    static const std::pair<const char *, const char *> banks[] = {
        {"ABNA", "ABNANL2A"}, {"RABO", "RABONL2U"}, {"INGB", "INGBNL2A"}, {"SNSB", "SNSBNL2A"}, {"TRIO", "TRIONL2U"}};
    int sum = 0;
    // Sums the digit values; "0123456789" sums to 45, and 45 % 5 == 0 picks ABNA.
    for (QChar c : account)
        sum += c.unicode() - u'0';
    const auto &[code, bic] = banks[sum % std::size(banks)];
    const QString bban = QLatin1String(code) + account;
    // The IBAN is NL, the two check digits from Mod97CheckDigits, the four-letter bank code and
    // the ten-digit account.
    return {QStringLiteral("NL") + Mod97CheckDigits(QStringLiteral("NL"), bban) + bban, QLatin1String(bic)};
}

// adult is true for the first person of a household and for a partner; everyone else is a child.
struct HouseholdMember
{
    bool adult = false;
    bool male = false;
};

// Draws the member's values in a fixed order; several draws happen only for adults or only for
// children because of short-circuit evaluation, so changing a condition also changes later values.
MemberRow memberAt(const Generator::Address &address, const Surname &familyName, const HouseholdMember &person,
                   const QString &account, Generator &generator)
{
    MemberRow row;
    // Adults keep the family name except for 30 in 100, who get a random surname; children always
    // get the family name.
    const Surname &surname = person.adult && generator.chance(30) ? generator.pick(surnames) : familyName;
    const QString firstName = generator.text(person.male ? generator.pick(maleNames) : generator.pick(femaleNames));
    // Adults are 25 to 88, or 67 to 88 in 15 of 100 cases; children are 5 to 24, or 0 to 24 in 5
    // of 100 cases.
    const QDate born = person.adult ? generator.birthDate(generator.chance(15) ? 67 : 25, 88)
                                    : generator.birthDate(generator.chance(5) ? 0 : 5, 24);
    // Joining is no earlier than the fourth birthday and no more than 40 years ago. For children
    // under four that bound lies after today, so the min makes them join today.
    const QDate joinedFrom = std::max(born.addYears(4), generator.today.addYears(-40));
    const QDate joined = generator.dateBetween(std::min(joinedFrom, generator.today), generator.today);

    row[Lid::NAAM] = generator.text(surname.name);
    row[Lid::TUSSENVOEGSEL] = generator.text(surname.prefix);
    row[Lid::VOORLETTERS] = initialsOf(firstName, generator);
    row[Lid::GESLACHT] = person.male ? QStringLiteral("M") : QStringLiteral("V");
    row[Lid::TITEL] = person.adult && generator.chance(3) ? generator.text(generator.pick(titles)) : QString();
    row[Lid::STRAAT] = address.straat;
    row[Lid::HUISNUMMER] = address.huisnummer;
    row[Lid::TOEVOEGING] = address.toevoeging;
    row[Lid::POSTCODE] = address.postcode;
    row[Lid::PLAATS] = address.plaats;
    row[Lid::TELEFOON] = address.telefoon;
    // Every adult and 40 in 100 children get a mobile number: 06-, then eight digits from 10000000
    // to 99999998.
    row[Lid::TELMOBIEL] = person.adult || generator.chance(40)
                              ? QStringLiteral("06-%1").arg(10000000 + generator.below(89999999))
                              : QString();
    row[Lid::EMAIL] = generator.chance(75) ? emailFor(firstName, generator.text(surname.name), generator) : QString();
    row[Lid::GEBOREN] = born;
    row[Lid::LID_SINDS] = joined;
    row[Lid::BGNUMMER] = account;
    const auto [iban, bic] = demoIbanAndBic(account);
    row[Lid::IBAN] = iban;
    row[Lid::BIC] = bic;
    // Without an account the method is A (60) or K (40); with one it is I (65), A (25) or K (10).
    const int method = generator.below(100);
    row[Lid::BETAALWIJZE] = account.isEmpty() ? (method < 60 ? QStringLiteral("A") : QStringLiteral("K"))
                            : method < 65     ? QStringLiteral("I")
                            : method < 90     ? QStringLiteral("A")
                                              : QStringLiteral("K");
    const int period = generator.below(100);
    // J for 60 of 100 draws, H for 15, K for 15 and M for 10.
    row[Lid::BETAALPER] = period < 60   ? QStringLiteral("J")
                          : period < 75 ? QStringLiteral("H")
                          : period < 90 ? QStringLiteral("K")
                                        : QStringLiteral("M");
    // 15 in 100 members get a personal contribution of 25.00 to 347.50 in steps of 2.50; for the
    // others the column stays unset, which AssignDemoCodes relies on.
    if (generator.chance(15))
        row[Lid::CONTRIBUTIE] = QVariant::fromValue(Money::fromCents(2500 + 250 * generator.below(130)));
    row[Lid::MEMO] = generator.chance(2) ? generator.text(generator.pick(memos)) : QString();
    row[Lid::GEMERKT] = 0;
    row[Lid::HOOFDBEW] = -1;
    row[Lid::MEDEBEW] = 0;
    row[Lid::BONDSSTATUS] = 0;
    row[Lid::HISTORIE] = 0;
    row[Lid::BONDSLID] = 0;
    // The amount columns start at zero Money rather than empty.
    for (Lid amount : {Lid::DEBET, Lid::NOTATOTAAL, Lid::BETAALD})
        row[amount] = QVariant::fromValue(Money());
    // 35 in 100 members are federation members, with a seven-digit number and the join date as
    // registration date.
    if (generator.chance(35)) {
        row[Lid::BONDSLID] = -1;
        row[Lid::BONDSNUMMER] = QString::number(1000000 + generator.below(8999999));
        row[Lid::AANMELDDATUM] = joined;
    }
    const int leaving = generator.below(100);
    // Draws 0 to 6 put the member in history with a cancel date up to today; 7 to 11 only cancel,
    // with a date up to 90 days ahead.
    if (leaving < 12) {
        // In history (7 in 100) or cancelled, some of them at a later date.
        const bool history = leaving < 7;
        const QDate latest = history ? generator.today : generator.today.addDays(90);
        row[Lid::OPZEGDATUM] = generator.dateBetween(joined, latest);
        row[Lid::HISTORIE] = history ? -1 : 0;
        // Federation members leave the federation on the same date.
        if (row[Lid::BONDSLID].toInt() != 0)
            row[Lid::AFMELDDATUM] = row[Lid::OPZEGDATUM];
    }
    return row;
}

// The demo club collects and pays through one account, with the example
// creditor identifier of the Dutch banks.
bool fillSepaClubSettings(Connection &connection, QString *error)
{
    // WriteSepaClubSettings takes no connection, so the default connection points at this one for
    // the call and is restored afterwards, even when writing fails.
    Connection *previous = Connection::defaultConnection();
    Connection::setDefault(&connection);
    SepaClubSettings settings;
    settings.collectionIban = settings.paymentsIban = QStringLiteral("NL44RABO0123456789");
    settings.collectionBic = settings.paymentsBic = QStringLiteral("RABONL2U");
    settings.creditorId = QStringLiteral("NL79ZZZ999999990000");
    const bool written = WriteSepaClubSettings(settings, error);
    Connection::setDefault(previous);
    return written;
}

// Inserts the demo's places only into an empty PCTABEL, so existing postcode rows are kept.
bool fillPostcodeTable(Connection &connection, QString *error)
{
    QSqlQuery count = connection.query();
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM PCTABEL")) || !count.next()) {
        *error = count.lastError().text();
        return false;
    }
    if (count.value(0).toInt() > 0)
        return true;
    // Ends the count query before the inserts start on the same connection.
    count.finish();
    QSqlQuery insert = connection.query();
    insert.prepare(QStringLiteral("INSERT INTO PCTABEL (ITEM, NAAM) VALUES (?, ?)"));
    for (const auto &[item, place] : DemoPostcodeRanges()) {
        insert.bindValue(0, item);
        insert.bindValue(1, place);
        if (!ExecWithLockTimeout(insert)) {
            *error = insert.lastError().text();
            return false;
        }
    }
    return true;
}

// Returns nullopt with error set when the count query fails.
std::optional<qint64> memberCount(Connection &connection, QString *error)
{
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM LEDEN")) || !query.next()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

} // namespace

// One row per range in table order, with the high end of the range as ITEM.
QList<QPair<int, QString>> DemoPostcodeRanges()
{
    QList<QPair<int, QString>> rows;
    for (const PostcodeRange &range : postcodeRanges)
        rows.append({range.high, QString::fromLatin1(range.place)});
    return rows;
}

std::vector<MemberRow> GenerateDemoMembers(const DemoClubOptions &options, qint64 firstMemberNumber)
{
    // The same seed and today always give the same rows.
    Generator generator(options.seed, options.today.isValid() ? options.today : Today());
    std::vector<MemberRow> members;
    // A zero or negative member count reserves nothing and returns an empty list.
    members.reserve(size_t(std::max(options.members, 0)));
    while (int(members.size()) < options.members) {
        // The last household is cut short so the total is exactly options.members.
        const int size = std::min(generator.householdSize(), options.members - int(members.size()));
        const Generator::Address address = generator.address();
        const Surname &familyName = generator.pick(surnames);
        // The whole household shares one account, present in 85 of 100 households.
        const QString account = generator.chance(85) ? generator.accountNumber() : QString();
        // Only households of two or more can be a couple; the chance is drawn only for those.
        const bool couple = size >= 2 && generator.chance(75);
        const bool firstIsMale = generator.chance(50);
        for (int person = 0; person < size; ++person) {
            // In a couple the second person is the partner; otherwise only the first person is an
            // adult and the rest are children.
            const bool partner = person == 1 && couple;
            const bool adult = person == 0 || partner;
            // A partner has the opposite sex in 90 of 100 cases: a true chance(90) gives
            // !firstIsMale.
            const bool male = person == 0 ? firstIsMale
                              : partner   ? generator.chance(90) != firstIsMale
                                          : generator.chance(50);
            MemberRow row = memberAt(address, familyName, {adult, male}, account, generator);
            // Member numbers follow the position in the list, so the first row gets
            // firstMemberNumber.
            row[Lid::LIDNR] = NormaliseMemberNumber(QString::number(firstMemberNumber + qint64(members.size())), false);
            members.push_back(std::move(row));
        }
    }
    return members;
}

bool FillDemoClub(Connection &connection, const DemoClubOptions &options, DemoClubResult *result, QString *error)
{
    // Refuses to add to a database that already has members, returning the count in the message.
    const std::optional<qint64> existing = memberCount(connection, error);
    if (!existing)
        return false;
    if (*existing > 0) {
        *error = QStringLiteral("de database bevat al %1 leden; een voorbeeldvereniging komt alleen in een lege "
                                "database")
                     .arg(*existing);
        return false;
    }
    const MemberFieldDefinitions definitions = ReadMemberFieldDefinitions(connection);
    // Codes come after generation and from a separate generator, so the members stay as the seed
    // made them.
    std::vector<MemberRow> members = GenerateDemoMembers(options, 1);
    const QDate today = options.today.isValid() ? options.today : Today();
    AssignDemoCodes(members, options.seed, today);

    Transaction transaction(connection);
    if (!FillDemoCodeTables(connection, error))
        return false;
    MemberWriter writer(connection, definitions);
    // Iterated by reference because insert takes the row itself; AddDemoGroupMemberships reads
    // RECORD_ID from these rows and so must come after the inserts.
    for (MemberRow &member : members)
        if (!writer.insert(member, MemberWriteRules())) {
            *error = MemberWriteMessage(writer.error(), writer.errorText());
            return false;
        }
    if (!AddDemoGroupMemberships(connection, members, options.seed, today, error))
        return false;
    QSqlQuery households = connection.query();
    // The procedure returns one row whose first value is taken as the number of addresses.
    households.prepare(QStringLiteral("EXECUTE PROCEDURE SP_HUISHOUDENS_BEPALEN"));
    if (!ExecCounted(households) || !households.next()) {
        *error = households.lastError().text();
        return false;
    }
    const int addresses = households.value(0).toInt();
    // Releases the procedure's result before the postcode queries on the same connection.
    households.finish();
    if (!fillPostcodeTable(connection, error))
        return false;
    if (!transaction.commit()) {
        *error = connection.database().lastError().text();
        return false;
    }
    // Runs after the commit, so a failure here leaves the members committed.
    if (!fillSepaClubSettings(connection, error))
        return false;
    // result may be null; the counts are then not reported.
    if (result) {
        result->members = int(members.size());
        result->households = addresses;
    }
    return true;
}

int RunDemoCommand(const QStringList &arguments, const QString &iniPath, const DemoClubExtra &extra)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vult een lege clubdatabase met een voorbeeldvereniging: leden in huishoudens van 1 tot 5 "
                       "personen, met adressen, geboortedata, betaalgegevens, opzeggingen en historie. Dezelfde "
                       "--seed geeft dezelfde vereniging."));
    parser.addHelpOption();
    const QCommandLineOption membersOption(QStringLiteral("members"), QStringLiteral("Het aantal leden (500)."),
                                           QStringLiteral("aantal"), QStringLiteral("500"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Het startgetal van het toeval (1)."),
                                        QStringLiteral("getal"), QStringLiteral("1"));
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                                            QStringLiteral("bestand"));
    parser.addOptions({membersOption, seedOption, databaseOption});
    // QCommandLineParser takes the first element as the program name, so one is put in front of
    // the arguments.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli demo")) + arguments)) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s\n", parser.helpText().toLocal8Bit().constData());
        return 0;
    }
    bool membersOk = false;
    bool seedOk = false;
    DemoClubOptions options;
    options.members = parser.value(membersOption).toInt(&membersOk);
    options.seed = parser.value(seedOption).toUInt(&seedOk);
    // Members must be 1 to 1000000, the seed an unsigned integer, and no positional arguments are
    // allowed; any fault gives exit status 2.
    if (!membersOk || options.members < 1 || options.members > 1000000 || !seedOk ||
        !parser.positionalArguments().isEmpty()) {
        PrintCommandError(
            QStringLiteral("gebruik: quorix-cli demo [--members 1..1000000] [--seed GETAL] [--database BESTAND]"));
        return 2;
    }

    Connection connection(QStringLiteral("demo"));
    ConnectionParams params;
    QString error;
    if (!OpenCommandLineDatabase(connection, iniPath, parser.value(databaseOption), &params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    DemoClubResult result;
    // The extra step runs only after FillDemoClub succeeds, and an empty function is skipped.
    if (!FillDemoClub(connection, options, &result, &error) || (extra && !extra(connection, &error))) {
        PrintCommandError(error);
        return 1;
    }
    // A demo club without a name in the INI file gets one for the banner.
    if (Ini().vereniging.verenigingsNaam.isEmpty() && IniDatabasePath() == params.database) {
        Ini().vereniging.verenigingsNaam = QStringLiteral("Sportvereniging De Oefenclub");
        Ini().vereniging.vestigingsPlaats = QStringLiteral("Amersfoort");
        if (!SaveIniSettings(&error))
            PrintCommandError(error);
    }
    std::printf("%s\n", QStringLiteral("Voorbeeldvereniging gemaakt in %1: %2 leden op %3 adressen")
                            .arg(params.database)
                            .arg(result.members)
                            .arg(result.households)
                            .toLocal8Bit()
                            .constData());
    return 0;
}
