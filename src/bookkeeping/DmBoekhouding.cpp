/*
 * A single data module that holds the bookkeeping datasets and runs invoice postings. The
 * constructor registers it as the instance that dmBoekhouding() returns and gives each dataset its
 * query, key and field layout. Datasets that write back do so through before-post and
 * before-delete hooks that call stored procedures with the row's fields in parameter order. Every
 * invoice change goes through runPosting, which rereads the settings, opens a transaction, lets an
 * InvoicePosting do the work, flushes the journal totals and commits; afterInvoiceChange then
 * refreshes Nota and signals listeners. Failures are kept in lastError and shown as a warning.
 */
#include "DmBoekhouding.h"


#include "data/DatasetHelpers.h"
#include "members/DmLeden.h"
#include "members/MemberQueries.h"
#include "shared/Messages.h"
#include "shared/Money.h"
#include "shared/Procedures.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace {

// Set by the constructor and cleared by the destructor of that same object; null until a module
// exists.
TdmBoekhouding *instance = nullptr;

// Dereferences without a check, so callers need a default connection to exist.
Connection &defaultConnection()
{
    return *Connection::defaultConnection();
}

// Builds procedure arguments in the order of fields. Money values are sent as their text form so
// no double touches them, and other values pass unchanged.
QVariantList valuesOf(const ClientDataset &row, std::initializer_list<const char *> fields)
{
    QVariantList values;
    for (const char *field : fields) {
        QVariant value = row.value(QString::fromLatin1(field));
        if (value.metaType() == QMetaType::fromType<Money>())
            value = value.value<Money>().toString();
        values << value;
    }
    return values;
}

// A dataset row written through a procedure; the error is shown.
bool writeThrough(const QString &procedure, const QVariantList &values)
{
    return ExecuteProcValues(procedure, values);
}

} // namespace

TdmBoekhouding *dmBoekhouding()
{
    return instance;
}

// A server database always passes. For a local file, the free space of its folder must exceed
// 100300 bytes, and a folder whose storage cannot be queried passes as well.
bool EnoughDiskSpace(const Connection &connection)
{
    const ConnectionParams &params = connection.params();
    if (params.isServer())
        return true;
    const QStorageInfo storage(QFileInfo(params.filePath()).absolutePath());
    return !storage.isValid() || storage.bytesAvailable() > 100300;
}

TdmBoekhouding::TdmBoekhouding(QObject *parent)
    : QObject(parent)
    , Nota(QStringLiteral("Nota"))
    , NotaRegels(QStringLiteral("NotaRegels"))
    , Kenmerken(QStringLiteral("Kenmerken"))
    , Grootboek(QStringLiteral("Grootboek"))
    , Mutaties(QStringLiteral("Mutaties"))
    , MutatiesFull(QStringLiteral("MutatiesFull"))
    , BTWCodes(QStringLiteral("BTWCodes"))
    , BTWRekeningnummer(QStringLiteral("BTWRekeningnummer"))
    , Crediteuren(QStringLiteral("Crediteuren"))
    , CredNota(QStringLiteral("CredNota"))
    , CredDetl(QStringLiteral("CredDetl"))
    , CredDetlTemp(QStringLiteral("CredDetlTemp"))
    , Afschrijvingen(QStringLiteral("Afschrijvingen"))
    , Betalingen(QStringLiteral("Betalingen"))
    , DiskNrs(QStringLiteral("DiskNrs"))
    , Clieop(QStringLiteral("Clieop"))
    , TempLedenNota(QStringLiteral("TempLedenNota"))
    , TempLedenNotaNotaRegels(QStringLiteral("TempLedenNotaNotaRegels"))
    , ibcdsFouten(QStringLiteral("ibcdsFouten"))
    , GrootBoek1(QStringLiteral("GrootBoek1"))
    , GrootBoek2(QStringLiteral("GrootBoek2"))
{
    // prepareDatasets runs before the settings are read, and the settings are read only when a
    // default connection is already open.
    setObjectName(QStringLiteral("dmBoekhouding"));
    instance = this;
    prepareDatasets();
    if (Connection::defaultConnection() && Connection::defaultConnection()->isOpen())
        LeesBoekhoudInstellingen();
}

