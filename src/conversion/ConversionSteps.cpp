/*
 * Defines the conversion steps, one for each old dBase file. Each step loads its file either by a
 * plain INSERT into a table or by calling a stored procedure. Optional include, prepare and after
 * hooks on each step share one ConversionContext. After a row is stored, its key goes into sets
 * and maps such as accounts, creditorMap and invoices, and later steps check rows against them and
 * refuse rows whose related keys are unknown. Because of this, the step order matters. The file
 * also holds helpers that match procedure parameters to old fields and convert values by Firebird
 * type, build a member row, prepare a step's statement, read group relations, make a backup, move
 * the record-id generator past kept ids, and wrap one record in a savepoint.
 */
#include "ConversionSteps.h"

#include "ConversionRules.h"

#include "data/Condition.h"
#include "shared/Backup.h"
#include "shared/Connection.h"
#include "shared/MemberRules.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace {

// The values are Firebird RDB$FIELD_TYPE codes. PrepareStepStatement reads them from the
// catalogue, and OldValue compares ProcedureParameter::fieldType against them.
enum FirebirdType { SmallInt = 7, Integer = 8, Float = 10, Date = 12, BigInt = 16, Double = 27, Blob = 261 };

QString key(const QString &text)
{
    // The lookup form of a key: " ab " and "AB" both become "AB". Every set and map in the context
    // is filled and searched through it.
    return text.trimmed().toUpper();
}

QString withoutPadding(const QString &text)
{
    // Only trailing blanks go and leading ones stay. "  a  " becomes "  a", which is how texts
    // meant to be kept as stored are read.
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char(' ')))
        --end;
    return text.left(end);
}

QVariant nullDate()
{
    // A null QVariant that still carries the QDate type, unlike a default QVariant that has no
    // type.
    return QVariant(QMetaType(QMetaType::QDate));
}

QVariant dateOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : nullDate();
}

// A related key that must be known when it is filled.
bool knownWhenFilled(const QSet<QString> &known, const DbfReader &table, const QString &field)
{
    // An empty key counts as known, so an optional reference passes. A filled key passes only when
    // it is in known.
    const QString value = key(table.text(field));
    return value.isEmpty() || known.contains(value);
}

// True when every listed field is empty or holds an account that step 15 has already stored in
// context.accounts.
bool accountsKnown(const ConversionContext &context, const DbfReader &table, const QStringList &fields)
{
    for (const QString &field : fields)
        if (!knownWhenFilled(context.accounts, table, field))
            return false;
    return true;
}

// Ids that are not numeric are ignored. The highest numeric id is kept so AdvanceRecordIdGenerator
// can later move the generator beyond every id taken over from the old data.
void noteKeptId(ConversionContext &context, const QString &id)
{
    bool numeric = false;
    const qint64 value = id.trimmed().toLongLong(&numeric);
    if (numeric)
        context.highestKeptId = qMax(context.highestKeptId, value);
}

// Builds the log texts: the title reads "Overnemen <what>", and the result text ends in " : ".
ConversionStep step(int number, const QString &what, const QString &counted, const QString &file,
                    const QString &procedure)
{
    ConversionStep s;
    s.number = number;
    s.title = QStringLiteral("Overnemen ") + what;
    s.result = QStringLiteral("Overgenomen ") + counted + QStringLiteral(" : ");
    s.file = file;
    s.procedure = procedure;
    return s;
}

