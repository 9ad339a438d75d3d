/*
 * Generates reproducible member-like rows and loads them into a table. SyntheticMembers draws
 * every field from one Mersenne Twister with a fixed seed, so the same count always yields the
 * same rows. The column list, the CREATE TABLE text and the order of values in each row must stay
 * in step, because FillSyntheticMemberTable creates the table and then binds the values by
 * position inside one transaction.
 */
#include "SyntheticMembers.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <random>

namespace {

const char *const surnames[] = {
    "Jansen",  "de Vries", "van den Berg", "Bakker",  "Visser",   "Smit",         "Meijer",      "de Boer",
    "Mulder",  "de Groot", "Bos",          "Vos",     "Peters",   "Hendriks",     "van Leeuwen", "Dekker",
    "Brouwer", "de Wit",   "Dijkstra",     "Smits",   "de Graaf", "van der Meer", "Kok",         "Jacobs",
    "'t Hart", "van Dijk", "Willems",      "Verbeek", "Schouten", "Hoekstra",     "Koster",      "Prins"};
const char *const initials[] = {"A.", "B.", "C.J.", "D.",   "E.M.", "F.", "G.H.", "H.", "I.", "J.", "J.P.",
                                "K.", "L.", "M.",   "M.A.", "N.",   "P.", "R.",   "S.", "T.", "W.", "W.J."};
const char *const streets[] = {"Kerkstraat",  "Dorpsstraat", "Schoolstraat",  "Molenweg",
                               "Stationsweg", "Julianalaan", "Beatrixstraat", "Nieuwstraat",
                               "Markt",       "Lindelaan",   "Parallelweg",   "Eikenlaan"};
const char *const places[] = {"AMSTERDAM", "UTRECHT", "ROTTERDAM", "DEN HAAG", "ZWOLLE",  "GRONINGEN",
                              "EINDHOVEN", "ARNHEM",  "LEIDEN",    "DELFT",    "HAARLEM", "AMERSFOORT"};

// Takes the next 32-bit draw modulo N, the array size deduced from the reference, so each call
// advances the shared generator exactly once.
template <typename T, size_t N> QString pick(const T (&items)[N], std::mt19937 &random)
{
    return QString::fromUtf8(items[random() % N]);
}

} // namespace

QString SyntheticMemberTableDefinition(const QString &table)
{
    return QStringLiteral("CREATE TABLE %1 (RECORD_ID INTEGER NOT NULL PRIMARY KEY, LIDNR CHAR(10), "
                          "NAAM VARCHAR(40), VOORLETTERS VARCHAR(10), STRAAT VARCHAR(40), HUISNUMMER INTEGER, "
                          "TOEVOEGING VARCHAR(5), POSTCODE VARCHAR(7), PLAATS VARCHAR(30), GEBOREN DATE, "
                          "CONTRIBUTIE NUMERIC(15,2), GEMERKT SMALLINT, HISTORIE SMALLINT, EMAIL VARCHAR(60), "
                          "TELEFOON VARCHAR(15))")
        .arg(table);
}

QStringList SyntheticMemberColumns()
{
    return {"RECORD_ID", "LIDNR",   "NAAM",        "VOORLETTERS", "STRAAT",   "HUISNUMMER", "TOEVOEGING", "POSTCODE",
            "PLAATS",    "GEBOREN", "CONTRIBUTIE", "GEMERKT",     "HISTORIE", "EMAIL",      "TELEFOON"};
}

std::vector<SyntheticMember> SyntheticMembers(int count)
{
    // Every value below comes from this one generator in a fixed order, so adding, removing or
    // reordering a draw changes all later rows.
    std::mt19937 random(20240101);
    std::vector<SyntheticMember> members;
    members.reserve(count);
    for (int id = 1; id <= count; ++id) {
        // A number 0..99 is appended when the draw modulo 4 is 0 (for example "Bos37"), and that
        // number costs an extra draw only in that case.
        const QString name = pick(surnames, random) + (random() % 4 == 0 ? QString::number(random() % 100) : QString());
        const int postcodeNumber = 1000 + int(random() % 9000);
        // Four digits 1000..9999, a space, then two capital letters, for example "4821 KT".
        const QString postcode = QStringLiteral("%1 %2%3")
                                     .arg(postcodeNumber)
                                     .arg(QChar(char16_t(u'A' + random() % 26)))
                                     .arg(QChar(char16_t(u'A' + random() % 26)));
        SyntheticMember member;
        member.values = {id,
                         QString::number(id).rightJustified(10, u' '),
                         name,
                         pick(initials, random),
                         pick(streets, random),
                         1 + int(random() % 200),
                         random() % 10 == 0 ? QStringLiteral("A") : QString(),
                         postcode,
                         pick(places, random),
                         QDate(1930, 1, 1).addDays(random() % 30000),
                         QString::number(random() % 50000 / 100.0, 'f', 2),
                         random() % 20 == 0 ? -1 : 0,
                         0,
                         name.toLower().remove(u' ').remove(u'\'') + QStringLiteral("@example.nl"),
                         QStringLiteral("06-%1").arg(10000000 + random() % 89999999)};
        members.push_back(std::move(member));
    }
    return members;
}

bool FillSyntheticMemberTable(Connection &connection, const QString &table, int count, QString *error)
{
    {
        // The create query lives in its own scope and is gone before the transaction starts; a
        // failing CREATE returns the driver's error text.
        QSqlQuery create = connection.query();
        if (!create.exec(SyntheticMemberTableDefinition(table))) {
            *error = create.lastError().text();
            return false;
        }
    }
    Transaction transaction(connection);
    QSqlQuery insert = connection.query();
    const QStringList columns = SyntheticMemberColumns();
    // A single prepared statement with one "?" per column (15 of them) is reused for every row.
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')));
    for (const SyntheticMember &member : SyntheticMembers(count)) {
        for (int column = 0; column < member.values.size(); ++column)
            insert.bindValue(column, member.values[column]);
        if (!insert.exec()) {
            *error = insert.lastError().text();
            return false;
        }
    }
    // The result is the commit's, so a true return means every row was inserted and committed.
    return transaction.commit();
}