TdmBoekhouding::~TdmBoekhouding()
{
    // Cleared only if it still points here, so destroying an older module does not drop a newer
    // one.
    if (instance == this)
        instance = nullptr;
}

void TdmBoekhouding::prepareDatasets()
{
    // Nota rows are written through SP_NOTA_ADD for a new row and SP_NOTA_UPD otherwise, both with
    // the same field list.
    Nota.setQuery(QStringLiteral("select * from V_NOTA"));
    Nota.setKeyField(QStringLiteral("NOTA_RECID"));
    DescribeFields(Nota, {{"NOTAOMSCHR", "Omschrijving (kort)", 13},
                          {"OMSCHRLANG", "Omschrijving (lang)", 32},
                          {"NOTADATUM", "Notadatum", 10},
                          {"NOTABEDR", "Notabedrag", 12, true},
                          {"UITDRAAI", "Verw", 4},
                          {"BETAALD", "Betaald", 12, true},
                          {"OPENSTAAND", "Openstaand", 12, true},
                          {"BET_DATUM", "Betaaldatum", 10},
                          {"BET_REKNR", "Betaalrekening", 6},
                          {"SUB1", "Basisbedrag", 12, true},
                          {"SUB2", "Inschrijfgeld", 12, true},
                          {"SUB3", "BTWbasis", 12, true},
                          {"SUB4", "BTWinschr", 12, true}});
    Nota.setBeforePost([](ClientDataset &row) {
        // The order of these names is the procedure's parameter order, which both procedures
        // share.
        static const std::initializer_list<const char *> fields = {
            "LID_RECID",  "FILE_ID",    "NOTAOMSCHR", "NOTABEDR",  "BETAALD", "BET_REKNR", "NOTADATUM",
            "BET_DATUM",  "UITDRAAI",   "NOTA_RECID", "SUB1",      "REKNR1",  "BTW_CODE1", "SUB2",
            "REKNR2",     "BTW_CODE2",  "SUB3",       "REKNR3",    "SUB4",    "REKNR4",    "GEBOEKT",
            "REFERENTIE", "OMSCHRLANG", "VERNR",      "NETGEPRINT"};
        const bool isNew = row.state() == DatasetState::Insert;
        return writeThrough(isNew ? QStringLiteral("SP_NOTA_ADD") : QStringLiteral("SP_NOTA_UPD"),
                            valuesOf(row, fields));
    });

    NotaRegels.setQuery(QStringLiteral("select * from V_NOTAREG"));
    NotaRegels.setKeyField(QStringLiteral("NOTAREG_ID"));
    DescribeFields(NotaRegels, {{"REGOMSCHR", "Omschrijving", 40}, {"BEDRAG", "Bedrag", 12, true}});
    FieldInfo reference;
    reference.name = QStringLiteral("Referentie");
    reference.displayLabel = QStringLiteral("Referentie");
    reference.displayWidth = 50;
    reference.size = 50;
    reference.type = FieldType::Text;
    // The reference text is worked out per row from REFVELD and LID_RECID. The V_LEDEN column list
    // is read on first use and then kept in memberColumns.
    NotaRegels.addCalculatedField(reference, [this](const RowReader &row) -> QVariant {
        if (memberColumns.isEmpty())
            memberColumns = TableColumns(defaultConnection(), QStringLiteral("V_LEDEN"));
        return InvoiceLineReference(defaultConnection(), row.value(QStringLiteral("REFVELD")).toString(),
                                    row.value(QStringLiteral("LID_RECID")).toString(), memberColumns);
    });
    // Only new lines are written; posting an edited line returns false.
    NotaRegels.setBeforePost([](ClientDataset &row) {
        if (row.state() != DatasetState::Insert)
            return false;
        return writeThrough(QStringLiteral("SP_NOTAREGEL_ADD"),
                            valuesOf(row, {"NOTA_RECID", "BEDRAG", "REGOMSCHR", "REFVELD", "LID_RECID", "VERNR"}));
    });

    Kenmerken.setQuery(QStringLiteral("SELECT * FROM V_KENMERKEN"));
    Kenmerken.setKeyField(QStringLiteral("BETKENMERK"));
    // Only inserts are written here; other states return false.
    Kenmerken.setBeforePost([](ClientDataset &row) {
        return row.state() == DatasetState::Insert &&
               writeThrough(QStringLiteral("SP_KENMERK_ADD"), valuesOf(row, {"NOTA_RECID", "BETKENMERK"}));
    });
    // Deletes go by NOTA_RECID alone, not by the BETKENMERK key.
    Kenmerken.setBeforeDelete([](ClientDataset &row) {
        return writeThrough(QStringLiteral("SP_KENMERK_DEL2"), valuesOf(row, {"NOTA_RECID"}));
    });

    Grootboek.setQuery(QStringLiteral("select * from V_DEBIBOEK"));
    Grootboek.setKeyField(QStringLiteral("REKNR"));
    // Sorted on IREKNR, while REKNR remains the key.
    Grootboek.setIndexFieldNames(QStringLiteral("IREKNR"));
    DescribeFields(Grootboek, {{"REKNR", "Rekeningnr", 8},
                               {"IREKNR", "Rekeningnr", 8},
                               {"OMSCHR", "Omschrijving", 40},
                               {"B_V", "B/V", 3},
                               {"SOORT", "Soort", 5},
                               {"DEBET", "Debet", 14, true},
                               {"KREDIT", "Credit", 14, true},
                               {"SALDO", "Saldo", 14, true},
                               {"GROEPSCD", "Groep", 5},
                               {"BTW_CODE", "BTW-code", 8}});

    // Both line datasets get the same key, the same columns and the same two calculated amount
    // columns.
    for (ClientDataset *lines : {&Mutaties, &MutatiesFull}) {
        lines->setKeyField(QStringLiteral("MUT_ID"));
        DescribeFields(*lines, {{"MUTDATUM", "Datum", 10},
                                {"GRBKNR", "Rekening", 8},
                                {"TGRBKNR", "Tegenrekening", 8},
                                {"MUTOMSCHR", "Omschrijving", 30},
                                {"BKSTKNR", "Boekstuk", 10},
                                {"NOTAOMSCHR", "Nota", 13},
                                {"DEB_KRED", "D/K", 3},
                                {"BTW_CODE", "BTW", 4},
                                {"BEDRAG", "Bedrag", 14, true}});
        for (const char *side : {"DEBET", "CREDIT"}) {
            FieldInfo info;
            info.name = QString::fromLatin1(side);
            info.displayLabel = side[0] == 'D' ? QStringLiteral("Debet") : QStringLiteral("Credit");
            info.displayWidth = 14;
            info.amount = true;
            info.type = FieldType::Decimal;
            info.scale = 2;
            const QString letter = side[0] == 'D' ? QStringLiteral("D") : QStringLiteral("K");
            // DEBET shows BEDRAG only for a 'D' line and CREDIT only for a 'K' line, and the other
            // column stays null. For example, a 'K' line of 25,00 shows 25,00 under Credit and
            // nothing under Debet.
            lines->addCalculatedField(info, [letter](const RowReader &row) {
                return row.value(QStringLiteral("DEB_KRED")).toString() == letter ? row.value(QStringLiteral("BEDRAG"))
                                                                                  : QVariant();
            });
        }
    }
    // The account parameter starts empty until OpenMutaties sets it.
    Mutaties.setQuery(QStringLiteral("select * from V_DEBITMUT where GRBKNR = ?"), {QString()});
    MutatiesFull.setQuery(QStringLiteral("SELECT * FROM V_DEBITMUT"));

    BTWCodes.setQuery(QStringLiteral("select * from  V_BTWCODES"));
    BTWCodes.setKeyField(QStringLiteral("CODE"));
    BTWCodes.setIndexFieldNames(QStringLiteral("CODE"));
    DescribeFields(BTWCodes, {{"CODE", "Code", 5},
                              {"OMSCHR", "Omschrijving", 15},
                              {"INCL_EXCL", "Incl/Excl", 9},
                              {"PERC", "Percentage", 10, true},
                              {"OMZ_REKNR", "Rekeningnr", 10}});
    // The parameter starts as an empty value.
    BTWRekeningnummer.setQuery(QStringLiteral("SELECT * FROM SP_BTW_REKENINGNUMMER(?)"), {QString()});

    Crediteuren.setQuery(QStringLiteral("select * from V_CREDITR"));
    Crediteuren.setKeyField(QStringLiteral("RECORDID"));
    Crediteuren.setIndexFieldNames(QStringLiteral("NAAM"));
    Crediteuren.setBeforePost([](ClientDataset &row) {
        // An empty string is appended after the five fields; the update call also puts RECORDID in
        // front.
        const QVariantList values = valuesOf(row, {"NAAM", "PLAATS", "BGNUMMER", "TELEFOON", "FAX"}) << QString();
        if (row.state() == DatasetState::Insert)
            return writeThrough(QStringLiteral("SP_CREDITR_ADD"), values);
        return writeThrough(QStringLiteral("SP_CREDITR_UPD"),
                            QVariantList{row.value(QStringLiteral("RECORDID"))} + values);
    });
    Crediteuren.setBeforeDelete([](ClientDataset &row) {
        return writeThrough(QStringLiteral("SP_CREDITR_DEL"), {row.value(QStringLiteral("RECORDID"))});
    });

    CredNota.setQuery(QStringLiteral("select * from CREDNOTA"));
    CredNota.setKeyField(QStringLiteral("FACTUURID"));
    CredDetl.setQuery(QStringLiteral("select * from V_CREDDETL"));
    CredDetl.setKeyField(QStringLiteral("CREDDETL_ID"));
    CredDetlTemp.setQuery(QStringLiteral("SELECT * FROM CREDDETL WHERE FACTUURID = ?"), {QString()});
    CredDetlTemp.setKeyField(QStringLiteral("CREDDETL_ID"));
    Afschrijvingen.setQuery(QStringLiteral("SELECT * FROM V_AFSCHR"));
    Afschrijvingen.setKeyField(QStringLiteral("AFSCHR_ID"));
    Betalingen.setQuery(QStringLiteral("select *  from BETALING"));
    Betalingen.setKeyField(QStringLiteral("BETALING_ID"));
    DiskNrs.setQuery(QStringLiteral("select * from  V_DISKNRS"));
    DiskNrs.setBeforePost([](ClientDataset &row) {
        return row.state() == DatasetState::Insert &&
               writeThrough(QStringLiteral("SP_DISKNRS_ADD"), valuesOf(row, {"DATUM", "TIJD", "NR"}));
    });
    Clieop.setQuery(QStringLiteral("select * from V_CLIEOP"));
    // These three share a placeholder query.
    for (ClientDataset *memory : {&TempLedenNota, &TempLedenNotaNotaRegels, &ibcdsFouten})
        memory->setQuery(QStringLiteral("select * from V_DUMMY"));
    // Two lookup copies of the ledger, in IREKNR order and keyed on REKNR.
    for (ClientDataset *lookup : {&GrootBoek1, &GrootBoek2}) {
        lookup->setQuery(QStringLiteral("SELECT * FROM DEBIBOEK ORDER BY IREKNR"));
        lookup->setKeyField(QStringLiteral("REKNR"));
    }
}