// Steps 1 to 8. Groups are written straight into GROEPEN. The members step sets neither
// insertTable nor procedure here, and titles keep their texts as stored.
QList<ConversionStep> codeSteps()
{
    QList<ConversionStep> steps;
    ConversionStep groups =
        step(1, QStringLiteral("groepen-bestand"), QStringLiteral("groepen"), QStringLiteral("Groepen.dbf"), QString());
    // A non-empty insertTable makes PrepareStepStatement build an INSERT over these columns, typed
    // from the catalogue, instead of a procedure call.
    groups.insertTable = QStringLiteral("GROEPEN");
    groups.columns = QStringList{QStringLiteral("GROEPSCODE"), QStringLiteral("CONTACTPRS"), QStringLiteral("TRAINER"),
                                 QStringLiteral("TELEFOON"),   QStringLiteral("LOCATIE1"),   QStringLiteral("LOCATIE2"),
                                 QStringLiteral("TIJDEN"),     QStringLiteral("VRIJVELD"),   QStringLiteral("CONTRIB"),
                                 QStringLiteral("CHECKED")};
    steps << groups;

    ConversionStep members =
        step(2, QStringLiteral("ledenbestand"), QStringLiteral("leden"), QStringLiteral("leden01.dbf"), QString());
    steps << members;

    ConversionStep ages = step(3, QStringLiteral("leeftijdsgroepen"), QStringLiteral("leeftijdsgroepen"),
                               QStringLiteral("lftgroep.dbf"), QStringLiteral("SP_LFTGROEP_ADDUPD"));
    ages.emptied = QStringLiteral("LEEFTIJDGROEP");
    steps << ages;

    ConversionStep categories = step(4, QStringLiteral("categorieën-bestand"), QStringLiteral("categorieën"),
                                     QStringLiteral("cats.dbf"), QStringLiteral("SP_CATS_ADD"));
    categories.emptied = QStringLiteral("CATEGORIEEN");
    steps << categories;

    steps << step(5, QStringLiteral("bedragcodes"), QStringLiteral("bedragcodes"), QStringLiteral("bedrcode.dbf"),
                  QStringLiteral("SP_BEDRCODE_ADDUPD"));

    ConversionStep addresses = step(6, QStringLiteral("afwijkende adressen"), QStringLiteral("afwijkende adressen"),
                                    QStringLiteral("afwadres.dbf"), QStringLiteral("SP_AFWADRES_ADD"));
    // Splits NUMMER into HUISNUMMER and TOEVOEGING, so "12 - b" gives 12 and "b". Without a
    // number, both are null and NUMMER keeps the trimmed old text.
    addresses.prepare = [](ConversionContext &, const DbfReader &table, QVariantHash &values) {
        const HouseNumberParts parts = SplitHouseNumber(table.text(QStringLiteral("NUMMER")));
        values.insert(QStringLiteral("HUISNUMMER"), parts.number ? QVariant(*parts.number) : QVariant());
        values.insert(QStringLiteral("TOEVOEGING"), parts.number ? QVariant(parts.addition) : QVariant());
        values.insert(QStringLiteral("NUMMER"), parts.text);
        return true;
    };
    steps << addresses;

    ConversionStep names = step(7, QStringLiteral("tenaamstelling"), QStringLiteral("tenaamstelling"),
                                QStringLiteral("tenaam.dbf"), QStringLiteral("SP_TENAAM_ADD"));
    names.prepare = [](ConversionContext &, const DbfReader &table, QVariantHash &values) {
        // The name is trimmed and cut to at most 28 characters.
        values.insert(QStringLiteral("NAAM"), table.text(QStringLiteral("NAAM")).trimmed().left(28));
        return true;
    };
    steps << names;

    ConversionStep titles = step(8, QStringLiteral("titels"), QStringLiteral("titels"), QStringLiteral("titels.dbf"),
                                 QStringLiteral("SP_TITELS_ADDUPD"));
    // With textsAsStored, OldValue keeps the leading blanks of character fields and only drops
    // trailing padding.
    titles.textsAsStored = true;
    steps << titles;
    return steps;
}

