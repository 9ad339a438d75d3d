/*
 * Sets up the code tables and settings of the demo club and derives categories, amount codes and
 * group memberships for the generated members. FillDemoCodeTables adds amount codes, age groups,
 * categories, groups and settings through stored procedures. AssignDemoCodes sets codes on the
 * rows before they are written. AddDemoGroupMemberships runs after the rows are inserted, because
 * it needs each row's RECORD_ID. Each uses its own QRandomGenerator derived from the club seed, so
 * the member generator's sequence is untouched.
 */
#include "DemoClubCodes.h"

#include "shared/Procedures.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// On failure the error prefers the database's text when there is one and otherwise takes
// otherError.
bool call(Connection &connection, const char *procedure, const QVariantList &values, QString *error)
{
    const ProcedureResult result = CallProcedure(connection, QString::fromLatin1(procedure), values);
    if (!result.ok)
        *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
    return result.ok;
}

// A missing birth date counts as 40; the age drops by one until this year's birthday is reached.
int ageOf(const MemberRow &member, const QDate &today)
{
    const QDate born = member[Lid::GEBOREN].toDate();
    if (!born.isValid())
        return 40;
    int age = today.year() - born.year();
    if (today < born.addYears(age))
        --age;
    return age;
}

// A generator of its own, so that the members themselves stay as the seed made them.
QRandomGenerator codeRandom(quint32 seed)
{
    // Unsigned arithmetic wraps modulo 2^32 for large seeds.
    return QRandomGenerator(seed * 7919u + 17u);
}

} // namespace

// Amounts are passed as decimal strings; the first failing procedure stops the filling with its
// error.
bool FillDemoCodeTables(Connection &connection, QString *error)
{
    struct Code
    {
        const char *code;
        const char *contribution;
        const char *fee;
    };
    for (const Code &code : {Code{"SENIOR", "195.00", "25.00"}, Code{"JUNIOR", "97.50", "15.00"},
                             Code{"RECREANT", "120.00", "20.00"}, Code{"ERELID", "0.00", "0.00"}})
        if (!call(
                connection, "SP_BEDRCODE_ADD",
                {QString::fromLatin1(code.code), QString::fromLatin1(code.contribution), QString::fromLatin1(code.fee)},
                error))
            return false;
    struct AgeGroup
    {
        int from;
        const char *contribution;
        const char *fee;
    };
    // The arguments go in the order fee, contribution, starting age, unlike the amount codes
    // above.
    for (const AgeGroup &group : {AgeGroup{0, "65.00", "10.00"}, AgeGroup{12, "97.50", "15.00"},
                                  AgeGroup{18, "195.00", "25.00"}, AgeGroup{65, "130.00", "20.00"}})
        if (!call(connection, "SP_LFTGROEP_ADD",
                  {QString::fromLatin1(group.fee), QString::fromLatin1(group.contribution), group.from}, error))
            return false;
    for (const char *category : {"SENIOR", "JUNIOR", "JEUGD", "VETERAAN", "RECREANT"})
        if (!call(connection, "SP_CATS_ADD", {QString::fromLatin1(category)}, error))
            return false;
    struct Group
    {
        const char *code;
        const char *trainer;
        const char *times;
        const char *contribution;
    };
    // The nine arguments are code, trainer, location, times and contribution at their positions,
    // with empty strings elsewhere; VRIJWILLIG carries a negative contribution.
    for (const Group &group :
         {Group{"TRAINING", "M. de Boer", "di en do 19:30-21:00", "30.00"},
          Group{"COMPETITIE", "R. Visser", "za 13:00-17:00", "45.00"},
          Group{"ZOMERKAMP", "S. Bakker", "zomer", "25.00"}, Group{"BESTUUR", "", "1e ma van de maand", "0.00"},
          Group{"VRIJWILLIG", "", "", "-15.00"}})
        if (!call(connection, "SP_GROEPEN_ADD",
                  {QString::fromLatin1(group.code), QString(), QString::fromUtf8(group.trainer), QString(),
                   QStringLiteral("Sportpark De Wetering"), QString(), QString::fromUtf8(group.times),
                   QString::fromLatin1(group.contribution), QString()},
                  error))
            return false;
    struct Setting
    {
        const char *category;
        const char *name;
        const char *value;
    };
    for (const Setting &setting :
         {Setting{"DIVERSEN", "USEGROEPEN", "1"}, Setting{"DIVERSEN", "GROEPENBCONTRIBUTIE", "1"},
          Setting{"DIVERSEN", "GROEPENCONTRIBUTIE", "1"}, Setting{"DIVERSEN", "LEEFTIJDSCONTRIBUTIE", "1"},
          Setting{"LICENTIE", "ADRES", "Sportlaan 12"}, Setting{"LICENTIE", "POSTCODE", "3524 AB"},
          Setting{"LICENTIE", "VERENIGINGSNR", "40217"}, Setting{"LICENTIE", "REKNRLIC1", "0123456789"},
          Setting{"KORTEOMSCHR", "KWARTAAL", "Contr. kwart."}, Setting{"KORTEOMSCHR", "MAAND", "Contr. maand"}})
        if (!call(connection, "SP_INSTELLINGEN_UPD",
                  {QString::fromLatin1(setting.category), QString::fromLatin1(setting.name),
                   QString::fromLatin1(setting.value)},
                  error))
            return false;
    return true;
}