bool TdmBoekhouding::LeesBoekhoudInstellingen()
{
    // The settings are replaced even when incomplete; only the return value says whether they are
    // complete.
    settings = ReadBookkeepingSettings();
    return settings.complete();
}

bool TdmBoekhouding::OpenMutaties(const QString &account)
{
    // The dataset is closed first so the query reopens with the new, trimmed account.
    Mutaties.close();
    Mutaties.setQuery(Mutaties.queryText(), {account.trimmed()});
    return Mutaties.open();
}

bool TdmBoekhouding::FilterNotaOnMember(const QString &memberRecordId)
{
    // An empty id switches filtering off. The check comes before trimming, so an id of only spaces
    // filters on LID_RECID = ''.
    if (memberRecordId.isEmpty())
        return Nota.setFiltered(false);
    QString quoted = memberRecordId.trimmed();
    // Single quotes are doubled for the filter literal, so O'B becomes 'O''B'.
    quoted.replace(u'\'', QStringLiteral("''"));
    return Nota.setFilter(QStringLiteral("LID_RECID = '%1'").arg(quoted)) && Nota.setFiltered(true);
}

Money TdmBoekhouding::OpenTotalOfMember(const QString &memberRecordId)
{
    QVariantMap outputs;
    const ProcedureResult result =
        CallProcedure(defaultConnection(), QStringLiteral("SP_NOTATOTAAL_PERLID"), {memberRecordId.trimmed()});
    // A failed call gives 0, the same result as a member with nothing open.
    if (!result.ok)
        return Money();
    return DbAmount(result.outputs.value(QStringLiteral("VDEBET")));
}