// Steps 9 to 11: label lines, list lines and the settings of the extra fields.
QList<ConversionStep> definitionSteps()
{
    QList<ConversionStep> steps;
    ConversionStep labels = step(9, QStringLiteral("etiketregels"), QStringLiteral("etiketten"),
                                 QStringLiteral("etiket.dbf"), QStringLiteral("SP_ETIKET_ADD"));
    labels.emptied = QStringLiteral("ETIKET");
    labels.textsAsStored = true;
    steps << labels;

    ConversionStep lists = step(10, QStringLiteral("lijstregels"), QStringLiteral("lijsten"),
                                QStringLiteral("lijsten.dbf"), QStringLiteral("SP_LIJSTEN_ADD"));
    lists.emptied = QStringLiteral("LIJSTEN");
    lists.textsAsStored = true;
    lists.prepare = [](ConversionContext &, const DbfReader &table, QVariantHash &values) {
        // The padded expression is stripped on the right before it is rewritten. "TABEL.EKSTRA3
        // " becomes "Tabel.EXTRA3".
        values.insert(QStringLiteral("P_EXPRESSIE"),
                      ConvertListExpression(withoutPadding(table.text(QStringLiteral("EXPRESSIE")))));
        return true;
    };
    steps << lists;

    ConversionStep extras =
        step(11, QStringLiteral("instellingen extra velden"), QStringLiteral("instellingen extra velden"),
             QStringLiteral("scherm01.dbf"), QStringLiteral("SP_EXTINST_UPD2"));
    // Failures of this step are not logged, because logFailures is false.
    extras.logFailures = false;
    // Only screen rows whose ORG_VNAAM contains EKSTRA are taken, and every other row is skipped.
    extras.include = [](ConversionContext &, const DbfReader &table) {
        return key(table.text(QStringLiteral("ORG_VNAAM"))).contains(QLatin1String("EKSTRA"));
    };
    extras.prepare = [](ConversionContext &, const DbfReader &table, QVariantHash &values) {
        // Every EKSTRA in the name becomes EXTRA. An empty description falls back to that name.
        const QString name =
            key(table.text(QStringLiteral("ORG_VNAAM"))).replace(QLatin1String("EKSTRA"), QLatin1String("EXTRA"));
        const QString description = table.text(QStringLiteral("OMSCHR")).trimmed();
        values.insert(QStringLiteral("VVELDNAAM"), name);
        values.insert(QStringLiteral("VVELDOMSCHR"), description.isEmpty() ? name : description);
        // A length or number of decimals that cannot be read as a whole number becomes 0.
        values.insert(QStringLiteral("VVELDLENGTE"),
                      QVariant::fromValue(table.integer(QStringLiteral("P_LEN")).value_or(0)));
        values.insert(QStringLiteral("VVELDDECIMALEN"),
                      QVariant::fromValue(table.integer(QStringLiteral("P_DEC")).value_or(0)));
        // The visibility flag is passed as 1 or 0, not as the -1/0 that OldValue uses for
        // logicals.
        values.insert(QStringLiteral("VVELDVISIBLE"), table.logical(QStringLiteral("SHOWFIELD")) ? 1 : 0);
        return true;
    };
    steps << extras;
    return steps;
}

// Steps 13, 14, 15 and then 12. The list order, not the step number, decides when each step runs.
QList<ConversionStep> ledgerSteps()
{
    QList<ConversionStep> steps;
    steps << step(13, QStringLiteral("Disk/File nummers"), QStringLiteral("Disk/File nummers"),
                  QStringLiteral("disknrs.dbf"), QStringLiteral("SP_DISKNRS_ADD"));

    ConversionStep creditors = step(14, QStringLiteral("crediteurenbestand"), QStringLiteral("crediteuren"),
                                    QStringLiteral("creditr.dbf"), QStringLiteral("SP_CREDITR_CNV"));
    // Maps the old creditor RECORDID to the new id that the procedure returns in its VRECORDID
    // output. Step 16 reads this map.
    creditors.after = [](ConversionContext &context, const DbfReader &table, const QVariantMap &outputs) {
        context.creditorMap.insert(key(table.text(QStringLiteral("RECORDID"))),
                                   outputs.value(QStringLiteral("VRECORDID")).toLongLong());
    };
    steps << creditors;

    ConversionStep accounts = step(15, QStringLiteral("grootboekregels"), QStringLiteral("grootboekregels"),
                                   QStringLiteral("debiboek.dbf"), QStringLiteral("SP_DEBIBOEK_ADD"));
    accounts.emptied = QStringLiteral("DEBIBOEK");
    // fieldOf sends the procedure parameter SOORT to the old field TYPE, and GROEPSCD to
    // GROEPSCODE. OldFieldFor checks these pairs before any name rule.
    accounts.fieldOf = {{QStringLiteral("SOORT"), QStringLiteral("TYPE")},
                        {QStringLiteral("GROEPSCD"), QStringLiteral("GROEPSCODE")}};
    // Each stored account number joins context.accounts. Every later check through accountsKnown
    // or knownWhenFilled depends on that set.
    accounts.after = [](ConversionContext &context, const DbfReader &table, const QVariantMap &) {
        context.accounts.insert(key(table.text(QStringLiteral("REKNR"))));
    };
    steps << accounts;

    // The VAT codes name the accounts their VAT is booked on, so they follow them.
    ConversionStep vat = step(12, QStringLiteral("BTW-codes"), QStringLiteral("BTW-Codes"),
                              QStringLiteral("btwcodes.dbf"), QStringLiteral("SP_BTWCODES_ADD"));
    vat.emptied = QStringLiteral("BTWCODES");
    // An empty revenue account is passed as null rather than as an empty text.
    vat.prepare = [](ConversionContext &, const DbfReader &table, QVariantHash &values) {
        const QString account = table.text(QStringLiteral("OMZ_REKNR")).trimmed();
        values.insert(QStringLiteral("OMZ_REKNR"), account.isEmpty() ? QVariant() : QVariant(account));
        return true;
    };
    steps << vat;
    return steps;
}

