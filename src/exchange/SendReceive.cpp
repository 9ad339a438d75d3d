/*
 * Carries out one exchange with the federation broker in three phases. Send turns each pending
 * TEVERZENDEN row into a signed message, posts it, and records the outcome together with the
 * member's federation status; it can also request the member list. Receive polls the mailbox and
 * stores every reply unchanged in KOLIBRI_POSTBUS before parsing it into ONTVANGEN, or marking it
 * as a duplicate, unreadable, or a member list. Process applies unprocessed ONTVANGEN rows to
 * members or rejects them, and reads stored member lists into an empty member table. Run holds the
 * state the phases share and gathers the report and counters into one ExchangeRunResult. The
 * observer gets labels, progress and errors, and cancellation ends the current phase.
 */
#include "SendReceive.h"

#include "ExchangeLog.h"

#include "federation/DmKolibri.h"
#include "members/CardRules.h"
#include "members/DmLeden.h"
#include "members/MemberQueries.h"
#include "shared/CollectingPrompter.h"
#include "shared/IniSettings.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString tab = QStringLiteral("\t");

// These values are the phase argument passed to the observer's label and progress calls.
enum Phase { Send = 0, Receive = 1, Process = 2 };

// Staged mailbox messages (KOLIBRI_POSTBUS.VERWERKING).
enum Staged {
    // States in order: 0 stored and not yet read, 1 read into ONTVANGEN, 2 duplicate, 3
    // unreadable, 4 member list waiting, 5 member list read. The receive phase picks up states 0
    // and 4 again.
    StagedNew = 0,
    StagedRead = 1,
    StagedDuplicate = 2,
    StagedUnreadable = 3,
    StagedList = 4,
    StagedListRead = 5
};

// Only leading white space is removed before the cut, so "  Main street" with width 4 gives
// "Main".
QString cut(const QVariant &value, int width, bool leftTrim = true)
{
    QString text = value.toString();
    if (leftTrim)
        while (!text.isEmpty() && text.front().isSpace())
            text.remove(0, 1);
    return text.left(width);
}