// Returns false so that callers can write return report(...) directly.
bool TdmBoekhouding::report(const QString &text)
{
    lastError = text;
    Prompter::current().warning(text);
    return false;
}

bool TdmBoekhouding::runPosting(const std::function<bool(InvoicePosting &)> &work)
{
    // The settings are reread first so the posting sees the current switches.
    lastError.clear();
    LeesBoekhoudInstellingen();
    Connection &connection = defaultConnection();
    Transaction transaction(connection);
    // Without an active transaction nothing is attempted.
    if (!transaction.isActive())
        return report(QStringLiteral("De database kon geen transactie beginnen."));
    InvoicePosting posting(connection, settings);
    // Cleared on each run; the work may set it when it fails before the posting itself does.
    pendingError.clear();
    if (!work(posting)) {
        transaction.rollback();
        // The message prefers pendingError, then the posting's own error, then a general text.
        const QString text = !pendingError.isEmpty()          ? pendingError
                             : !posting.errorText().isEmpty() ? posting.errorText()
                                                              : QStringLiteral("De nota kon niet worden verwerkt.");
        return report(text);
    }
    // Journal totals are flushed before the commit, inside the same transaction; if either step
    // fails, the journal's error is reported when it has one.
    if (!posting.journal().flushTotals() || !transaction.commit())
        return report(posting.journal().errorText().isEmpty()
                          ? QStringLiteral("De wijzigingen konden niet worden vastgelegd.")
                          : posting.journal().errorText());
    return true;
}