// Steps 16 and 17: purchase invoices and their lines. Each line needs its invoice to have been
// kept.
QList<ConversionStep> purchaseSteps()
{
    QList<ConversionStep> steps;
    ConversionStep invoices = step(16, QStringLiteral("creditnotas"), QStringLiteral("creditnotas"),
                                   QStringLiteral("crednota.dbf"), QStringLiteral("SP_CREDNOTA_ADD"));
    invoices.relationPhrase = QStringLiteral(" bij het overnemen van de creditnotas. ");
    // Returns false when the creditor was not converted in step 14. Otherwise the new creditor id
    // replaces the old one, and the name and place are cut to 28 and 24 characters.
    invoices.prepare = [](ConversionContext &context, const DbfReader &table, QVariantHash &values) {
        const QString creditor = key(table.text(QStringLiteral("RECORDID")));
        if (!context.creditorMap.contains(creditor))
            return false;
        values.insert(QStringLiteral("VRECORDID"), context.creditorMap.value(creditor));
        values.insert(QStringLiteral("VNAAM"), table.text(QStringLiteral("NAAM")).trimmed().left(28));
        values.insert(QStringLiteral("VPLAATS"), table.text(QStringLiteral("PLAATS")).trimmed().left(24));
        return true;
    };
    // The kept invoice id is recorded for step 17 and for raising the record-id generator.
    invoices.after = [](ConversionContext &context, const DbfReader &table, const QVariantMap &) {
        context.purchaseInvoices.insert(key(table.text(QStringLiteral("FACTUURID"))));
        noteKeptId(context, table.text(QStringLiteral("FACTUURID")));
    };
    steps << invoices;

    ConversionStep lines = step(17, QStringLiteral("creditnotaregels"), QStringLiteral("creditnotaregels"),
                                QStringLiteral("creddetl.dbf"), QStringLiteral("SP_CREDDETL_ADD"));
    lines.relationPhrase = QStringLiteral(" bij het overnemen van de creditnotaregels. ");
    // A line is only taken when its invoice was kept and both of its accounts are known or empty.
    lines.prepare = [](ConversionContext &context, const DbfReader &table, QVariantHash &) {
        return context.purchaseInvoices.contains(key(table.text(QStringLiteral("FACTUURID")))) &&
               accountsKnown(context, table, {QStringLiteral("CREDREKNR"), QStringLiteral("TEGENREKNR")});
    };
    steps << lines;
    return steps;
}

