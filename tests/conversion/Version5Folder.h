/*
 * Builds a complete data folder of the previous version in a given folder, for the conversion
 * tests. tables() describes each DBF table as a file name, typed columns and rows of QVariant
 * values. writeTable turns one description into a file through DbfWriter, converting each value by
 * its column type. writeFolder writes every table not left out, then patches the finished
 * Leden01.dbf so that its fourth record carries the deletion flag, and last writes the old
 * settings file. The writing functions report failure as a non-empty text, markDeleted as false.
 */
#pragma once

// A small data folder of the previous version, written with our own DBF
// writer in the OEM code page with FoxPro memo files: every table the
// conversion reads, with awkward values (accents, memo texts, house numbers
// "12a" and "12 - b", empty dates, a 16-digit payment reference, records of
// unknown members and accounts, a deleted record).

#include "shared/DbfWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QVariant>
#include <QtEndian>

namespace version5 {

// One DBF table to write: the file name inside the folder, its column definitions, and rows whose
// values line up with the columns by position.
struct Table
{
    // File name relative to the target folder, with its case kept as given, so the folder holds
    // mixed-case names such as Groepen.dbf next to LEDEN01X.DBF.
    QString file;
    QList<DbfColumn> columns;
    // Each row is read up to the shorter of itself and the column list, so extra values are
    // ignored and missing trailing values are never set.
    QList<QVariantList> rows;
};

// Shorthands for DbfColumn definitions by DBF type letter. C is text of the given width, N is a
// number with width and decimals, D is a date fixed at 8 characters, L is a logical fixed at 1,
// and M is a memo fixed at 10, the usual width of a memo field's block reference.
inline DbfColumn c(const char *name, int width)
{
    return {QString::fromLatin1(name), 'C', width, 0};
}
inline DbfColumn n(const char *name, int width, int decimals = 0)
{
    return {QString::fromLatin1(name), 'N', width, decimals};
}
inline DbfColumn d(const char *name)
{
    return {QString::fromLatin1(name), 'D', 8, 0};
}
inline DbfColumn l(const char *name)
{
    return {QString::fromLatin1(name), 'L', 1, 0};
}
inline DbfColumn m(const char *name)
{
    return {QString::fromLatin1(name), 'M', 10, 0};
}

// Writes one table; values by column: QString for C and M, a number text for
// N, QDate for D (an invalid one stays blank), bool for L.
inline QString writeTable(const QString &folder, const Table &table)
{
    // The writer targets folder/file. When create fails on the column list, its message comes back
    // as it is, without the file name.
    DbfWriter writer(QDir(folder).filePath(table.file));
    QString error;
    if (!writer.create(table.columns, &error))
        return error;
    // Each row becomes one record between beginRecord and endRecord. The fields this loop skips
    // (empty numbers, empty memos, invalid dates, positions past the row's end) are not set at
    // all.
    for (const QVariantList &row : table.rows) {
        writer.beginRecord();
        // Bounded by both sizes, so a short row never reads past its own end and a long row never
        // addresses a column that doesn't exist.
        for (int i = 0; i < table.columns.size() && i < row.size(); ++i) {
            const QVariant &value = row[i];
            bool ok = true;
            switch (table.columns[i].type) {
            // An empty number text is skipped instead of being passed to setNumber. For example,
            // the empty CONTRIB of group SENIOREN stays a blank field rather than being read as
            // zero.
            case 'N':
                if (!value.toString().isEmpty())
                    ok = writer.setNumber(i, value.toString(), &error);
                break;
            case 'D':
                // A default QDate, such as tables()'s none, is invalid, so those dates are skipped
                // and their fields stay blank.
                if (value.toDate().isValid())
                    writer.setDate(i, value.toDate());
                break;
            case 'L':
                // Logicals are always set, from toBool on the stored bool, so false is written
                // explicitly.
                writer.setLogical(i, value.toBool());
                break;
            case 'M':
                // Empty memo texts are skipped, so setMemo is called only for rows that really
                // have a memo.
                if (!value.toString().isEmpty())
                    ok = writer.setMemo(i, value.toString(), &error);
                break;
            // C columns, and any type letter not listed above, are written through setText, which
            // reports a failure through error.
            default:
                ok = writer.setText(i, value.toString(), &error);
            }
            // Only value errors get the table file name as a prefix. Errors from create, endRecord
            // and commit are returned as the writer gave them.
            if (!ok)
                return table.file + QStringLiteral(": ") + error;
        }
        if (!writer.endRecord(&error))
            return error;
    }
    // The function's result is the text commit left in error, and writeFolder treats an empty text
    // as success.
    writer.commit(&error);
    return error;
}

// Marks record index (from 0) of a table as deleted.
inline bool markDeleted(const QString &path, int index)
{
    // Opened for reading and writing so that one byte can be patched in place, leaving the rest of
    // the file as DbfWriter wrote it.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // In a DBF header, bytes 8 and 9 hold the header length and bytes 10 and 11 hold the length of
    // one record, both as little-endian 16-bit values.
    const QByteArray header = file.read(12);
    const quint16 headerLength = qFromLittleEndian<quint16>(header.constData() + 8);
    const quint16 recordLength = qFromLittleEndian<quint16>(header.constData() + 10);
    // Records follow the header back to back, each starting with a one-byte deletion flag that is
    // '*' for a deleted record. With a header of H bytes and records of R bytes, index 3 lands on
    // H + 3 * R. The result is true only when both the seek and the one-byte write succeed.
    return file.seek(headerLength + qint64(index) * recordLength) && file.write("*", 1) == 1;
}

// The position of each table in the list matters: a test rewrites tables().at(6), which must stay
// bedrcode.dbf, counting Groepen as 0. The values are picked to hit the awkward cases listed at
// the top of the file.
inline QList<Table> tables()
{
    // A default QDate is invalid, so every cell given none is written blank by writeTable.
    const QDate none;
    QList<Table> list;
    // SENIOREN has an empty CONTRIB, which gives a blank number field. JEUGD is checked and
    // SENIOREN is not.
    list << Table{QStringLiteral("Groepen.dbf"),
                  {c("GROEPSCODE", 10), c("CONTACTPRS", 20), c("TRAINER", 20), c("TELEFOON", 11), c("LOCATIE1", 30),
                   c("LOCATIE2", 30), c("TIJDEN", 30), c("VRIJVELD", 30), n("CONTRIB", 10, 2), l("CHECKED")},
                  {{"JEUGD", "Anna de Wit", "Piet", "0318-123456", "Sporthal", "", "za 9-12", "", "25.00", true},
                   {"SENIOREN", "Kees", "Jan", "", "Veld 2", "", "", "vrij", "", false}}};
    // Leden01 holds four members. 1001 has a leading blank in LIDNR, an accented name, house
    // number 12a, a two-line memo with accents and 2.5 in EKSTRA7. 1002 has house number 12 - b, a
    // cancel date and 3.5 in EKSTRA7. 1003 has almost every field blank. 1009 is flagged deleted
    // by writeFolder afterwards.
    list << Table{
        QStringLiteral("Leden01.dbf"),
        {c("RECORDID", 10), c("LIDNR", 10),    c("NAAM", 28),      c("VLETTERS", 10),   c("TUSSENVOEG", 7),
         c("STRAAT", 22),   c("NUMMER", 12),   c("POSTCODE", 7),   c("PLAATS", 19),     c("TELEFOON", 20),
         c("GESLACHT", 1),  c("BGNUMMER", 10), c("TITEL", 26),     c("EMAIL", 60),      c("EXTRANAAM", 28),
         d("GEBOREN"),      d("LID_SINDS"),    c("BETAALWYZE", 1), n("CONTRIB", 10, 2), d("OPZEG_DAT"),
         c("BETAALPER", 1), c("LID", 11),      l("HOOFDBEW"),      l("MEDEBEW"),        l("GEMERKT"),
         l("GEWIJZIGD"),    c("STERKTE", 8),   c("EKSTRA1", 30),   c("EKSTRA2", 30),    c("EKSTRA3", 30),
         c("EKSTRA4", 30),  c("EKSTRA5", 30),  c("EKSTRA6", 30),   n("EKSTRA7", 10, 1), n("EKSTRA8", 12, 2),
         d("EKSTRA9"),      d("EKSTRA10"),     m("MEMO")},
        {{"1001",
          " 7a",
          "Brouwer-Müller",
          "J.P.",
          "van",
          "Kerkstraat",
          "12a",
          "1234 AB",
          "Ede",
          "0318-111111",
          "M",
          "123456789",
          "Dr.",
          "jp@example.org",
          "",
          QDate(1961, 2, 28),
          QDate(1990, 1, 1),
          "I",
          "45.50",
          none,
          "J",
          "SENIOR",
          true,
          false,
          true,
          true,
          "A",
          "Rood",
          "",
          "",
          "",
          "",
          "zes",
          "2.5",
          "12.34",
          QDate(2020, 2, 1),
          none,
          QStringLiteral("Lid sinds de oprichting.\r\nBetaalt contant: é ë ç")},
         {"1002",
          "8",
          "Çelik",
          "A.",
          "",
          "Kerkstraat",
          "12 - b",
          "1234 AB",
          "Ede",
          "",
          "V",
          "",
          "",
          "",
          "",
          QDate(2005, 6, 30),
          QDate(2015, 9, 1),
          "A",
          "25.00",
          QDate(2022, 12, 31),
          "K",
          "JUNIOR",
          true,
          false,
          false,
          false,
          "B",
          "",
          "",
          "",
          "",
          "",
          "",
          "3.5",
          "",
          none,
          QDate(2021, 3, 4),
          ""},
         {"1003", "9",  "Zonder Adres", "",  "", "",   "",    "",    "",    "", "", "", "", "", "", none, none,
          "A",    "",   none,           "J", "", true, false, false, false, "", "", "", "", "", "", "",   "",
          "",     none, none,           ""},
         {"1009", "99", "Verwijderd", "",   "",  "", "",   "",  "", "",   "",    "",    "",
          "",     "",   none,         none, "A", "", none, "J", "", true, false, false, false,
          "",     "",   "",           "",   "",  "", "",   "",  "", none, none,  ""}}};
    // A second member file whose name shares the Leden01 stem in upper case. It carries only a
    // handful of the member columns.
    list << Table{QStringLiteral("LEDEN01X.DBF"),
                  {c("RECORDID", 10), c("LIDNR", 10), c("NAAM", 28), c("NUMMER", 12), c("POSTCODE", 7),
                   c("BETAALPER", 1), l("HOOFDBEW")},
                  {{"1004", "10", "Tweede Bestand", "3", "9999 ZZ", "J", true}}};
    // The memberships include the code SENIOREN with a trailing blank and a record 9999 that
    // matches no member in either member file.
    list << Table{QStringLiteral("groeprel.dbf"),
                  {c("RECORDID", 10), c("GROEPSCODE", 10)},
                  {{"1001", "JEUGD"}, {"1001", "SENIOREN "}, {"1002", "JEUGD"}, {"9999", "JEUGD"}}};
    list << Table{QStringLiteral("lftgroep.dbf"),
                  {n("VANAF", 3), n("INSCHRIJFG", 10, 2), n("CONTRIB", 10, 2)},
                  {{"0", "10.00", "50.00"}, {"18", "15.00", "100.00"}}};
    list << Table{QStringLiteral("cats.dbf"), {c("CAT", 8)}, {{"A"}, {"B"}}};
    // The amount codes SENIOR and JUNIOR match the LID values of members 1001 and 1002.
    list << Table{QStringLiteral("bedrcode.dbf"),
                  {c("BEDRAGCODE", 11), n("CONTRIB", 10, 2), n("INSCHRIJFG", 10, 2)},
                  {{"SENIOR", "100.00", "15.00"}, {"JUNIOR", "50.00", "10.00"}}};
    // An alternative address for the BGNUMMER of member 1001, whose number "7 bis" is digits, a
    // blank and a word.
    list << Table{QStringLiteral("afwadres.dbf"),
                  {c("BGNUMMER", 10), c("STRAAT", 22), c("NUMMER", 12), c("POSTCODE", 7), c("PLAATS", 19)},
                  {{"123456789", "Molenweg", "7 bis", "6711 AA", "Ede"}}};
    // The 36-character name is longer than the 28 characters the converted table keeps.
    list << Table{QStringLiteral("tenaam.dbf"),
                  {c("BGNUMMER", 10), c("NAAM", 40), c("PLAATS", 19)},
                  {{"123456789", "Stichting Vrienden van de Vereniging", "Ede"}}};
    list << Table{QStringLiteral("titels.dbf"), {c("TITEL", 26)}, {{"Dr."}, {"Ing."}}};
    // The label expression uses the old field name EKSTRA1.
    list << Table{QStringLiteral("etiket.dbf"),
                  {c("REPORT", 30), n("VOLGNR", 4), c("VELDNAAM", 30), n("LETTERS", 4), n("REGEL", 4),
                   c("EXPRESSIE", 100), c("VELDTYPE", 1), n("BANEN", 2), n("RIJEN", 2), n("BAANBREED", 8, 2),
                   n("TUSSENVERT", 8, 2), n("TUSSENHORI", 8, 2), n("RIJHOOGTE", 8, 2), n("LEFTMARGE", 8, 2),
                   n("TOPMARGE", 8, 2), l("LANDSCAPE"), l("ISBEDRAG"), c("ATTRIB", 20)},
                  {{"Adreslabel", "1", "NAAM", "20", "1", "Tabel.EKSTRA1", "C", "3", "8", "6.90", "0.00", "0.20",
                    "3.60", "0.50", "1.00", false, false, ""}}};
    // List expressions with the table prefix in upper, mixed and lower case and old field names,
    // plus one expression with no table prefix.
    list << Table{QStringLiteral("lijsten.dbf"),
                  {c("REPORT", 30), n("VOLGNR", 4), c("VELDNAAM", 30), n("LETTERS", 4), c("KOP", 40),
                   c("EXPRESSIE", 100), c("VELDTYPE", 1), l("TOTAL"), l("ISBEDRAG"), c("ATTRIB", 20)},
                  {{"Ledenlijst", "1", "EKSTRA3", "10", "Kleur", "TABEL.EKSTRA3", "C", false, false, ""},
                   {"Ledenlijst", "2", "LID", "10", "Code", "Tabel.lid", "C", false, false, ""},
                   {"Ledenlijst", "3", "CONTRIB", "10", "Bedrag", "Tabel.contrib", "N", true, true, ""},
                   {"Ledenlijst", "4", "DATUM", "10", "Datum", "Datum()", "D", false, false, ""}}};
    // Screen settings of fields: ekstra9 is written in lower case and has no description.
    list << Table{
        QStringLiteral("scherm01.dbf"),
        {c("ORG_VNAAM", 10), c("OMSCHR", 20), n("P_LEN", 3), n("P_DEC", 2), l("SHOWFIELD")},
        {{"EKSTRA1", "Kleur", "10", "0", true}, {"ekstra9", "", "10", "0", true}, {"NAAM", "Naam", "28", "0", true}}};
    // VAT code 1 points at account 170, which is also in debiboek.
    list << Table{
        QStringLiteral("btwcodes.dbf"),
        {n("CODE", 2), c("OMSCHR", 15), c("INCL_EXCL", 1), n("PERC", 5, 2), c("OMZ_REKNR", 6), n("GRONDSLAG", 12, 2),
         n("BTW_OMZET", 12, 2), n("BTW_KOSTEN", 12, 2)},
        {{"0", "Geen BTW", "I", "0.00", "", "0", "0", "0"}, {"1", "Hoog", "E", "21.00", "170", "0", "0", "0"}}};
    list << Table{
        QStringLiteral("disknrs.dbf"), {d("DATUM"), c("TIJD", 5), n("NR", 4)}, {{QDate(2020, 1, 5), "10:15", "3"}}};
    // Creditor C1 is written with a trailing blank, while its purchase invoice in crednota uses C1
    // without one.
    list << Table{QStringLiteral("creditr.dbf"),
                  {c("RECORDID", 10), c("NAAM", 28), c("PLAATS", 24), c("BGNUMMER", 10), c("TELEFOON", 15),
                   c("FAX", 11), c("PB_STATUS", 3)},
                  {{"C1 ", "Sportshop Ede", "Ede", "987654321", "0318-222222", "", ""},
                   {"C2", "Drukkerij", "Wageningen", "", "", "", ""}}};
    // Six ledger accounts, all referred to by the invoices, invoice lines, VAT codes or journal
    // lines below.
    list << Table{QStringLiteral("debiboek.dbf"),
                  {c("REKNR", 6), c("OMSCHR", 40), c("B_V", 1), c("TYPE", 1), n("DEBET", 12, 2), n("KREDIT", 12, 2),
                   c("GROEPSCODE", 2), n("BTW_CODE", 2)},
                  {{"100", "Kas", "B", "N", "10.00", "0.00", "1", "0"},
                   {"110", "Bank", "B", "N", "45.50", "0.00", "1", "0"},
                   {"140", "Crediteuren", "B", "N", "0.00", "0.00", "2", "0"},
                   {"170", "Af te dragen BTW", "B", "N", "0.00", "0.00", "2", "0"},
                   {"400", "Materiaal", "V", "K", "0.00", "0.00", "4", "0"},
                   {"800", "Contributie", "V", "O", "0.00", "55.50", "8", "0"}}};
    // Invoice 7001 belongs to creditor C1 and has a 31-character name. 7002 belongs to C9, which
    // is not in creditr.
    list << Table{
        QStringLiteral("crednota.dbf"),
        {c("RECORDID", 10), l("GEMERKT"), c("KENMERK", 13), c("NAAM", 35), c("PLAATS", 30), c("BGNUMMER", 10),
         c("OMSCHR", 30), n("BEDRAG", 12, 2), d("DATUM"), l("BETAALD"), d("BETAALDAT"), n("DISKNR", 4),
         c("PB_STATUS", 3), c("FACTUURID", 14)},
        {{"C1", false, "K-1", "Sportshop Ede en Omstreken B.V.", "Ede", "987654321", "Ballen", "121.00",
          QDate(2020, 3, 1), false, none, "", "", "7001"},
         {"C9", false, "K-2", "Onbekend", "", "", "Iets", "10.00", QDate(2020, 3, 2), false, none, "", "", "7002"}}};
    // One line per purchase invoice, linked by FACTUURID, 7001 and 7002.
    list << Table{QStringLiteral("creddetl.dbf"),
                  {c("FACTUURID", 14), c("CREDREKNR", 6), c("TEGENREKNR", 6), n("BEDRAG", 12, 2), c("OMSCHR", 30)},
                  {{"7001", "140", "400", "121.00", "Ballen"}, {"7002", "140", "400", "10.00", "Iets"}}};
    // Invoices 5001 and 5002 belong to members 1001 and 1002, and 5003 to record 7777, which is no
    // member. Only 5001 is paid and booked.
    list << Table{QStringLiteral("nota.dbf"),
                  {c("LID_RECID", 10),  n("FILE_ID", 3),     c("NOTAOMSCHR", 13), n("NOTABEDR", 12, 2),
                   n("BETAALD", 12, 2), c("BET_REKNR", 6),   d("NOTADATUM"),      d("BET_DATUM"),
                   n("UITDRAAI", 2),    c("NOTA_RECID", 14), n("SUB1", 12, 2),    c("REKNR1", 6),
                   n("BTW_CODE1", 2),   n("SUB2", 12, 2),    c("REKNR2", 6),      n("BTW_CODE2", 2),
                   n("SUB3", 12, 2),    c("REKNR3", 6),      n("SUB4", 12, 2),    c("REKNR4", 6),
                   l("GEBOEKT"),        c("REFERENTIE", 13), l("NETGEPRINT")},
                  {{"1001",
                    "1",
                    "Contributie",
                    "45.50",
                    "45.50",
                    "110",
                    QDate(2020, 1, 10),
                    QDate(2020, 1, 20),
                    "0",
                    "5001",
                    "45.50",
                    "800",
                    "0",
                    "0",
                    "",
                    "0",
                    "0",
                    "",
                    "0",
                    "",
                    true,
                    "REF1",
                    false},
                   {"1002", "1",  "Contributie", "25.00", "0",   "",  QDate(2020, 1, 10),
                    none,   "0",  "5002",        "25.00", "800", "0", "0",
                    "",     "0",  "0",           "",      "0",   "",  false,
                    "",     false},
                   {"7777", "1",  "Contributie", "10.00", "0",   "",  QDate(2020, 1, 10),
                    none,   "0",  "5003",        "10.00", "800", "0", "0",
                    "",     "0",  "0",           "",      "0",   "",  false,
                    "",     false}}};
    // The invoice lines mirror the three invoices, including the one for 7777.
    list << Table{QStringLiteral("notareg.dbf"),
                  {c("NOTA_RECID", 14), c("LID_RECID", 10), n("BEDRAG", 12, 2), c("REGOMSCHR", 40), c("REFVELD", 10)},
                  {{"5001", "1001", "45.50", "Contributie 2020", ""},
                   {"5002", "1002", "25.00", "Contributie 2020", ""},
                   {"5003", "7777", "10.00", "Contributie 2020", ""}}};
    // The reference of 5001 has 16 digits, more than any 32-bit integer holds. The reference of
    // 5003 belongs to the invoice of the unknown record 7777.
    list << Table{QStringLiteral("kenmerk.dbf"),
                  {c("NOTA_RECID", 14), n("BETKENMERK", 16)},
                  {{"5001", "1234567890123456"}, {"5003", "2000000000000003"}}};
    list << Table{
        QStringLiteral("afschr.dbf"),
        {c("OMSCHR", 40), n("PRIJS", 12, 2), d("DATUM"), n("TERMIJNEN", 3), n("JAAR1", 4), n("RESTWAARDE", 12, 2),
         c("AFS_REKNR", 6), c("TEG_REKNR", 6), n("JAAR_MIN1", 4), n("TERM_MIN1", 3), n("TERM_NU", 3),
         n("TOT_AF", 12, 2)},
        {{"Doelen", "500.00", QDate(2019, 1, 1), "5", "2019", "0", "400", "100", "2019", "1", "1", "100.00"}}};
    // B1 and K1 each have a D line and a K line. The K1 pair has no counter account, and the last
    // line has no account at all.
    list << Table{QStringLiteral("debitmut.dbf"),
                  {c("GRBKNR", 6), d("MUTDATUM"), c("BKSTKNR", 10), c("TGRBKNR", 6), c("MUTOMSCHR", 30),
                   n("BEDRAG", 12, 2), c("DEB_KRED", 1), c("NOTAOMSCHR", 13), n("BTW_CODE", 2)},
                  {{"110", QDate(2020, 1, 20), "B1", "800", "Contributie 5001", "45.50", "D", "5001", "0"},
                   {"800", QDate(2020, 1, 20), "B1", "110", "Contributie 5001", "45.50", "K", "5001", "0"},
                   {"100", QDate(2020, 2, 1), "K1", "", "Kantine", "10.00", "D", "", "0"},
                   {"800", QDate(2020, 2, 1), "K1", "", "Kantine", "10.00", "K", "", "0"},
                   {"", QDate(2020, 2, 2), "X", "", "Zonder rekening", "1.00", "D", "", "0"}}};
    return list;
}

// The old settings file: a value for one setting, none for the others.
inline QString writeSettings(const QString &folder)
{
    // The file name is all upper case, and the text uses CRLF line ends.
    QFile file(QDir(folder).filePath(QStringLiteral("QUORIX.INI")));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write("[Basis]\r\nLidnummers=1\r\n[Standaardwaarden]\r\nBetaalwijze=I\r\n");
    return {};
}

// Writes the whole folder; an empty text when it worked.
inline QString writeFolder(const QString &folder, const QStringList &leaveOut = {})
{
    // mkpath also creates missing parent folders and succeeds when the folder is already there.
    QDir().mkpath(folder);
    for (const Table &table : tables()) {
        // Left-out names are matched against the table file names without regard to case.
        if (leaveOut.contains(table.file, Qt::CaseInsensitive))
            continue;
        const QString error = writeTable(folder, table);
        if (!error.isEmpty())
            return error;
    }
    // This must run after the tables are written, since it patches the Leden01.dbf just created.
    // Index 3 is the fourth row, member 1009.
    if (!markDeleted(QDir(folder).filePath(QStringLiteral("Leden01.dbf")), 3))
        return QStringLiteral("Leden01.dbf: record not marked deleted");
    // The empty text writeSettings returns on success is also the success result of the whole
    // folder.
    return writeSettings(folder);
}

} // namespace version5