void AssignDemoCodes(std::vector<MemberRow> &members, quint32 seed, const QDate &today)
{
    QRandomGenerator random = codeRandom(seed);
    for (MemberRow &member : members) {
        const int age = ageOf(member, today);
        // The 20-in-100 draw is taken only for adults, so children use one draw less.
        const bool recreational = age >= 18 && random.bounded(100) < 20;
        member[Lid::CATEGORIE] = age < 12       ? QStringLiteral("JEUGD")
                                 : age < 18     ? QStringLiteral("JUNIOR")
                                 : recreational ? QStringLiteral("RECREANT")
                                 : age >= 65    ? QStringLiteral("VETERAAN")
                                                : QStringLiteral("SENIOR");
        const bool personal = member[Lid::CONTRIBUTIE].isValid() && !member[Lid::CONTRIBUTIE].isNull();
        // The draw is taken even for members with a personal contribution, so they shift the
        // sequence the same way.
        const int draw = int(random.bounded(100));
        // Members with a personal contribution get no amount code, and of the others only draws 0
        // to 44 get one, draw 0 being ERELID.
        if (personal || draw >= 45)
            continue;
        member[Lid::BEDRAGCODE] = draw == 0      ? QStringLiteral("ERELID")
                                  : recreational ? QStringLiteral("RECREANT")
                                  : age < 18     ? QStringLiteral("JUNIOR")
                                                 : QStringLiteral("SENIOR");
    }
}

bool AddDemoGroupMemberships(Connection &connection, const std::vector<MemberRow> &members, quint32 seed,
                             const QDate &today, QString *error)
{
    // seed + 1 gives a stream separate from AssignDemoCodes.
    QRandomGenerator random = codeRandom(seed + 1);
    QSqlQuery add = connection.query();
    if (!add.prepare(QStringLiteral("EXECUTE PROCEDURE SP_GROEPREL_ADD(?, ?)"))) {
        *error = DatabaseErrorText(add.lastError());
        return false;
    }
    for (const MemberRow &member : members) {
        // RECORD_ID was set on the row by the member writer.
        const qint64 id = member.number(Lid::RECORD_ID);
        const int age = ageOf(member, today);
        QStringList groups;
        // The later draws depend on age, so only members in an age band use those draws.
        if (random.bounded(100) < 35)
            groups << QStringLiteral("TRAINING");
        if (age >= 16 && random.bounded(100) < 20)
            groups << QStringLiteral("COMPETITIE");
        if (age < 16 && random.bounded(100) < 25)
            groups << QStringLiteral("ZOMERKAMP");
        if (age >= 25 && random.bounded(100) < 3)
            groups << QStringLiteral("BESTUUR");
        if (age >= 18 && random.bounded(100) < 6)
            groups << QStringLiteral("VRIJWILLIG");
        for (const QString &group : groups) {
            add.bindValue(0, id);
            add.bindValue(1, group);
            if (!add.exec()) {
                *error = DatabaseErrorText(add.lastError());
                return false;
            }
        }
    }
    return true;
}