// Steps 18 to 22: invoices, their lines, payment references, depreciations and journal entries.
QList<ConversionStep> invoiceSteps()
{
    QList<ConversionStep> steps;
    ConversionStep invoices = step(18, QStringLiteral("notas"), QStringLiteral("notas"), QStringLiteral("nota.dbf"),
                                   QStringLiteral("SP_NOTA_ADD"));
    invoices.relationPhrase = QStringLiteral(" bij het overnemen van de notas. ");
    // The member must be in memberMap, which these steps only read. All five account fields must
    // be known or empty.
    invoices.prepare = [](ConversionContext &context, const DbfReader &table, QVariantHash &values) {
        const QString member = key(table.text(QStringLiteral("LID_RECID")));
        if (!context.memberMap.contains(member) ||
            !accountsKnown(context, table,
                           {QStringLiteral("BET_REKNR"), QStringLiteral("REKNR1"), QStringLiteral("REKNR2"),
                            QStringLiteral("REKNR3"), QStringLiteral("REKNR4")}))
            return false;
        // The member is passed by its new id, as text.
        values.insert(QStringLiteral("LID_RECID"), QString::number(context.memberMap.value(member)));
        values.insert(QStringLiteral("NOTA_RECID"), table.text(QStringLiteral("NOTA_RECID")).trimmed());
        // When an older file lacks these fields, they are passed as empty texts instead of having
        // no value.
        for (const QString &field : {QStringLiteral("OMSCHRLANG"), QStringLiteral("VERNR")})
            if (!table.hasField(field))
                values.insert(field, QStringLiteral(""));
        return true;
    };
    invoices.after = [](ConversionContext &context, const DbfReader &table, const QVariantMap &) {
        context.invoices.insert(key(table.text(QStringLiteral("NOTA_RECID"))));
        noteKeptId(context, table.text(QStringLiteral("NOTA_RECID")));
    };
    steps << invoices;

    ConversionStep lines = step(19, QStringLiteral("notaregels"), QStringLiteral("notaregels"),
                                QStringLiteral("notareg.dbf"), QStringLiteral("SP_NOTAREGEL_ADD"));
    lines.relationPhrase = QStringLiteral(" bij het overnemen van de notaregels. ");
    // A line depends only on its invoice being kept. An unknown member gives a null LID_RECID
    // rather than refusing the line.
    lines.prepare = [](ConversionContext &context, const DbfReader &table, QVariantHash &values) {
        if (!context.invoices.contains(key(table.text(QStringLiteral("NOTA_RECID")))))
            return false;
        // The line points at the member as the invoice does: by the new id.
        const QString member = key(table.text(QStringLiteral("LID_RECID")));
        values.insert(QStringLiteral("LID_RECID"), context.memberMap.contains(member)
                                                       ? QVariant(QString::number(context.memberMap.value(member)))
                                                       : QVariant());
        if (!table.hasField(QStringLiteral("VERNR")))
            values.insert(QStringLiteral("VERNR"), QStringLiteral(""));
        return true;
    };
    steps << lines;

    ConversionStep references = step(20, QStringLiteral("kenmerken"), QStringLiteral("kenmerken"),
                                     QStringLiteral("kenmerk.dbf"), QStringLiteral("SP_KENMERK_ADD"));
    references.prepare = [](ConversionContext &context, const DbfReader &table, QVariantHash &values) {
        // A reference is kept only when its invoice was kept. The number is passed as text, and a
        // value that cannot be read becomes null.
        if (!context.invoices.contains(key(table.text(QStringLiteral("NOTA_RECID")))))
            return false;
        // Sixteen digits are more than a double holds: read as a whole number.
        const std::optional<qint64> reference = table.integer(QStringLiteral("BETKENMERK"));
        values.insert(QStringLiteral("BETKENMERK"), reference ? QVariant(QString::number(*reference)) : QVariant());
        return true;
    };
    steps << references;

    ConversionStep depreciations = step(21, QStringLiteral("afschrijvingen"), QStringLiteral("afschrijvingen"),
                                        QStringLiteral("afschr.dbf"), QStringLiteral("SP_AFSCHRIJVINGEN_ADD"));
    depreciations.relationPhrase = QStringLiteral(" bij het overnemen van de afschrijvingen. ");
    depreciations.prepare = [](ConversionContext &context, const DbfReader &table, QVariantHash &) {
        // A depreciation needs both of its accounts to be known or empty.
        return accountsKnown(context, table, {QStringLiteral("AFS_REKNR"), QStringLiteral("TEG_REKNR")});
    };
    steps << depreciations;

    ConversionStep journal = step(22, QStringLiteral("grootboekmutaties"), QStringLiteral("grootboekmutaties"),
                                  QStringLiteral("debitmut.dbf"), QStringLiteral("SP_DEBITMUT_ADD"));
    journal.relationPhrase = QStringLiteral(" bij het overnemen van de grootboekmutaties. ");
    // GRBKNR must name a known account, so an empty one refuses the row. TGRBKNR may be empty.
    journal.prepare = [](ConversionContext &context, const DbfReader &table, QVariantHash &) {
        return context.accounts.contains(key(table.text(QStringLiteral("GRBKNR")))) &&
               knownWhenFilled(context.accounts, table, QStringLiteral("TGRBKNR"));
    };
    steps << journal;
    return steps;
}

} // namespace

// Joins the code, definition and ledger steps, then adds the purchase and invoice steps. Only
// those steps, 16 to 22, get financial set to true.
QList<ConversionStep> ConversionSteps()
{
    QList<ConversionStep> steps = codeSteps() + definitionSteps() + ledgerSteps();
    QList<ConversionStep> financial = purchaseSteps() + invoiceSteps();
    for (ConversionStep &s : financial)
        s.financial = true;
    return steps + financial;
}

// The old field is found in this order: a fieldOf pair, then the exact name, then the name without
// a "P_" prefix, then the name without a leading "V". P_EXPRESSIE finds EXPRESSIE, and VRECORDID
// finds RECORDID. A negative result means no field was found.
int OldFieldFor(const ConversionStep &step, const DbfReader &table, const QString &parameter)
{
    const QString name = parameter.toUpper();
    if (step.fieldOf.contains(name))
        return table.fieldIndex(step.fieldOf.value(name));
    int field = table.fieldIndex(name);
    if (field < 0 && name.startsWith(QLatin1String("P_")))
        field = table.fieldIndex(name.mid(2));
    if (field < 0 && name.startsWith(QLatin1Char('V')))
        field = table.fieldIndex(name.mid(1));
    return field;
}