void TdmBoekhouding::afterInvoiceChange(const QString &locateId, bool refreshMembers)
{
    // The refresh and relocate happen only while Nota is open; the signal and the member refresh
    // happen either way.
    if (Nota.isOpen()) {
        Nota.refresh();
        if (!locateId.isEmpty())
            Nota.locate(QStringLiteral("NOTA_RECID"), {locateId});
    }
    emit invoicesChanged();
    // Skipped when no members module exists.
    if (refreshMembers && dmLeden())
        dmLeden()->RefreshMutatieLeden();
}

bool TdmBoekhouding::onCurrentInvoice(const Operation &operation, bool deletes, bool refreshMembers)
{
    // A current Nota row is required; without one, nothing runs.
    if (!Nota.isOpen() || Nota.isEmpty())
        return report(StoredMessageText(QStringLiteral("NOTFOUND"), QStringLiteral("nota")));
    // The id is taken before the posting, and the invoice is read again inside the transaction, so
    // the operation works on the stored state rather than the dataset row.
    const QString id = Nota.value(QStringLiteral("NOTA_RECID")).toString().trimmed();
    const bool ok = runPosting([&](InvoicePosting &posting) {
        QString error;
        std::optional<Invoice> invoice = ReadInvoice(defaultConnection(), id, &error);
        if (!invoice) {
            pendingError = error;
            return false;
        }
        return operation(posting, *invoice);
    });
    // After a successful delete there is nothing to locate; otherwise the same invoice is located
    // again, even on failure.
    afterInvoiceChange(deletes && ok ? QString() : id, refreshMembers);
    return ok;
}