// A moment as the federation tables hold it: date and time of day in UTC,
// to the second, without a zone.
QDateTime tableStamp(const QDateTime &utc)
{
    // The milliseconds and the zone are dropped. For example, 12:34:56.789 UTC becomes 12:34:56 as
    // a plain date and time without a zone.
    const QDateTime moment = utc.toUTC();
    return QDateTime(moment.date(), QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
}

// "yyyy-mm-ddThh:nn:ssZ" as received: characters 1-10 and 12-19.
QVariant stampValue(const QString &text)
{
    // Characters 0 to 9 are the date and 11 to 18 the time, which skips the 'T'. When either part
    // fails to parse, the text "date time" is returned, so the value is still stored and can still
    // be compared.
    const QDate date = QDate::fromString(text.mid(0, 10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (date.isValid() && time.isValid())
        return QDateTime(date, time);
    return text.mid(0, 10) + u' ' + text.mid(11, 8);
}

QString logStamp()
{
    // This is the line that PruneExchangeLogs looks for: its dd-MM-yyyy date starts right after
    // the 11-character prefix.
    return QStringLiteral("TimeStamp: ") +
           QDateTime::currentDateTimeUtc().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss.zzz")) + QStringLiteral(" UTC");
}

QString trimmedLower(const QVariant &value)
{
    return value.toString().trimmed().toLower();
}

// The text of a reply: its declaration says UTF-8, or it is ISO-8859-1.
QString replyText(const QByteArray &body)
{
    // Only the first 100 bytes are checked, lower-cased, for a UTF-8 declaration. Any other
    // declaration, or none, is read as Latin-1.
    const QByteArray head = body.left(100).toLower();
    if (head.contains("encoding=\"utf-8\"") || head.contains("encoding='utf-8'"))
        return QString::fromUtf8(body);
    return QString::fromLatin1(body);
}

QString between(const QString &text, const QString &open, const QString &close)
{
    // The search ignores case and uses the first occurrence. If either marker is missing, the
    // result is empty.
    const int start = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    const int from = start + open.size();
    const int end = text.indexOf(close, from, Qt::CaseInsensitive);
    return end < 0 ? QString() : text.mid(from, end - from);
}

// The member field a member-list element goes to.
QString memberFieldFor(const QString &element)
{
    // Giro and bank numbers both map to BGNUMMER. Elements not listed here keep their own name,
    // which datasetField then matches against the dataset's fields without regard to case.
    static const QList<std::pair<QString, QString>> names{
        {QStringLiteral("OrganisatieLidNummer"), QStringLiteral("BONDSNUMMER")},
        {QStringLiteral("AchterNaam_M"), QStringLiteral("NAAM")},
        {QStringLiteral("IngangsDatum"), QStringLiteral("AANMELDDATUM")},
        {QStringLiteral("EindDatum"), QStringLiteral("AFMELDDATUM")},
        {QStringLiteral("TitelsVoorNaam"), QStringLiteral("TITEL")},
        {QStringLiteral("Voorvoegsel_M"), QStringLiteral("TUSSENVOEGSEL")},
        {QStringLiteral("HuisnummerToevoeging"), QStringLiteral("TOEVOEGING")},
        {QStringLiteral("Woonplaats"), QStringLiteral("PLAATS")},
        {QStringLiteral("TelefoonThuis"), QStringLiteral("TELEFOON")},
        {QStringLiteral("TelefoonMobiel"), QStringLiteral("TELMOBIEL")},
        {QStringLiteral("GirorekeningNummer"), QStringLiteral("BGNUMMER")},
        {QStringLiteral("BankrekeningNummer"), QStringLiteral("BGNUMMER")},
        {QStringLiteral("EmailAdres"), QStringLiteral("EMAIL")},
        {QStringLiteral("Geboortedatum"), QStringLiteral("GEBOREN")},
    };
    for (const auto &[from, to] : names)
        if (from.compare(element, Qt::CaseInsensitive) == 0)
            return to;
    return element;
}

QVariant countryFromCode(const QString &code)
{
    // DE and BE become country names, an empty code or NL becomes null, and any other code is kept
    // as trimmed text.
    const QString upper = code.trimmed().toUpper();
    if (upper == QLatin1String("DE"))
        return QStringLiteral("DUITSLAND");
    if (upper == QLatin1String("BE"))
        return QStringLiteral("BELGIË");
    if (upper.isEmpty() || upper == QLatin1String("NL"))
        return QVariant();
    return code.trimmed(); // sent as it stood, taken back the same way
}

QString digitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

QVariant giroNumber(const QString &text)
{
    const QString digits = digitsOnly(text);
    // The digits are padded to 9 and prefixed with 'P', so "12-345" gives "P000012345". Longer
    // digit strings are kept whole, since rightJustified does not truncate here; bank numbers
    // below are padded the same way to 10.
    return digits.isEmpty() ? QVariant() : QVariant(u'P' + digits.rightJustified(9, u'0'));
}

QVariant bankNumber(const QString &text)
{
    const QString digits = digitsOnly(text);
    return digits.isEmpty() ? QVariant() : QVariant(digits.rightJustified(10, u'0'));
}

QVariant dateValue(const QString &text)
{
    // Only the first 10 characters are parsed, so a date-time value also gives its date; anything
    // else becomes null.
    const QDate date = QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? QVariant(date) : QVariant();
}

// The dataset's spelling of a field, found without regard to case.
QString datasetField(const ClientDataset &members, const QString &name)
{
    for (const FieldInfo &field : members.fields())
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return field.name;
    return QString();
}

class Run
{
public:
    // A null observer is replaced by the silent member, so the phases can call observer without
    // checking for null.
    Run(Connection &connection, TdmLeden &members, const ExchangeRunOptions &options, ExchangeObserver *observer)
        : db(connection)
        , data(members)
        , options(options)
        , observer(observer ? observer : &silent)
        , kolibri(connection)
    {}

    ExchangeRunResult run();
    ExchangeRunResult readListFile(const QString &fileName);

private:
    // --- helpers ---
    void add(const QString &line) { result.report << line; }
    void addLines(const QStringList &lines) { result.report << lines; }
    bool cancelled() { return observer->cancelled(); }
    bool exec(QSqlQuery &query, QString *error)
    {
        if (query.exec())
            return true;
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    // The lookup runs in its own transaction, which is committed only when an id was found.
    std::optional<int> functieId(const QString &name, QString *error)
    {
        Transaction transaction(db);
        const auto id = kolibri.GetFunctieID(name, error);
        if (id)
            transaction.commit();
        return id;
    }
    std::optional<MessageSchema> schemaFor(const QString &function, QString *error);
    QString newMailboxRequestId(QString *error);
    MessageHeader headerFor(const MessageSchema &schema, const QString &functionCode, const QString &verzoekId,
                            QString *error);
    BrokerReply post(const QString &functionCode, const BuiltMessage &message);
    // A signer given in the options is used when set; otherwise the certificate-store signer for
    // the sender id is used.
    MessageSigner signer() const { return options.signer ? options.signer : StoreSigner(options.sender.senderId()); }

    // --- phases ---
    bool sendPhase();
    bool sendRow(const RowValues &row, int bondId, int n, int total);
    bool sendSimpleRequest(const QString &functionCode, const QString &functionName, BrokerReply *reply);
    bool receivePhase();
    bool readStaged(qint64 id, const QString &text);
    bool processPhase();
    void processRow(const RowValues &row, int n, int total);
    bool applyToMember(const RowValues &row, qint64 recordId, QString *error);
    bool markReceived(const RowValues &row, const QVariantHash &changes, std::optional<qint64> recordId,
                      const QVariantHash &memberChanges, QString *error);
    void processMemberLists();
    int readMemberList(const QString &text);
    bool openMembers(QString *error);

    Connection &db;
    TdmLeden &data;
    ExchangeRunOptions options;
    ExchangeObserver silent;
    ExchangeObserver *observer;
    TdmKolibri kolibri;
    ExchangeRunResult result;
    // bondId and domein are set in run() before any phase runs, and headerFor and schemaFor read
    // them.
    int bondId = 0;
    QString domein;
    // Filled by receivePhase from the registration schema. readStaged uses it to collect repeated
    // values into one "~"-separated text.
    QSet<QString> multiValued; // upper-case element names
    QStringList receivedColumns;
    // Member lists found in the mailbox, or read from a file with id 0; processPhase reads them
    // after the ONTVANGEN rows.
    QList<std::pair<qint64, QString>> memberLists; // staged id, text
    // Set once openMembers has succeeded, so the member dataset is opened at most once per run.
    bool membersOpen = false;
};

// --- Report -----------------------------------------------------------------

} // namespace

QString ReportTitle(const QDateTime &localNow)
{
    return QStringLiteral("Verzend en Ontvangstrapportage Kolibri, d.d. ") +
           localNow.toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

QStringList ReportSection(const QString &phase)
{
    const QStringList head{
        QStringLiteral("OrgLidNr"),       QStringLiteral("Voorl."),    QStringLiteral("Vv. man"),
        QStringLiteral("Achternaam man"), QStringLiteral("Vv. vr."),   QStringLiteral("Achternaam vrouw"),
        QStringLiteral("Straat"),         QStringLiteral("Hnr."),      QStringLiteral("Toev."),
        QStringLiteral("Postcd."),        QStringLiteral("Woonplaats")};
    const QStringList tail{QStringLiteral("Status"), QStringLiteral("Ing. dtm"), QStringLiteral("Functiecode"),
                           QStringLiteral("VerzoekID")};
    // The section is a blank line, a three-line banner, another blank line, and then the 15
    // tab-separated column names between two dashed lines.
    return {QString(),
            QStringLiteral("*************"),
            QStringLiteral("* ") + phase + QStringLiteral(" *"),
            QStringLiteral("*************"),
            QString(),
            QStringLiteral("----------"),
            head.join(tab) + tab + tail.join(tab),
            QStringLiteral("----------")};
}

// The first line holds 11 fields and the second line starts with a tab and holds 4 more, each cut
// to its width. The error line appears only when the row has all three error columns and at least
// one of them is non-empty.
QStringList ReportRecordLines(const RowValues &row, bool queueRow)
{
    static const std::pair<const char *, int> first[] = {
        {"OrganisatieLidNummer", 12}, {"Voorletters", 8},   {"Voorvoegsel_M", 8}, {"Achternaam_M", 20},
        {"Voorvoegsel_V", 8},         {"Achternaam_V", 20}, {"Straat", 24},       {"Huisnummer", 6},
        {"HuisnummerToevoeging", 6},  {"Postcode", 8},      {"Woonplaats", 24}};
    static const std::pair<const char *, int> second[] = {
        {"Status", 10}, {"IngangsDatum", 12}, {"FunctieCode", 20}, {"VerzoekID", 50}};
    QStringList one;
    for (const auto &[name, width] : first)
        one << cut(row.value(QString::fromLatin1(name)), width);
    QStringList two;
    for (const auto &[name, width] : second)
        two << cut(row.value(QString::fromLatin1(name)), width);
    QStringList lines{one.join(tab), tab + two.join(tab)};
    if (row.has(QStringLiteral("FoutCode")) && row.has(QStringLiteral("FoutVeld")) &&
        row.has(QStringLiteral("FoutDetailInformatie"))) {
        const QString code = row.value(QStringLiteral("FoutCode")).toString();
        const QString field = row.value(QStringLiteral("FoutVeld")).toString();
        const QString detail = row.value(QStringLiteral("FoutDetailInformatie")).toString();
        if (!code.isEmpty() || !field.isEmpty() || !detail.isEmpty())
            lines << QStringLiteral("\tFoutinformatie (Foutcode/foutveld/foutmelding) ") + code.left(10) + u'/' +
                         field.left(16) + u'/' + detail.left(100);
    }
    if (queueRow)
        lines << QString();
    return lines;
}

// The signer is left unset, so each run signs through the certificate store.
ExchangeRunOptions ExchangeRunOptionsFromIni(bool memberList)
{
    ExchangeRunOptions options;
    options.memberList = memberList;
    options.broker = BrokerSettingsFromIni();
    options.sender = SenderIdentityFromIni();
    return options;
}

namespace {

// A function without a stored schema falls back to the AanmeldenLid schema. The recursion ends
// because that second call uses AanmeldenLid itself. A database error is passed back without
// trying the fallback.
std::optional<MessageSchema> Run::schemaFor(const QString &function, QString *error)
{
    const auto id = functieId(function, error);
    if (!id)
        return std::nullopt;
    auto schema = ReadMessageSchema(db, bondId, *id, error);
    if (!schema && error->isEmpty() && function != QLatin1String("AanmeldenLid")) {
        // The federation publishes no schema of its own for the mailbox and
        // the member list: their messages carry the registration schema's.
        return schemaFor(QStringLiteral("AanmeldenLid"), error);
    }
    if (!schema && error->isEmpty())
        *error = MissingRegistrationSchemaText();
    return schema;
}

QString Run::newMailboxRequestId(QString *error)
{
    Transaction transaction(db);
    const auto id = kolibri.GetVerzoekID(error);
    if (!id)
        return QString();
    transaction.commit();
    // For example, sender "ABC/12" and id 7 give "ABC/12_7"; a new id is drawn for every mailbox
    // or member-list request.
    return options.sender.senderId() + u'_' + QString::number(*id);
}

// The error argument is never set. The stamp is taken at the moment the header is built, and the
// addressee is the upper-cased federation name.
MessageHeader Run::headerFor(const MessageSchema &schema, const QString &functionCode, const QString &verzoekId,
                             QString *)
{
    MessageHeader header;
    header.zenderId = options.sender.senderId();
    header.geadresseerdeId = options.sender.bondsNaam.trimmed().toUpper();
    header.domein = domein;
    header.functieCode = functionCode;
    header.schemaNaam = schema.schemaNaam;
    header.schemaVersie = schema.versions.text();
    header.verzoekId = verzoekId;
    header.stamp = QDateTime::currentDateTimeUtc();
    header.guidZender = options.sender.guidZender.trimmed();
    return header;
}

BrokerReply Run::post(const QString &functionCode, const BuiltMessage &message)
{
    // Both logs are written whatever the outcome, and a failed log write is ignored. The send log
    // holds message.lines, so it has no declaration and shows Certificaat and Signature empty.
    const BrokerReply reply = PostToBroker(options.broker, functionCode, message.bytes());
    QStringList log{logStamp(), QStringLiteral("URL: ") + BrokerUrl(options.broker, functionCode),
                    QStringLiteral("Bericht: ")};
    log << message.lines;
    log << QStringLiteral("Result: %1 %2").arg(reply.status).arg(reply.error.isEmpty() ? reply.statusText : reply.error)
        << ExchangeLogSeparator();
    AppendExchangeLog(QStringLiteral("Sendlog.txt"), log);
    AppendExchangeLog(QStringLiteral("httplog.txt"),
                      {logStamp(), QStringLiteral("POST ") + BrokerUrl(options.broker, functionCode),
                       QStringLiteral("Result: %1 %2").arg(reply.status).arg(reply.statusText),
                       ExchangeLogSeparator()});
    if (!reply.error.isEmpty())
        add(QStringLiteral("Fout: ") + reply.error);
    return reply;
}

// --- Send ---------------------------------------------------------------------

bool Run::sendRow(const RowValues &row, int bond, int n, int total)
{
    const QString messageId = row.value(QStringLiteral("MESSAGE_ID")).toString();
    const QString functionCode = row.value(QStringLiteral("FunctieCode")).toString().trimmed();
    QString error;
    // 1. The request's id and stamp, committed before it leaves. A request
    // that went out before without an answer keeps its id, so that the
    // broker can tell it is the same request.
    QString verzoekId = row.value(QStringLiteral("VerzoekID")).toString().trimmed();
    const QDateTime stamp = tableStamp(QDateTime::currentDateTimeUtc());
    {
        Transaction transaction(db);
        // A new id is drawn only when the row has none, as "name/number_n" built from the sender
        // fields as stored, without upper-casing.
        if (verzoekId.isEmpty()) {
            const auto id = kolibri.GetVerzoekID(&error);
            if (!id) {
                add(QStringLiteral("Fout bij verzending (A:%1): %2").arg(messageId, error));
                ++result.errors;
                return false;
            }
            verzoekId = options.sender.bondsNaam + u'/' + options.sender.bondsNummer + u'_' + QString::number(*id);
        }
        QSqlQuery update = db.query();
        // The stored column spellings come from the row, so the UPDATE names the same columns that
        // SELECT * returned.
        update.prepare(
            QStringLiteral("UPDATE \"TEVERZENDEN\" SET \"%1\" = ?, \"%2\" = ? WHERE \"MESSAGE_ID\" = ?")
                .arg(row.column(QStringLiteral("VerzoekID")), row.column(QStringLiteral("DatumTijdStempel"))));
        update.addBindValue(verzoekId);
        update.addBindValue(stamp);
        update.addBindValue(messageId);
        // If this update or its commit fails, nothing is posted and the row stays pending for the
        // next run.
        if (!exec(update, &error) || !transaction.commit()) {
            add(QStringLiteral("Fout bij verzending (A:%1): %2").arg(messageId, error));
            ++result.errors;
            return false;
        }
    }
    // shown is the row with the id just stored. It feeds both the report and the message, so the
    // message carries the same VerzoekID as the table.
    QHash<QString, QVariant> shown;
    for (const QString &column : row.columns())
        shown.insert(column, row.value(column));
    shown.insert(row.column(QStringLiteral("VerzoekID")), verzoekId);
    addLines(ReportRecordLines(RowValues(shown), true));

    // 2. The message.
    QString functionName;
    // Only the three request codes are sent. Any other code is reported and left pending, so it
    // shows up again in every run.
    if (functionCode == QLatin1String("VerzoekAanmeldenLid"))
        functionName = QStringLiteral("AanmeldenLid");
    else if (functionCode == QLatin1String("VerzoekWijzigenLid"))
        functionName = QStringLiteral("WijzigenLid");
    else if (functionCode == QLatin1String("VerzoekAfmeldenLid"))
        functionName = QStringLiteral("AfmeldenLid");
    else {
        add(QStringLiteral("Fout bij verzending (B:%1): onbekende functiecode '%2'; het verzoek is niet verzonden.")
                .arg(messageId, functionCode));
        ++result.errors;
        ++result.sendRejected;
        return false;
    }
    Q_UNUSED(bond)
    const auto schema = schemaFor(functionName, &error);
    if (!schema) {
        add(QStringLiteral("Fout bij verzending (B:%1): %2").arg(messageId, error));
        ++result.errors;
        ++result.sendRejected;
        return false;
    }
    const MessageHeader header = headerFor(*schema, functionCode, verzoekId, &error);
    const RowValues values(shown);
    const BuiltMessage message = BuildKolibriMessage(db, *schema, header, &values, signer());
    if (!message.ok) {
        add(QStringLiteral("Fout bij verzending (B:%1): %2").arg(messageId, message.error));
        ++result.errors;
        ++result.sendRejected;
        return false;
    }
    observer->label(Send, QStringLiteral("Bezig met verzenden (%1 van %2), a.u.b. even geduld ...").arg(n).arg(total));

    // 4. Posted; 5. the outcome, with the member's status, in one transaction.
    const BrokerReply reply = post(functionCode, message);
    // Only status 200 counts as delivered. A status of 0 or any other status is written to
    // VERZSTATUS, and because the send query takes every row not at 200, the row is sent again
    // with its kept VerzoekID.
    const bool delivered = reply.status == 200;
    Transaction transaction(db);
    QStringList sets;
    QVariantList values2;
    // Columns the table lacks are skipped, so a missing header column does not make the update
    // fail.
    const auto set = [&](const QString &name, const QVariant &value) {
        const QString column = row.column(name);
        if (column.isEmpty())
            return;
        sets << QStringLiteral("\"%1\" = ?").arg(column);
        values2 << value;
    };
    set(QStringLiteral("Certificaat"), message.certificate);
    set(QStringLiteral("Signature"), message.signature);
    set(QStringLiteral("ZenderID"), header.zenderId);
    set(QStringLiteral("GeadresseerdeID"), header.geadresseerdeId);
    set(QStringLiteral("Domein"), header.domein);
    set(QStringLiteral("SchemaNaam"), header.schemaNaam);
    set(QStringLiteral("SchemaVersie"), header.schemaVersie);
    set(QStringLiteral("DatumTijdStempel"), tableStamp(header.stamp));
    set(QStringLiteral("GUIDZender"), header.guidZender);
    set(QStringLiteral("VERZSTATUS"), reply.status);
    QSqlQuery update = db.query();
    update.prepare(QStringLiteral("UPDATE \"TEVERZENDEN\" SET %1 WHERE \"MESSAGE_ID\" = ?").arg(sets.join(u',')));
    for (const QVariant &value : std::as_const(values2))
        update.addBindValue(value);
    update.addBindValue(messageId);
    bool ok = exec(update, &error);
    // BONDSSTATUS 2 is set only after delivery and in the same transaction as the queue row, so
    // both change together or neither does.
    if (ok && delivered) {
        QSqlQuery member = db.query();
        member.prepare(QStringLiteral("UPDATE LEDEN SET BONDSSTATUS = 2 WHERE RECORD_ID = ?"));
        member.addBindValue(row.value(QStringLiteral("RECORD_ID")).toString().trimmed().toLongLong());
        ok = exec(member, &error);
    }
    if (!ok || !transaction.commit()) {
        transaction.rollback();
        add(QStringLiteral("Fout bij verzending (B:%1): %2").arg(messageId, error));
        ++result.errors;
        // Not recorded as delivered: it goes again next time.
        ++result.sendRejected;
        return false;
    }
    // sendPhase ignores the return value; every outcome has already been counted in result.
    if (delivered)
        ++result.sent;
    else {
        ++result.sendRejected;
        ++result.errors;
    }
    return delivered;
}

bool Run::sendSimpleRequest(const QString &functionCode, const QString &functionName, BrokerReply *reply)
{
    QString error;
    const auto schema = schemaFor(functionName, &error);
    if (!schema) {
        add(QStringLiteral("Fout bij verzending (C:): ") + error);
        return false;
    }
    const QString verzoekId = newMailboxRequestId(&error);
    if (verzoekId.isEmpty()) {
        add(QStringLiteral("Fout bij verzending (C:): ") + error);
        return false;
    }
    const MessageHeader header = headerFor(*schema, functionCode, verzoekId, &error);
    const BuiltMessage message = BuildKolibriMessage(db, *schema, header, nullptr, signer());
    if (!message.ok) {
        add(QStringLiteral("Fout bij verzending (C:): ") + message.error);
        return false;
    }
    *reply = post(functionCode, message);
    return true;
}

bool Run::sendPhase()
{
    addLines(ReportSection(QStringLiteral("Verzenden")));
    QSqlQuery query = db.query();
    query.setForwardOnly(true);
    QList<RowValues> rows;
    {
        Transaction transaction(db);
        // IS DISTINCT FROM also selects rows whose VERZSTATUS is NULL, which a plain <> 200 would
        // skip.
        if (!query.exec(QStringLiteral("SELECT * FROM \"TEVERZENDEN\" WHERE \"VERZSTATUS\" IS DISTINCT FROM 200 "
                                       "ORDER BY \"MESSAGE_ID\""))) {
            const QString error = DatabaseErrorText(query.lastError());
            add(QStringLiteral("Fout bij verzending (C:): ") + error);
            result.reason = error;
            return false;
        }
        while (query.next()) {
            const QSqlRecord record = query.record();
            QHash<QString, QVariant> values;
            for (int i = 0; i < record.count(); ++i)
                values.insert(record.fieldName(i), record.value(i));
            rows << RowValues(values);
        }
        query.finish();
        transaction.commit();
    }
    // Oldest first; the key is text, so compare it as a number.
    std::stable_sort(rows.begin(), rows.end(), [](const RowValues &a, const RowValues &b) {
        // Text order would put "10" before "9"; as numbers, 9 comes first. Non-numeric ids convert
        // to 0 and sort first, keeping their query order.
        return a.value(QStringLiteral("MESSAGE_ID")).toString().toLongLong() <
               b.value(QStringLiteral("MESSAGE_ID")).toString().toLongLong();
    });
    // With nothing queued and no member list requested, the phase ends early with true.
    if (rows.isEmpty() && !options.memberList) {
        const QString text = QStringLiteral("Geen berichten te verzenden.");
        observer->label(Send, text);
        add(text);
        return true;
    }
    observer->progress(Send, 0);
    observer->label(Send, QStringLiteral("Bezig met verzenden, a.u.b. even geduld ..."));
    int n = 0;
    for (const RowValues &row : std::as_const(rows)) {
        // Cancelling returns false, and run() reports the cancellation; rows sent before that stay
        // recorded.
        if (cancelled())
            return false;
        ++n;
        sendRow(row, bondId, n, int(rows.size()));
        observer->progress(Send, ProgressPercentage(n, int(rows.size())));
    }
    if (options.memberList) {
        if (cancelled())
            return false;
        observer->label(Send, QStringLiteral("Ledenlijst opvragen..."));
        observer->progress(Send, 0);
        BrokerReply reply;
        // The member-list request counts as sent only when the broker answers 200.
        if (sendSimpleRequest(QStringLiteral("VerzoekLedenlijst"), QStringLiteral("OpvragenLedenlijst"), &reply) &&
            reply.status == 200) {
            ++result.sent;
            observer->progress(Send, 100);
        } else {
            ++result.sendRejected;
            ++result.errors;
        }
    }
    const QString summary =
        QStringLiteral("%1 berichten verzonden; %2 berichten rejected ").arg(result.sent).arg(result.sendRejected);
    observer->label(Send, summary);
    add(summary);
    return true;
}

// --- Receive ------------------------------------------------------------------

// Reads a stored message into ONTVANGEN, or marks it as a duplicate or a
// member list; commits.
bool Run::readStaged(qint64 id, const QString &text)
{
    // VerzoekID is cut to 50 characters and the remark to 255, and an empty value is stored as
    // NULL. The returned exec result is ignored by most callers.
    const auto mark = [&](int state, const QString &verzoekId, const QString &remark) {
        QSqlQuery update = db.query();
        update.prepare(QStringLiteral("UPDATE KOLIBRI_POSTBUS SET VERWERKING = ?, VERZOEKID = ?, OPMERKING = ? "
                                      "WHERE BERICHT_ID = ?"));
        update.addBindValue(state);
        update.addBindValue(verzoekId.isEmpty() ? QVariant() : QVariant(verzoekId.left(50)));
        update.addBindValue(remark.isEmpty() ? QVariant() : QVariant(remark.left(255)));
        update.addBindValue(id);
        return update.exec();
    };
    // A member list is recognised by an upper-cased text search before any parsing. It is only
    // staged as state 4 and queued for processPhase.
    if (text.toUpper().contains(QLatin1String("<FUNCTIECODE>ANTWOORDLEDENLIJST</FUNCTIECODE>"))) {
        Transaction transaction(db);
        mark(StagedList, QString(), QString());
        transaction.commit();
        memberLists << std::pair{id, text};
        ++result.received;
        return true;
    }
    QString error;
    QDomDocument document;
    QString parseError;
    int parseLine = 0;
    // setContent is called without namespace processing, so tag names can keep a prefix; the walk
    // below strips it with section.
    const bool parsed = document.setContent(text, &parseError, &parseLine);
    QHash<QString, QVariant> values; // by stored column name
    if (!parsed) {
        error = QStringLiteral("%1 (regel %2)").arg(parseError).arg(parseLine);
    } else if (document.documentElement().hasChildNodes()) {
        // Depth first: each text node fills the column of its element.
        const std::function<void(const QDomNode &, bool)> walk = [&](const QDomNode &node, bool inBond) {
            for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
                if (child.isElement()) {
                    const QString name = child.toElement().tagName().section(u':', -1);
                    walk(child, inBond || name == QLatin1String("BondSpecifiek"));
                } else if (child.isText() || child.isCDATASection()) {
                    const QString element = node.toElement().tagName().section(u':', -1);
                    QString column;
                    for (const QString &candidate : std::as_const(receivedColumns))
                        if (candidate.compare(element, Qt::CaseInsensitive) == 0)
                            column = candidate;
                    if (column.isEmpty())
                        continue;
                    const QString value = child.nodeValue();
                    // The stamp is converted so the duplicate check and later updates compare it
                    // as a timestamp.
                    if (column.compare(QLatin1String("DatumTijdStempel"), Qt::CaseInsensitive) == 0)
                        values.insert(column, stampValue(value));
                    else if (inBond && multiValued.contains(element.toUpper())) {
                        QString current = values.value(column).toString();
                        values.insert(column, (current.isEmpty() ? QStringLiteral("~") : current) + value + u'~');
                    } else
                        values.insert(column, value);
                }
            }
        };
        walk(document.documentElement(), false);
    } else {
        error = QStringLiteral("Het bericht is leeg.");
    }
    const RowValues row(values);
    const QString verzoekId = row.value(QStringLiteral("VerzoekID")).toString();
    const QVariant stampValue = row.value(QStringLiteral("DatumTijdStempel"));
    const QString stamp = stampValue.toString();
    // Both values are required, because an ONTVANGEN row is found by VerzoekID plus
    // DatumTijdStempel here and in markReceived.
    if (error.isEmpty() && (verzoekId.isEmpty() || stamp.trimmed().isEmpty()))
        error = QStringLiteral("Het bericht heeft geen VerzoekID of DatumTijdStempel.");
    Transaction transaction(db);
    if (error.isEmpty()) {
        QSqlQuery existing = db.query();
        existing.prepare(
            QStringLiteral("SELECT COUNT(*) FROM \"ONTVANGEN\" WHERE \"%1\" = ? AND \"%2\" = ?")
                .arg(row.column(QStringLiteral("VerzoekID")), row.column(QStringLiteral("DatumTijdStempel"))));
        existing.addBindValue(verzoekId);
        existing.addBindValue(stampValue);
        if (!exec(existing, &error) || !existing.next()) {
            if (error.isEmpty())
                error = DatabaseErrorText(existing.lastError());
        } else if (existing.value(0).toInt() > 0) {
            // A duplicate is not inserted. Its staged copy is marked with state 2 and a remark,
            // and true is returned so the mailbox keeps being read.
            existing.finish();
            mark(StagedDuplicate, verzoekId, QStringLiteral("Al eerder ontvangen"));
            transaction.commit();
            ++result.duplicates;
            add(QStringLiteral("Bericht %1 van %2 was al eerder ontvangen; het is apart bewaard en niet nogmaals "
                               "verwerkt.")
                    .arg(verzoekId, stamp));
            return true;
        } else {
            existing.finish();
            QStringList columns;
            QStringList marks;
            QSqlQuery insert = db.query();
            for (auto it = values.begin(); it != values.end(); ++it) {
                columns << u'"' + it.key() + u'"';
                marks << QStringLiteral("?");
            }
            // Both statuses start at 0, which is what processPhase selects.
            columns << QStringLiteral("\"ONTVSTATUS\"") << QStringLiteral("\"VERWSTATUS\"");
            marks << QStringLiteral("0") << QStringLiteral("0");
            insert.prepare(
                QStringLiteral("INSERT INTO \"ONTVANGEN\" (%1) VALUES (%2)").arg(columns.join(u','), marks.join(u',')));
            for (auto it = values.begin(); it != values.end(); ++it)
                insert.addBindValue(it.value());
            // The insert and the state-1 mark are committed together, so a message is never in
            // ONTVANGEN while its staged copy is still at state 0.
            if (exec(insert, &error) && mark(StagedRead, verzoekId, QString()) && transaction.commit()) {
                addLines(ReportRecordLines(row, false));
                ++result.received;
                return true;
            }
            if (error.isEmpty())
                error = DatabaseErrorText(db.database().lastError());
        }
    }
    // On any failure, the insert is rolled back and the staged message is marked unreadable in its
    // own transaction, with the error as remark. It is not read again, but its text stays stored
    // under the reported number.
    transaction.rollback();
    {
        Transaction marking(db);
        mark(StagedUnreadable, verzoekId, error);
        marking.commit();
    }
    const QString text2 = QStringLiteral("Fout bij het lezen van het ontvangen Kolibri bericht.");
    add(text2 + u' ' + error + QStringLiteral(" Het bericht is bewaard (nummer %1).").arg(id));
    observer->error(text2);
    ++result.receiveRejected;
    ++result.errors;
    return false;
}

bool Run::receivePhase()
{
    addLines(ReportSection(QStringLiteral("Ontvangen")));
    observer->label(Receive, QStringLiteral("Postbus wordt opgevraagd, a.u.b. even geduld ..."));
    QString error;
    {
        const auto schema = schemaFor(QStringLiteral("AanmeldenLid"), &error);
        QHash<QString, SchemaElementInfo> elements;
        if (!schema || !ReadSchemaElements(db, schema->schemaId, &elements, &error)) {
            const QString text = MissingRegistrationSchemaText();
            add(text);
            observer->error(text);
            result.reason = text;
            ++result.errors;
            return true; // what is stored is processed all the same
        }
        // Same rule as writeValue: maxOccurs above 1, or -1, together with an enumeration.
        for (auto it = elements.begin(); it != elements.end(); ++it)
            if ((it->maxOccurs > 1 || it->maxOccurs == -1) && !it->enumeration.isEmpty())
                multiValued.insert(it.key().toUpper());
    }
    // The ONTVANGEN columns are read once and then used for every message parsed in this run.
    receivedColumns = TableColumns(db, QStringLiteral("ONTVANGEN"));
    if (!TableExists(db, QStringLiteral("KOLIBRI_POSTBUS"))) {
        const QString text = QStringLiteral("De tabel KOLIBRI_POSTBUS ontbreekt in de database; er kan niets worden "
                                            "ontvangen.");
        add(text);
        observer->error(text);
        ++result.errors;
        return true;
    }
    // Messages stored by an earlier run that broke off before reading them.
    {
        QList<std::pair<qint64, QString>> pending;
        Transaction transaction(db);
        QSqlQuery query = db.query();
        query.setForwardOnly(true);
        // State-0 messages are read again now; state-4 member lists are only queued. A failed
        // query yields no rows and no error.
        if (query.exec(QStringLiteral("SELECT BERICHT_ID, BERICHT, VERWERKING FROM KOLIBRI_POSTBUS "
                                      "WHERE VERWERKING IN (0, 4) ORDER BY BERICHT_ID")))
            while (query.next()) {
                if (query.value(2).toInt() == StagedList)
                    memberLists << std::pair{query.value(0).toLongLong(), query.value(1).toString()};
                else
                    pending << std::pair{query.value(0).toLongLong(), query.value(1).toString()};
            }
        query.finish();
        transaction.commit();
        // These are read after the selecting transaction has committed, since readStaged opens its
        // own transactions; its result is ignored here.
        for (const auto &[id, text] : std::as_const(pending))
            readStaged(id, text);
    }
    int fetched = 0;
    while (true) {
        if (cancelled())
            return false;
        // This caps the messages fetched in one run. With a limit of 3, the loop stops at the
        // start of its fourth pass and notes that the rest follows next time.
        if (fetched >= options.mailboxLimit) {
            add(QStringLiteral("Er zijn %1 berichten opgehaald; de rest van de postbus volgt bij de volgende keer.")
                    .arg(fetched));
            break;
        }
        BrokerReply reply;
        // Each poll is a new signed request with a new VerzoekID, and any status other than 200
        // ends the polling.
        if (!sendSimpleRequest(QStringLiteral("OpvragenPostbus"), QStringLiteral("OpvragenPostbus"), &reply) ||
            reply.status != 200) {
            const QString text = QStringLiteral("Fout bij het opvragen van berichten uit de postbus.");
            add(text);
            observer->error(text);
            ++result.errors;
            break;
        }
        // An empty body also ends the polling without an error.
        if (reply.body.trimmed().isEmpty())
            break;
        const QString text = replyText(reply.body);
        AppendExchangeLog(QStringLiteral("ReceiveLog.txt"),
                          {logStamp(), QStringLiteral("Bericht: ") + text, ExchangeLogSeparator()});
        const QString upper = text.toUpper();
        // The exception is recognised by an upper-cased text search. The code and the message are
        // the first FoutCode and FoutString, found without regard to case.
        if (upper.contains(QLatin1String("<FUNCTIECODE>OPVRAGENPOSTBUS")) &&
            upper.contains(QLatin1String("<STATUS>EXCEPTIE"))) {
            const QString shown = QStringLiteral("Fout in bericht OpvragenPostbus (zie rapportage)");
            observer->error(shown);
            QString line = shown;
            const QString code = between(text, QStringLiteral("<FoutCode>"), QStringLiteral("</FoutCode>"));
            const QString message = between(text, QStringLiteral("<FoutString>"), QStringLiteral("</FoutString>"));
            if (!code.isEmpty())
                line += QStringLiteral(", foutcode: ") + code;
            if (!message.isEmpty())
                line += QStringLiteral(", melding: ") + message;
            add(line);
            ++result.errors;
            break;
        }
        // An empty mailbox ends the loop normally and is not counted.
        if (upper.contains(QLatin1String("<STATUS>POSTBUS LEEG")))
            break;
        ++fetched;
        observer->label(Receive, QStringLiteral("Bericht %1 verwerken, a.u.b. even geduld ...")
                                     .arg(result.received + result.receiveRejected + 1));
        // Stored as it came before anything else is done with it.
        qint64 id = 0;
        {
            Transaction transaction(db);
            QSqlQuery insert = db.query();
            // The reply is stored unchanged with state 0 before it is parsed. If the run stops
            // after this commit, the next run's pending query reads it.
            insert.prepare(QStringLiteral("INSERT INTO KOLIBRI_POSTBUS (BERICHT_ID, ONTVANGEN_OP, BERICHT, VERWERKING) "
                                          "VALUES (GEN_ID(GEN_KOLIBRI_POSTBUS_ID, 1), CURRENT_TIMESTAMP, ?, 0) "
                                          "RETURNING BERICHT_ID"));
            insert.addBindValue(text);
            if (!exec(insert, &error) || !insert.next() || !transaction.commit()) {
                const QString shown = QStringLiteral("Fout bij het lezen van het ontvangen Kolibri bericht.");
                add(shown + u' ' + error);
                observer->error(shown);
                ++result.receiveRejected;
                ++result.errors;
                break;
            }
            id = insert.value(0).toLongLong();
        }
        // Only a failed read stops the loop; duplicates and member lists return true.
        if (!readStaged(id, text))
            break;
        observer->label(
            Receive,
            QStringLiteral("Postbus wordt opgevraagd (%1 ontvangen), a.u.b. even geduld ...").arg(result.received));
    }
    const QString summary = QStringLiteral("%1 berichten ontvangen; %2 berichten rejected ")
                                .arg(result.received)
                                .arg(result.receiveRejected);
    observer->label(Receive, summary);
    add(summary);
    return true;
}

// --- Process ------------------------------------------------------------------

bool Run::openMembers(QString *error)
{
    if (membersOpen)
        return true;
    ClientDataset &members = data.MutatieLeden;
    members.close();
    if (!data.OpenMemberDataset(members, data.BuildMemberQuery(false))) {
        *error = members.lastError();
        return false;
    }
    membersOpen = true;
    return true;
}

// Copies the received row onto the member through the member save; absent
// elements leave the member's value alone.
bool Run::applyToMember(const RowValues &row, qint64 recordId, QString *error)
{
    if (!openMembers(error))
        return false;
    ClientDataset &members = data.MutatieLeden;
    // A member added after the dataset was opened is not in it yet, so the dataset is refreshed
    // once and the search is repeated.
    if (!members.locate(QStringLiteral("RECORD_ID"), {recordId})) {
        if (!data.RefreshDataset(members) || !members.locate(QStringLiteral("RECORD_ID"), {recordId})) {
            *error = QStringLiteral("Lid %1 niet gevonden.").arg(recordId);
            return false;
        }
    }
    if (!members.isEditing())
        members.edit();
    // An element that is missing or null leaves the member's field unchanged.
    const auto present = [&](const char *name) {
        const QVariant value = row.value(QString::fromLatin1(name));
        return value.isValid() && !value.isNull();
    };
    const auto text = [&](const char *name) { return row.value(QString::fromLatin1(name)).toString(); };
    const auto copy = [&](const char *field, const char *element) {
        if (present(element))
            members.setValue(QString::fromLatin1(field), text(element));
    };
    copy("BONDSNUMMER", "OrganisatieLidNummer");
    copy("VOORLETTERS", "Voorletters");
    // NAAM joins both surnames with a hyphen, so X and Y give "X-Y". AchterNaam_V alone, without
    // AchterNaam_M, changes nothing.
    if (present("AchterNaam_M")) {
        const QString wife = text("AchterNaam_V").trimmed();
        members.setValue(QStringLiteral("NAAM"),
                         wife.isEmpty() ? text("AchterNaam_M") : text("AchterNaam_M") + u'-' + wife);
    }
    copy("GESLACHT", "Geslacht");
    copy("HUISNUMMER", "Huisnummer");
    copy("POSTCODE", "Postcode");
    if (present("IngangsDatum"))
        members.setValue(QStringLiteral("AANMELDDATUM"), dateValue(text("IngangsDatum")));
    if (present("EindDatum"))
        members.setValue(QStringLiteral("AFMELDDATUM"), dateValue(text("EindDatum")));
    copy("TITEL", "TitelsVoorNaam");
    copy("TUSSENVOEGSEL", "Voorvoegsel_M");
    copy("STRAAT", "Straat");
    copy("TOEVOEGING", "HuisnummerToevoeging");
    copy("PLAATS", "Woonplaats");
    if (present("Land"))
        members.setValue(QStringLiteral("LAND"), countryFromCode(text("Land")));
    copy("TELEFOON", "TelefoonThuis");
    copy("TELMOBIEL", "TelefoonMobiel");
    copy("EMAIL", "EmailAdres");
    // A giro number wins when it contains digits; otherwise a bank number with digits is used.
    if (present("GirorekeningNummer") && !digitsOnly(text("GirorekeningNummer")).isEmpty())
        members.setValue(QStringLiteral("BGNUMMER"), giroNumber(text("GirorekeningNummer")));
    else if (present("BankrekeningNummer") && !digitsOnly(text("BankrekeningNummer")).isEmpty())
        members.setValue(QStringLiteral("BGNUMMER"), bankNumber(text("BankrekeningNummer")));
    // BONDSSTATUS is always reset to 0 here, and a federation deregistration also sets BONDSLID to
    // 0.
    members.setValue(QStringLiteral("BONDSSTATUS"), 0);
    const QString code = row.value(QStringLiteral("FunctieCode")).toString().trimmed();
    if (code == QLatin1String("AfmeldenLidBond"))
        members.setValue(QStringLiteral("BONDSLID"), 0);
    // The federation's own columns, each from the element of its name.
    for (const MemberFieldDefinition &field : data.FieldDefinitions().federation) {
        const QString name = datasetField(members, field.name);
        if (name.isEmpty() || name.compare(QLatin1String("RECORD_ID"), Qt::CaseInsensitive) == 0)
            continue;
        const QVariant value = row.value(field.name);
        if (value.isValid() && !value.isNull())
            members.setValue(name, value);
    }
    // When the check fails, the text taken from collected becomes the error; if that text is
    // empty, a fixed message is used.
    CollectingPrompter collected;
    if (const QString focus = data.CheckMemberRecord(members); !focus.isEmpty()) {
        *error = collected.take();
        if (error->isEmpty())
            *error = QStringLiteral("Het lid voldoet niet aan de controles (%1).").arg(focus);
        // The edit is cancelled so the dataset is not left in edit mode for the next row.
        members.cancel();
        return false;
    }
    MemberSaveOptions saveOptions;
    saveOptions.followAddressChange = false;
    saveOptions.registerFederationRequest = false;
    if (!data.PostMember(members, saveOptions)) {
        *error = collected.take();
        if (error->isEmpty())
            *error = QStringLiteral("Het lid kon niet worden opgeslagen.");
        members.cancel();
        return false;
    }
    return true;
}

// Writes the received row's outcome and, when given, the member's status
// columns, in one transaction.
bool Run::markReceived(const RowValues &row, const QVariantHash &changes, std::optional<qint64> recordId,
                       const QVariantHash &memberChanges, QString *error)
{
    Transaction transaction(db);
    QStringList sets;
    QVariantList values;
    // Each key is mapped to the row's stored column. Keys the row lacks are skipped, except
    // VERWSTATUS, which is used as written.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const QString column = row.column(it.key());
        if (column.isEmpty() && it.key() != QLatin1String("VERWSTATUS"))
            continue;
        sets << QStringLiteral("\"%1\" = ?").arg(column.isEmpty() ? it.key() : column);
        values << it.value();
    }
    QSqlQuery update = db.query();
    update.prepare(QStringLiteral("UPDATE \"ONTVANGEN\" SET %1 WHERE \"%2\" = ? AND \"%3\" = ?")
                       .arg(sets.join(u','), row.column(QStringLiteral("VerzoekID")),
                            row.column(QStringLiteral("DatumTijdStempel"))));
    for (const QVariant &value : std::as_const(values))
        update.addBindValue(value);
    update.addBindValue(row.value(QStringLiteral("VerzoekID")));
    update.addBindValue(row.value(QStringLiteral("DatumTijdStempel")));
    // For example, a rejection whose reason is too long fails here, and it is retried with only
    // VERWSTATUS 2. The first error is then added to the report and left in error, and true is
    // returned.
    if (!exec(update, error)) {
        // A reason too long for the federation's columns: the row is still
        // marked as handled, so that it is not applied again next time.
        if (changes.size() == 1 || !changes.contains(QStringLiteral("VERWSTATUS")))
            return false;
        transaction.rollback();
        const QString first = *error;
        if (!markReceived(row, {{QStringLiteral("VERWSTATUS"), changes.value(QStringLiteral("VERWSTATUS"))}}, recordId,
                          memberChanges, error))
            return false;
        *error = first;
        add(first);
        return true;
    }
    // The member update runs in the same transaction, and only when both a record id and member
    // changes are given. The keys are used as column names unchanged.
    if (recordId && !memberChanges.isEmpty()) {
        QStringList memberSets;
        QVariantList memberValues;
        for (auto it = memberChanges.begin(); it != memberChanges.end(); ++it) {
            memberSets << it.key() + QStringLiteral(" = ?");
            memberValues << it.value();
        }
        QSqlQuery member = db.query();
        member.prepare(QStringLiteral("UPDATE LEDEN SET %1 WHERE RECORD_ID = ?").arg(memberSets.join(u',')));
        for (const QVariant &value : std::as_const(memberValues))
            member.addBindValue(value);
        member.addBindValue(*recordId);
        if (!exec(member, error))
            return false;
    }
    return transaction.commit();
}

void Run::processRow(const RowValues &row, int n, int total)
{
    const QString code = row.value(QStringLiteral("FunctieCode")).toString().trimmed();
    const QString status = trimmedLower(row.value(QStringLiteral("Status")));
    // Messages started by the federation find the member by BONDSNUMMER; answers find it through
    // their own VerzoekID.
    const bool byFederation = code == QLatin1String("AanmeldenLidBond") || code == QLatin1String("WijzigenLidBond") ||
                              code == QLatin1String("AfmeldenLidBond");
    QString error;
    std::optional<qint64> recordId;
    int memberStatus = 0;
    bool ambiguous = false;
    if (byFederation) {
        QSqlQuery find = db.query();
        find.setForwardOnly(true);
        find.prepare(QStringLiteral("SELECT RECORD_ID, BONDSSTATUS FROM LEDEN WHERE UPPER(TRIM(BONDSNUMMER)) = ?"));
        find.addBindValue(row.value(QStringLiteral("OrganisatieLidNummer")).toString().trimmed().toUpper());
        if (exec(find, &error)) {
            // More than one match marks the number as ambiguous and drops the record id.
            while (find.next()) {
                if (recordId)
                    ambiguous = true;
                recordId = find.value(0).toLongLong();
                memberStatus = find.value(1).toInt();
            }
        }
        if (ambiguous)
            recordId.reset();
    } else {
        // The id is stored as text, so it is trimmed and converted. It is used only if that member
        // row still exists.
        const auto id = kolibri.RecordIdForRequest(row.value(QStringLiteral("VerzoekID")).toString(), &error);
        if (id) {
            QSqlQuery find = db.query();
            find.prepare(QStringLiteral("SELECT BONDSSTATUS FROM LEDEN WHERE RECORD_ID = ?"));
            find.addBindValue(id->trimmed().toLongLong());
            if (exec(find, &error) && find.next()) {
                recordId = id->trimmed().toLongLong();
                memberStatus = find.value(0).toInt();
            }
        }
    }
    addLines(ReportRecordLines(row, false));

    // A rejection sets VERWSTATUS 2 and fills the error columns; FoutVeld is added only when a
    // field is named.
    const auto reject = [&](const QString &reason, const QString &field) {
        QVariantHash changes{{QStringLiteral("Status"), QStringLiteral("Afgekeurd door Quorix")},
                             {QStringLiteral("FoutCode"), QStringLiteral("Quorix")},
                             {QStringLiteral("FoutActor"), QStringLiteral("Quorix")},
                             {QStringLiteral("FoutDetailInformatie"), reason},
                             {QStringLiteral("VERWSTATUS"), 2}};
        if (!field.isEmpty())
            changes.insert(QStringLiteral("FoutVeld"), field);
        return changes;
    };
    QVariantHash changes;
    // "verwerkt" and "geinitieerd" are compared after trimming and lower-casing, and lead to
    // applying or rejecting. Every other status only updates the member's status.
    if (status == QLatin1String("verwerkt") || status == QLatin1String("geinitieerd")) {
        const QString number = row.value(QStringLiteral("OrganisatieLidNummer")).toString().trimmed();
        bool apply = false;
        if (code == QLatin1String("AntwoordAanmeldenLid") || code == QLatin1String("AntwoordWijzigenLid") ||
            code == QLatin1String("AntwoordAfmeldenLid")) {
            if (recordId)
                apply = true;
            else
                changes = reject(QStringLiteral("Lid bij dit antwoord niet gevonden"),
                                 QStringLiteral("VerzoekID=") + row.value(QStringLiteral("VerzoekID")).toString());
        } else if (code == QLatin1String("WijzigenLidBond") || code == QLatin1String("AfmeldenLidBond")) {
            // A federation change is applied only to a single matching member whose BONDSSTATUS is
            // 0 or 4.
            if (ambiguous)
                changes = reject(QStringLiteral("Bondslidnummer bij meer dan een lid gevonden"),
                                 QStringLiteral("Bondslidnummer=") + number);
            else if (!recordId)
                changes =
                    reject(QStringLiteral("Bondslidnummer niet gevonden"), QStringLiteral("Bondslidnummer=") + number);
            else if (memberStatus == 0 || memberStatus == 4)
                apply = true;
            else
                changes = reject(QStringLiteral("Bondsstatus lid moet \"Verwerkt\" of \"Afgekeurd Bond\" zijn"),
                                 QStringLiteral("Bondsstatus=\"%1\"").arg(FederationStatusText(memberStatus)));
        } else if (code == QLatin1String("AanmeldenLidBond")) {
            // A registration started by the federation is always rejected.
            changes = reject(QStringLiteral("Aanmelding nieuw lid vanuit Bond niet toegestaan"), QString());
        }
        // A failed apply becomes a rejection whose reason is the first 200 characters of the
        // error.
        if (apply && !applyToMember(row, *recordId, &error)) {
            add(error);
            changes = reject(error.left(200), QString());
        }
        // When nothing was set, because the row was applied or its code matched no branch, the row
        // is only marked with VERWSTATUS 2.
        if (changes.isEmpty())
            changes.insert(QStringLiteral("VERWSTATUS"), 2);
        // No member changes are passed here, since applyToMember has already saved the member with
        // BONDSSTATUS 0.
        if (!markReceived(row, changes, std::nullopt, {}, &error)) {
            add(error);
            ++result.errors;
            ++result.processRejected;
        } else {
            ++result.processed;
            add(QStringLiteral("Dit record is verwerkt."));
        }
    } else {
        // in behandeling becomes 3 and afgekeurd becomes 4, and a rejected registration answer
        // also clears BONDSLID. exceptie becomes 5. Any other status leaves the member unchanged.
        // The row gets VERWSTATUS 1 and counts as rejected even when marking it fails.
        QVariantHash member;
        if (status == QLatin1String("in behandeling")) {
            member.insert(QStringLiteral("BONDSSTATUS"), 3);
        } else if (status == QLatin1String("afgekeurd")) {
            member.insert(QStringLiteral("BONDSSTATUS"), 4);
            if (code == QLatin1String("AntwoordAanmeldenLid"))
                member.insert(QStringLiteral("BONDSLID"), 0);
        } else if (status == QLatin1String("exceptie")) {
            member.insert(QStringLiteral("BONDSSTATUS"), 5);
            if (code == QLatin1String("VerzoekAanmeldenLid"))
                member.insert(QStringLiteral("BONDSLID"), 0);
        }
        if (!markReceived(row, {{QStringLiteral("VERWSTATUS"), 1}}, recordId, member, &error)) {
            add(error);
            ++result.errors;
        }
        ++result.processRejected;
        add(QStringLiteral("Dit record is rejected."));
    }
    add(QString());
    observer->progress(Process, ProgressPercentage(n, total));
}

int Run::readMemberList(const QString &text)
{
    QDomDocument document;
    QString parseError;
    int parseLine = 0;
    if (!document.setContent(text, &parseError, &parseLine)) {
        add(QStringLiteral("Fout in de ledenlijst: %1 (regel %2)").arg(parseError).arg(parseLine));
        ++result.errors;
        return -1;
    }
    // The member nodes, and the federation data at the same position.
    QDomElement application;
    QDomElement federation;
    // Only the first ApplicatieSpecifiek and the first BondSpecifiek are used, and the search does
    // not descend into either of them.
    const std::function<void(const QDomElement &)> find = [&](const QDomElement &element) {
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString name = child.tagName().section(u':', -1);
            if (name == QLatin1String("ApplicatieSpecifiek") && application.isNull())
                application = child;
            else if (name == QLatin1String("BondSpecifiek") && federation.isNull())
                federation = child;
            else
                find(child);
        }
    };
    find(document.documentElement());
    // The i-th member node is paired with the i-th federation node by position; any extra
    // federation nodes are ignored.
    QList<QDomElement> memberNodes;
    for (QDomElement child = application.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        memberNodes << child;
    QList<QDomElement> federationNodes;
    for (QDomElement child = federation.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        federationNodes << child;
    QString error;
    if (!openMembers(&error)) {
        add(error);
        ++result.errors;
        return -1;
    }
    ClientDataset &members = data.MutatieLeden;
    int added = 0;
    for (int i = 0; i < memberNodes.size(); ++i) {
        if (cancelled())
            break;
        // The defaults are set before the values, so an element with the same name overrides them.
        members.insert();
        members.setValue(QStringLiteral("GEMERKT"), 0);
        members.setValue(QStringLiteral("HISTORIE"), 0);
        members.setValue(QStringLiteral("BONDSLID"), -1);
        members.setValue(QStringLiteral("BONDSSTATUS"), 0);
        const auto fill = [&](const QDomElement &node) {
            // Values nested in groups (an address) count as the member's too.
            const std::function<void(const QDomElement &)> walk = [&](const QDomElement &parent) {
                for (QDomElement child = parent.firstChildElement(); !child.isNull();
                     child = child.nextSiblingElement()) {
                    // An element with child elements is walked into, and only leaf elements give
                    // values.
                    if (!child.firstChildElement().isNull()) {
                        walk(child);
                        continue;
                    }
                    const QString element = child.tagName().section(u':', -1);
                    const QString upper = element.toUpper();
                    const QString value = child.text();
                    QVariant converted = value;
                    if (upper == QLatin1String("GIROREKENINGNUMMER"))
                        converted = giroNumber(value);
                    else if (upper == QLatin1String("BANKREKENINGNUMMER"))
                        converted = bankNumber(value);
                    else if (upper == QLatin1String("LAND"))
                        converted = countryFromCode(value);
                    else if (upper == QLatin1String("INGANGSDATUM") || upper == QLatin1String("EINDDATUM") ||
                             upper == QLatin1String("GEBOORTEDATUM"))
                        converted = dateValue(value);
                    // Elements that map to no dataset field are skipped.
                    const QString field = datasetField(members, memberFieldFor(element));
                    if (field.isEmpty() || field.compare(QLatin1String("RECORD_ID"), Qt::CaseInsensitive) == 0)
                        continue;
                    // Only a bank number is held back when a giro number came first; a giro number
                    // that follows a bank number still replaces it.
                    if (upper == QLatin1String("BANKREKENINGNUMMER") && !members.value(field).isNull())
                        continue; // a giro number came first
                    members.setValue(field, converted);
                }
            };
            walk(node);
        };
        fill(memberNodes[i]);
        if (i < federationNodes.size())
            fill(federationNodes[i]);
        CollectingPrompter collected;
        MemberSaveOptions saveOptions;
        saveOptions.followAddressChange = false;
        saveOptions.registerFederationRequest = false;
        // A failed save cancels the insert and moves on to the next member. Cancelling the run
        // stops the loop and returns the count so far.
        if (!data.PostMember(members, saveOptions)) {
            const QString reason = collected.take();
            add(reason.isEmpty() ? QStringLiteral("Lid %1 niet opgeslagen.").arg(i + 1) : reason);
            ++result.errors;
            members.cancel();
        } else {
            ++added;
        }
        observer->progress(Process, ProgressPercentage(i + 1, int(memberNodes.size())));
    }
    return added;
}

void Run::processMemberLists()
{
    QSqlQuery count = db.query();
    {
        Transaction transaction(db);
        // Any existing member stops every list. Staged lists keep state 4, so the next run picks
        // them up again.
        if (count.exec(QStringLiteral("SELECT FIRST 1 1 FROM LEDEN")) && count.next()) {
            count.finish();
            transaction.commit();
            const QString text = QStringLiteral("Het inlezen van een ledenlijst kan alleen op een lege database.");
            add(text);
            observer->error(text);
            ++result.errors;
            return;
        }
        count.finish();
        transaction.commit();
    }
    observer->label(Process, QStringLiteral("Ledenlijst verwerken, a.u.b. even geduld ..."));
    add(QString());
    add(QStringLiteral("Inlezen ledenlijst gestart."));
    int added = 0;
    for (const auto &[id, text] : std::as_const(memberLists)) {
        const int count2 = readMemberList(text);
        // A list that fails to parse is skipped and keeps its state. Id 0, a list read from a
        // file, has no staged row to mark.
        if (count2 < 0)
            continue;
        added += count2;
        if (id > 0) {
            Transaction transaction(db);
            QSqlQuery mark = db.query();
            mark.prepare(QStringLiteral("UPDATE KOLIBRI_POSTBUS SET VERWERKING = 5 WHERE BERICHT_ID = ?"));
            mark.addBindValue(id);
            mark.exec();
            transaction.commit();
        }
    }
    result.membersAdded += added;
    observer->progress(Process, 100);
    const QString text = QStringLiteral("Ledenlijst is ingelezen, %1 leden toegevoegd.").arg(added);
    observer->label(Process, text);
    add(text);
}

bool Run::processPhase()
{
    addLines(ReportSection(QStringLiteral("Verwerken")));
    QList<RowValues> rows;
    {
        Transaction transaction(db);
        QSqlQuery query = db.query();
        query.setForwardOnly(true);
        // Rows whose statuses are both 0 are selected, oldest stamp first. A query error counts as
        // an error, but the phase still returns true.
        if (!query.exec(
                QStringLiteral("SELECT * FROM \"ONTVANGEN\" WHERE (\"ONTVSTATUS\" = 0) and (\"VERWSTATUS\" = 0) "
                               "ORDER BY \"DatumTijdStempel\""))) {
            const QString error = DatabaseErrorText(query.lastError());
            add(error);
            result.reason = error;
            ++result.errors;
            return true;
        }
        while (query.next()) {
            const QSqlRecord record = query.record();
            QHash<QString, QVariant> values;
            for (int i = 0; i < record.count(); ++i)
                values.insert(record.fieldName(i), record.value(i));
            rows << RowValues(values);
        }
        query.finish();
        transaction.commit();
    }
    if (rows.isEmpty() && memberLists.isEmpty()) {
        const QString text = QStringLiteral("Geen berichten te verwerken.");
        observer->label(Process, text);
        add(text);
        return true;
    }
    observer->label(Process, QStringLiteral("Bezig met verwerken, a.u.b. even geduld ..."));
    int n = 0;
    for (const RowValues &row : std::as_const(rows)) {
        if (cancelled())
            return false;
        processRow(row, ++n, int(rows.size()));
    }
    // All member lists together count as one processed message.
    if (!memberLists.isEmpty()) {
        processMemberLists();
        ++result.processed;
    }
    const QString summary = QStringLiteral("%1 berichten verwerkt; %2 berichten rejected ")
                                .arg(result.processed)
                                .arg(result.processRejected);
    observer->label(Process, summary);
    add(summary);
    return true;
}

ExchangeRunResult Run::run()
{
    // Pruning comes first, so the entries written during this run are never dropped by it.
    PruneExchangeLogs();
    result.report << ReportTitle(QDateTime::currentDateTime()) << QString();
    QString error;
    if (!TableExists(db, QStringLiteral("TEVERZENDEN"))) {
        result.outcome = ExchangeRunResult::Outcome::Failed;
        result.reason = QStringLiteral("De tabel TEVERZENDEN bestaat nog niet\n\rU dient eerst de Kolibri schema's te "
                                       "importeren.");
        add(result.reason);
        return result;
    }
    // Requesting a member list on a non-empty database fails the run before anything is sent.
    if (options.memberList) {
        QSqlQuery any = db.query();
        Transaction transaction(db);
        const bool filled = any.exec(QStringLiteral("SELECT FIRST 1 1 FROM LEDEN")) && any.next();
        any.finish();
        transaction.commit();
        if (filled) {
            result.outcome = ExchangeRunResult::Outcome::Failed;
            result.reason = QStringLiteral("Het inlezen van een ledenlijst kan alleen op een lege database.");
            add(result.reason);
            return result;
        }
    }
    {
        Transaction transaction(db);
        const auto bond = kolibri.GetBondID(options.sender.bondsNaam, &error);
        // The domain is looked up only when the bond was found; either failure ends the run with
        // the lookup's error.
        const auto domain = bond ? kolibri.GetDomeinNaam(1, &error) : std::nullopt;
        if (!bond || !domain) {
            result.outcome = ExchangeRunResult::Outcome::Failed;
            result.reason = error;
            add(QStringLiteral("Er is een fout opgetreden bij het verzenden en ontvangen."));
            add(error);
            return result;
        }
        transaction.commit();
        bondId = *bond;
        domein = *domain;
    }
    // A phase returns false only when cancelled; every other error is counted and the run goes on.
    if (!sendPhase()) {
        result.outcome = ExchangeRunResult::Outcome::Cancelled;
        result.reason = QStringLiteral("Het verzendproces is geannuleerd.");
        add(result.reason);
        return result;
    }
    if (!receivePhase()) {
        result.outcome = ExchangeRunResult::Outcome::Cancelled;
        result.reason = QStringLiteral("Het ontvangproces is geannuleerd.");
        add(result.reason);
        return result;
    }
    if (!processPhase()) {
        result.outcome = ExchangeRunResult::Outcome::Cancelled;
        result.reason = QStringLiteral("Het verwerkproces is geannuleerd.");
        add(result.reason);
        return result;
    }
    add(QString());
    add(QStringLiteral("Het verzenden en ontvangen is afgerond."));
    return result;
}

ExchangeRunResult Run::readListFile(const QString &fileName)
{
    result.report << ReportTitle(QDateTime::currentDateTime()) << QString();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.outcome = ExchangeRunResult::Outcome::Failed;
        result.reason = QStringLiteral("Het bestand %1 kan niet worden gelezen.").arg(fileName);
        add(result.reason);
        return result;
    }
    // The file is queued as a list with id 0 and decoded the same way as a mailbox reply.
    memberLists << std::pair{qint64(0), replyText(file.readAll())};
    processMemberLists();
    if (result.errors > 0 && result.membersAdded == 0) {
        result.outcome = ExchangeRunResult::Outcome::Failed;
        // The last report line is the empty-database message, or the summary line when lists were
        // read but no member was saved.
        result.reason = result.report.value(result.report.size() - 1);
    }
    return result;
}

} // namespace

ExchangeRunResult RunSendAndReceive(Connection &connection, TdmLeden &members, const ExchangeRunOptions &options,
                                    ExchangeObserver *observer)
{
    // A new Run is made for every call, so no state carries over from one run to the next.
    Run run(connection, members, options, observer);
    return run.run();
}

ExchangeRunResult ReadMemberListFile(Connection &connection, TdmLeden &members, const QString &fileName,
                                     ExchangeObserver *observer)
{
    // Default options are enough here, since reading a list file uses neither the broker nor the
    // signer.
    Run run(connection, members, {}, observer);
    return run.readListFile(fileName);
}