// The parameter's Firebird type chooses the conversion first, and the dBase field type then
// refines it. A missing field (negative index) gives a null QVariant.
QVariant OldValue(const DbfReader &table, int field, const ProcedureParameter &parameter, bool asStored)
{
    if (field < 0)
        return {};
    const char type = table.fields().at(field).type;
    switch (parameter.fieldType) {
    case Date:
        return dateOrNull(table.date(field));
    case SmallInt:
    case Integer:
    case BigInt:
        if (parameter.scale == 0) {
            // Logicals bound to integer parameters become -1 or 0.
            if (type == 'L')
                return table.logical(field) ? -1 : 0;
            // A character field is parsed as a whole number. Text that is not a number becomes
            // null.
            if (type == 'C') {
                bool ok = false;
                const qint64 number = table.text(field).trimmed().toLongLong(&ok);
                return ok ? QVariant(number) : QVariant();
            }
            const std::optional<qint64> number = table.integer(field);
            return number ? QVariant(*number) : QVariant();
        }
        // An integer column with a non-zero scale, such as scale -2, is passed as decimal text in
        // the same way as a float.
        [[fallthrough]];
    case Float:
    case Double: {
        const QString number = type == 'C' ? table.text(field).trimmed() : table.decimalText(field);
        return number.isEmpty() ? QVariant() : QVariant(number);
    }
    // A blob takes the memo of a memo field. Any other field type gives its trimmed text.
    case Blob:
        return type == 'M' ? table.memo(field) : table.text(field).trimmed();
    // Parameters of other types get text. Logicals become "-1" or "0", dates become dd-MM-yyyy
    // with an invalid date as an empty text, and numbers become decimal text.
    default:
        switch (type) {
        case 'L':
            return table.logical(field) ? QStringLiteral("-1") : QStringLiteral("0");
        case 'D':
            return table.date(field).isValid() ? table.date(field).toString(QStringLiteral("dd-MM-yyyy")) : QString();
        case 'N':
        case 'F':
        case 'I':
            return table.decimalText(field);
        case 'M':
            return table.memo(field);
        default:
            return asStored ? withoutPadding(table.text(field)) : table.text(field).trimmed();
        }
    }
}