bool TdmBoekhouding::MaakNota(const NewInvoice &invoice, bool checkDiskSpace, bool refreshMembers)
{
    // The disk check runs only when asked for; its message is stored in lastError and also shown.
    if (checkDiskSpace && !EnoughDiskSpace(defaultConnection())) {
        lastError = StoredMessageText(QStringLiteral("NoSpace"), QStringLiteral("de harddisk"));
        ShowStoredMessage(QStringLiteral("NoSpace"), QStringLiteral("de harddisk"));
        return false;
    }
    QString made;
    const bool ok = runPosting([&](InvoicePosting &posting) {
        const std::optional<Invoice> created = posting.MaakNota(invoice);
        // made holds the new id even if the later flush or commit fails, but lastInvoiceId takes
        // it only on success.
        if (created)
            made = created->notaRecId;
        return created.has_value();
    });
    if (ok)
        lastInvoiceId = made;
    afterInvoiceChange(made, refreshMembers);
    return ok;
}

bool TdmBoekhouding::BoekNota(const QString &memberName, bool post)
{
    // Posting an invoice does not refresh the member data.
    return onCurrentInvoice(
        [&](InvoicePosting &posting, Invoice &invoice) { return posting.BoekNota(invoice, memberName, post); }, false,
        false);
}

bool TdmBoekhouding::BetaalNota(const Receipt &receipt, const QString &memberName, bool refreshMembers)
{
    return onCurrentInvoice(
        [&](InvoicePosting &posting, Invoice &invoice) { return posting.BetaalNota(invoice, receipt, memberName); },
        false, refreshMembers);
}

bool TdmBoekhouding::StorneerBetaling(const QString &memberName)
{
    // Reversing a payment always refreshes the member data.
    return onCurrentInvoice(
        [&](InvoicePosting &posting, Invoice &invoice) { return posting.StorneerBetaling(invoice, memberName); }, false,
        true);
}

bool TdmBoekhouding::MagNotaVerwijderen(bool showMessage)
{
    // The settings are reread because the answer depends on whether bookkeeping is on.
    LeesBoekhoudInstellingen();
    if (!Nota.isOpen() || Nota.isEmpty())
        return false;
    QString error;
    const std::optional<Invoice> invoice =
        ReadInvoice(defaultConnection(), Nota.value(QStringLiteral("NOTA_RECID")).toString(), &error);
    // With no current row or an unreadable invoice, the result is false without a message.
    if (!invoice)
        return false;
    // The free function of the same name makes the decision.
    const bool may = ::MagNotaVerwijderen(*invoice, settings.bookkeepingOn);
    if (!may && showMessage)
        ShowStoredMessage(QStringLiteral("NoNotaDel"));
    return may;
}

bool TdmBoekhouding::VerwijderNota(const QString &memberName, bool refreshMembers)
{
    // Passes true for deletes, so a deleted invoice is not looked for afterwards.
    return onCurrentInvoice(
        [&](InvoicePosting &posting, Invoice &invoice) { return posting.VerwijderNota(invoice, memberName); }, true,
        refreshMembers);
}