// Builds a member row from one old record. Every text column starts as an empty string, so columns
// the old file lacks are not null. Flags become -1 or 0, HISTORIE, BONDSLID and BONDSSTATUS always
// start at 0, and the sixteen EXTRA fields are filled from EKSTRA1 to EKSTRA10, with 11 to 16 left
// empty.
MemberRow OldMember(const DbfReader &table)
{
    auto text = [&](const char *field) { return table.text(QLatin1String(field)).trimmed(); };
    MemberRow row;
    for (int i = 0; i < MemberColumnCount; ++i) {
        const MemberColumnKind kind = MemberColumns()[size_t(i)].kind;
        if (kind == MemberColumnKind::Text)
            row.columns[size_t(i)] = QStringLiteral("");
    }
    row[Lid::LIDNR] = NormaliseMemberNumber(text("LIDNR"), true);
    row[Lid::NAAM] = text("NAAM");
    row[Lid::VOORLETTERS] = text("VLETTERS");
    row[Lid::TUSSENVOEGSEL] = text("TUSSENVOEG");
    row[Lid::STRAAT] = text("STRAAT");
    const HouseNumberParts parts = SplitHouseNumber(text("NUMMER"));
    // Without a number, both HUISNUMMER and TOEVOEGING are null and the old text is dropped from
    // the row.
    row[Lid::HUISNUMMER] = parts.number ? QVariant(*parts.number) : QVariant();
    row[Lid::TOEVOEGING] = parts.number ? QVariant(parts.addition) : QVariant();
    for (const auto &[column, field] : {std::pair{Lid::POSTCODE, "POSTCODE"},
                                        {Lid::PLAATS, "PLAATS"},
                                        {Lid::TELEFOON, "TELEFOON"},
                                        {Lid::GESLACHT, "GESLACHT"},
                                        {Lid::BGNUMMER, "BGNUMMER"},
                                        {Lid::TITEL, "TITEL"},
                                        {Lid::EMAIL, "EMAIL"},
                                        {Lid::EXTRANAAM, "EXTRANAAM"},
                                        {Lid::BETAALWIJZE, "BETAALWYZE"},
                                        {Lid::CATEGORIE, "STERKTE"}})
        row[column] = text(field);
    // These two codes keep their leading blanks and only lose trailing padding.
    row[Lid::BETAALPER] = withoutPadding(table.text(QStringLiteral("BETAALPER")));
    row[Lid::BEDRAGCODE] = withoutPadding(table.text(QStringLiteral("LID")));
    row[Lid::GEBOREN] = dateOrNull(table.date(QStringLiteral("GEBOREN")));
    row[Lid::LID_SINDS] = dateOrNull(table.date(QStringLiteral("LID_SINDS")));
    row[Lid::OPZEGDATUM] = dateOrNull(table.date(QStringLiteral("OPZEG_DAT")));
    const QString contribution = table.decimalText(QStringLiteral("CONTRIB"));
    // An empty contribution becomes "0" rather than null.
    row[Lid::CONTRIBUTIE] = contribution.isEmpty() ? QVariant(QStringLiteral("0")) : QVariant(contribution);
    row[Lid::HOOFDBEW] = table.logical(QStringLiteral("HOOFDBEW")) ? -1 : 0;
    row[Lid::MEDEBEW] = table.logical(QStringLiteral("MEDEBEW")) ? -1 : 0;
    row[Lid::GEMERKT] = table.logical(QStringLiteral("GEMERKT")) ? -1 : 0;
    row[Lid::HISTORIE] = 0;
    row[Lid::BONDSLID] = 0;
    row[Lid::BONDSSTATUS] = 0;
    bool memoRead = false;
    const QString memo = table.memo(QStringLiteral("MEMO"), &memoRead);
    // The memo is null only when it could not be read. An empty memo that was read stays an empty
    // text.
    row[Lid::MEMO] = memoRead ? QVariant(memo) : QVariant();

    for (int i = 1; i <= 6; ++i)
        row.extra.insert(QStringLiteral("EXTRA%1").arg(i), table.text(QStringLiteral("EKSTRA%1").arg(i)).trimmed());
    // EKSTRA7 is rounded half to even: 2.5 gives 2, and 3.5 gives 4.
    const std::optional<qint64> seven = RoundHalfToEven(table.decimalText(QStringLiteral("EKSTRA7")));
    row.extra.insert(QStringLiteral("EXTRA7"), seven ? QVariant(*seven) : QVariant());
    const QString eight = table.decimalText(QStringLiteral("EKSTRA8"));
    row.extra.insert(QStringLiteral("EXTRA8"), eight.isEmpty() ? QVariant() : QVariant(eight));
    row.extra.insert(QStringLiteral("EXTRA9"), dateOrNull(table.date(QStringLiteral("EKSTRA9"))));
    row.extra.insert(QStringLiteral("EXTRA10"), dateOrNull(table.date(QStringLiteral("EKSTRA10"))));
    for (int i = 11; i <= 16; ++i)
        row.extra.insert(QStringLiteral("EXTRA%1").arg(i), QStringLiteral(""));
    return row;
}

// Clears the context's parameters and builds one statement for the step. With insertTable, it
// builds an INSERT whose column types come from the catalogue. Otherwise it builds an EXECUTE
// PROCEDURE over the procedure's input parameters. On success, context.statement is prepared and
// its placeholders follow context.parameters in order.
bool PrepareStepStatement(Connection &connection, const ConversionStep &step, ConversionContext &context,
                          QString *error)
{
    context.parameters.clear();
    context.hasOutputs = false;
    QString sql;
    if (!step.insertTable.isEmpty()) {
        // The columns are typed as the catalogue declares them.
        QSqlQuery types = connection.query();
        types.prepare(
            QStringLiteral("SELECT F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0) FROM RDB$RELATION_FIELDS RF "
                           "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "WHERE RF.RDB$RELATION_NAME = ? AND TRIM(RF.RDB$FIELD_NAME) = ?"));
        QStringList quoted;
        for (const QString &column : step.columns) {
            types.addBindValue(step.insertTable);
            types.addBindValue(column);
            // The same query is reused for each column. A column missing from the catalogue stops
            // the whole step with an error.
            if (!types.exec() || !types.next()) {
                *error = QStringLiteral("De kolom %1 ontbreekt in tabel %2.").arg(column, step.insertTable);
                return false;
            }
            context.parameters << ProcedureParameter{column, false, types.value(0).toInt(), types.value(1).toInt()};
            quoted << QuotedIdentifier(column);
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(QuotedIdentifier(step.insertTable), quoted.join(QStringLiteral(", ")),
                       QStringList(quoted.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    } else {
        // Output parameters are not bound. hasOutputs only records that the procedure returns
        // values.
        const QList<ProcedureParameter> all = ProcedureParameters(connection, step.procedure);
        bool hasOutputs = false;
        for (const ProcedureParameter &p : all) {
            if (p.isOutput)
                hasOutputs = true;
            else
                context.parameters << p;
        }
        // A procedure with no parameters at all is taken as missing, because the list alone cannot
        // tell the two apart.
        if (all.isEmpty()) {
            *error = QStringLiteral("De procedure %1 bestaat niet in deze database.").arg(step.procedure);
            return false;
        }
        context.hasOutputs = hasOutputs;
        sql = QStringLiteral("EXECUTE PROCEDURE %1(%2)")
                  .arg(step.procedure,
                       QStringList(context.parameters.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }
    // Any statement left from an earlier step is replaced here.
    context.statement.emplace(connection.query());
    if (!context.statement->prepare(sql)) {
        *error = DatabaseErrorText(context.statement->lastError());
        // On failure the statement is dropped, so no half-prepared statement stays in the context.
        context.statement.reset();
        return false;
    }
    return true;
}

// Reads groeprel.dbf as IBM850 text. It stores the group of each member key, and also the raw
// record keyed by "member|group".
bool ReadGroupRelations(ConversionContext &context, QString *error)
{
    context.groupRelations.clear();
    context.groupRelationRaw.clear();
    const QString path = DbfReader::FindFile(context.options.folder, QStringLiteral("groeprel.dbf"));
    if (path.isEmpty()) {
        *error = QStringLiteral("Het bestand groeprel.dbf ontbreekt in %1.").arg(context.options.folder);
        return false;
    }
    DbfReader table("IBM850");
    if (!table.open(path, error))
        return false;
    for (int i = 0; i < table.recordCount(); ++i) {
        table.readRecord(i);
        // Records marked as deleted in the old file are skipped.
        if (table.isDeleted())
            continue;
        const QString member = key(table.text(QStringLiteral("RECORDID")));
        const QString group = table.text(QStringLiteral("GROEPSCODE")).trimmed();
        context.groupRelations.insert(member, group);
        context.groupRelationRaw.insert(member + QLatin1Char('|') + group, table.rawText());
    }
    return true;
}

// The backup goes to the configured folder, or else to the database's own folder. The folder is
// created when needed. A backup file that is empty counts as failed, so the conversion does not
// start on an unchecked copy.
bool MakeVerifiedBackup(const ConversionOptions &options, QString *backupFile, QString *error)
{
    QString folder = options.backupFolder;
    if (folder.isEmpty())
        folder = QFileInfo(options.databaseFile).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("De backupmap %1 kan niet gemaakt worden.").arg(folder);
        return false;
    }
    const NextBackup next = NextBackupFileName(folder);
    if (next.path.isEmpty()) {
        *error = next.error;
        return false;
    }
    QString path = next.path;
    QString reason;
    if (!BackupDatabase(options.databaseFile, path, nullptr, &reason) || QFileInfo(path).size() == 0) {
        *error = QStringLiteral("De backup van de database is mislukt; er is niets geconverteerd.\n") + reason;
        return false;
    }
    *backupFile = path;
    return true;
}

// Reads the generator with increment 0, then adds the gap so its value reaches highestKeptId. For
// example, current 100 and highest 150 gives GEN_ID(GEN_RECORD_ID, 50), which is 150. Query
// failures are ignored.
void AdvanceRecordIdGenerator(Connection &connection, const ConversionContext &context)
{
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT GEN_ID(GEN_RECORD_ID, 0) FROM RDB$DATABASE")) || !query.next())
        return;
    const qint64 current = query.value(0).toLongLong();
    // The first result set is closed before the same query runs again.
    query.finish();
    // The value is drawn when the row is fetched.
    if (context.highestKeptId > current &&
        query.exec(
            QStringLiteral("SELECT GEN_ID(GEN_RECORD_ID, %1) FROM RDB$DATABASE").arg(context.highestKeptId - current)))
        query.next();
    query.finish();
}

RecordSavepoint::RecordSavepoint(Connection &connection, const QString &name, bool create)
    : query(connection.query())
    , name(name)
{
    // With create false, no savepoint is made and the object counts as active anyway.
    active = !create || query.exec(QStringLiteral("SAVEPOINT ") + name);
}

bool RecordSavepoint::keep()
{
    // ONLY releases just this savepoint and keeps any savepoints made before it.
    return query.exec(QStringLiteral("RELEASE SAVEPOINT %1 ONLY").arg(name));
}

bool RecordSavepoint::undo()
{
    // Undoes the work since the savepoint, and the savepoint itself stays in place.
    return query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
}
