/*
 * Keeps the report definitions in the database for a Qt data module: datasets for label lines,
 * list columns and built-in list layouts, each with hooks that send a post or delete to stored
 * procedures. Reads go through the V_ views, while writes go to the tables or procedures, each in
 * a Transaction that is committed straight away. Failures come back as text through fail, or are
 * shown by shownWhenFailed when a dataset hook has no caller. The constructor binds every dataset
 * to the connection before preparing the three definition datasets, and OpenDefinition later
 * narrows one of them to a single definition. Label geometry is read from the first stored line
 * and written back into every line through SP_ETIKET_UPD.
 */
#include "DmReport.h"

#include "shared/Connection.h"
#include "shared/Messages.h"
#include "shared/Money.h"
#include "shared/Procedures.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// saveRow compares the old and new values of these fields to tell whether a label line moved. When
// it did, the old values go in this order as the argument list of the delete procedure.
const QStringList labelKey{QStringLiteral("REPORT"), QStringLiteral("REGEL"), QStringLiteral("VOLGNR")};
// The key shared by list lines and built-in list lines, used by both saveListLine and saveSysLine.
const QStringList listKey{QStringLiteral("REPORT"), QStringLiteral("VOLGNR")};

// This is the column order of the label table and of the SP_ETIKET_UPD arguments. geometryOf and
// labelLineValues read rows of this select by position: 7 to 15 are the geometry, 16 is ISBEDRAG
// and 17 is ATTRIB. Inserting or reordering a name shifts all of those indices.
const QString labelColumns = QStringLiteral("REPORT, VOLGNR, VELDNAAM, LETTERS, REGEL, EXPRESSIE, VELDTYPE, BANEN, "
                                            "RIJEN, BAANBREED, TUSSENVERT, TUSSENHORI, RIJHOOGTE, LEFTMARGE, "
                                            "TOPMARGE, LANDSCAPE, ISBEDRAG, ATTRIB");
// CopyDefinition uses this as the insert column list. It must begin with "REPORT, ", because the
// copy strips that text to get the selected columns.
const QString listColumns =
    QStringLiteral("REPORT, VOLGNR, VELDNAAM, LETTERS, KOP, EXPRESSIE, VELDTYPE, TOTAL, ISBEDRAG, ATTRIB");

// The datasets read their columns in the order the grid shows them.
const QString labelGridColumns = QStringLiteral("VELDNAAM, REGEL, VOLGNR, LETTERS, REPORT, EXPRESSIE, VELDTYPE, "
                                                "BANEN, RIJEN, BAANBREED, TUSSENVERT, TUSSENHORI, RIJHOOGTE, "
                                                "LEFTMARGE, TOPMARGE, LANDSCAPE, ISBEDRAG, ATTRIB");
const QString listGridColumns =
    QStringLiteral("VELDNAAM, VOLGNR, LETTERS, KOP, REPORT, EXPRESSIE, VELDTYPE, TOTAL, ISBEDRAG, ATTRIB");

// The table that CopyDefinition writes and DefinitionExists counts in, rather than the V_ view
// that the datasets read.
QString tableOf(DefinitionKind kind)
{
    return kind == DefinitionKind::List ? QStringLiteral("LIJSTEN") : QStringLiteral("ETIKET");
}

// A text value to bind: empty text, never NULL, except for the attribute,
// which is absent on most lines.
QVariant textValue(const ClientDataset &rows, const QString &field)
{
    const QString text = rows.value(field).toString();
    // isNull rather than isEmpty, so that a missing field and an empty one both end up as the same
    // empty text.
    return text.isNull() ? QStringLiteral("") : text;
}

QVariant numberValue(const ClientDataset &rows, const QString &field)
{
    const QVariant value = rows.value(field);
    // An absent field binds 0. A present value goes through toLongLong, so non-numeric text also
    // gives 0.
    return value.isValid() ? QVariant(value.toLongLong()) : QVariant(0);
}

// A Money value gives its cents directly. Anything else is parsed from its text, and text that
// Money::parse rejects, including empty text, counts as 0 hundredths.
int hundredthsOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return int(value.value<Money>().cents());
    const std::optional<Money> parsed = Money::parse(value.toString());
    return parsed ? int(parsed->cents()) : 0;
}

// Nine values, BANEN through LANDSCAPE, in the argument order of SP_ETIKET_UPD. Each length goes
// from hundredths to stored text through StoredLengthText.
QVariantList geometryValues(const EtiketIndeling &geometry)
{
    return {int(geometry.lanes),
            int(geometry.rows),
            StoredLengthText(geometry.labelWidth),
            StoredLengthText(geometry.verticalGap),
            StoredLengthText(geometry.horizontalGap),
            StoredLengthText(geometry.labelHeight),
            StoredLengthText(geometry.leftMargin),
            StoredLengthText(geometry.topMargin),
            BoolToDb(geometry.landscape)};
}

EtiketIndeling geometryOf(const QSqlQuery &row)
{
    // Columns as in labelColumns: BANEN is the eighth.
    EtiketIndeling geometry;
    // Clamps the stored counts into the quint16 range: a negative count becomes 0, and 70000
    // becomes 65535.
    geometry.lanes = quint16(qBound(0, row.value(7).toInt(), 0xFFFF));
    geometry.rows = quint16(qBound(0, row.value(8).toInt(), 0xFFFF));
    geometry.labelWidth = hundredthsOf(row.value(9));
    geometry.verticalGap = hundredthsOf(row.value(10));
    geometry.horizontalGap = hundredthsOf(row.value(11));
    geometry.labelHeight = hundredthsOf(row.value(12));
    geometry.leftMargin = hundredthsOf(row.value(13));
    geometry.topMargin = hundredthsOf(row.value(14));
    geometry.landscape = DbToBool(row.value(15).toLongLong());
    return geometry;
}

// The values of SP_ETIKET_UPD for a stored line (a row of labelColumns) with
// the given geometry. Lengths go as exact text: the driver hands NUMERIC
// values over through binary fractions.
QVariantList labelLineValues(const QSqlQuery &row, const EtiketIndeling &geometry)
{
    QVariantList values;
    // Columns 0 to 6 (REPORT through VELDTYPE) are kept as stored. The nine geometry values then
    // take the place of columns 7 to 15, followed by ISBEDRAG and ATTRIB, which gives 18 values in
    // labelColumns order.
    for (int column = 0; column < 7; ++column)
        values << row.value(column);
    values << geometryValues(geometry) << row.value(16) << row.value(17);
    return values;
}

// What a failed write reports: the stored "BestaatAl" for a name in use.
QString writeErrorText(const QSqlError &error)
{
    // Wraps a plain SQL failure in a ProcedureResult, so its text is built by the same rule as a
    // failed procedure's.
    ProcedureResult failure;
    failure.databaseText = error.databaseText();
    failure.otherError = error.text();
    return failure.errorText();
}

// Fills error when the caller asked for it; always false.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A dataset hook has no caller to pass its error to: it shows it, and the
// row stays in edit.
bool shownWhenFailed(bool ok, const QString &error)
{
    if (!ok)
        ShowError(error);
    return ok;
}

} // namespace

QString NormaliseReportName(const QString &typed)
{
    // Trims before and after the cut. For example, "  kas overzicht " becomes "KAS OVERZICHT". A
    // longer name is cut to ReportNameLength and trimmed again, so a cut that lands on a space
    // leaves no trailing blank.
    return typed.trimmed().toUpper().left(ReportNameLength).trimmed();
}

TdmReport::TdmReport(Connection *connection, QObject *parent)
    : QObject(parent)
    , Etiketten(QStringLiteral("ETIKET"))
    , Lijsten(QStringLiteral("LIJSTEN"))
    , SysLijst(QStringLiteral("SYSLIJST"))
    , Report(QStringLiteral("REPORT"))
    , Gewyzigd(QStringLiteral("GEWYZIGD"))
    , ownConnection(connection)
{
    setObjectName(QStringLiteral("dmReport"));
    // All five datasets get the pointer passed to the constructor, including Report and Gewyzigd,
    // whose queries are set by the printing.
    for (ClientDataset *dataset : {&Etiketten, &Lijsten, &SysLijst, &Report, &Gewyzigd})
        dataset->setConnection(connection);
    prepareEtiketten();
    prepareLijsten();
    prepareSysLijst();
}

Connection &TdmReport::connection() const
{
    // The default connection is looked up on each call, so a null ownConnection is resolved when
    // the connection is used, not when the module is built.
    return ownConnection ? *ownConnection : *Connection::defaultConnection();
}

void TdmReport::prepareEtiketten()
{
    ClientDataset &rows = Etiketten;
    // The index fields match the query's order, so rows stay sorted the way they were read. Hidden
    // fields still travel with each row, because saveLabelLine reads them by name.
    rows.setQuery(QStringLiteral("select %1 from V_ETIKET order by REPORT, REGEL, VOLGNR").arg(labelGridColumns));
    rows.setIndexFieldNames(QStringLiteral("REPORT;REGEL;VOLGNR"));
    rows.setFieldInfo(ShownField(QStringLiteral("VELDNAAM"), QStringLiteral("Veldnaam"), 30));
    rows.setFieldInfo(ShownField(QStringLiteral("REGEL"), QStringLiteral("Regel"), 6));
    rows.setFieldInfo(ShownField(QStringLiteral("VOLGNR"), QStringLiteral("Volgnr"), 6));
    rows.setFieldInfo(ShownField(QStringLiteral("LETTERS"), QStringLiteral("Letters"), 6));
    for (const char *name : {"REPORT", "EXPRESSIE", "VELDTYPE", "BANEN", "RIJEN", "BAANBREED", "TUSSENVERT",
                             "TUSSENHORI", "RIJHOOGTE", "LEFTMARGE", "TOPMARGE", "LANDSCAPE", "ISBEDRAG", "ATTRIB"})
        rows.setFieldInfo(HiddenField(QLatin1String(name)));
    // The hooks capture this; the datasets are members, so they cannot outlive the module their
    // hooks call into.
    rows.setBeforePost([this](ClientDataset &dataset) { return saveLabelLine(dataset); });
    rows.setBeforeDelete([this](ClientDataset &dataset) { return deleteLabelLine(dataset); });
}

void TdmReport::prepareLijsten()
{
    ClientDataset &rows = Lijsten;
    rows.setQuery(QStringLiteral("select %1 from V_LIJSTEN order by REPORT, VOLGNR").arg(listGridColumns));
    rows.setIndexFieldNames(QStringLiteral("REPORT;VOLGNR"));
    rows.setFieldInfo(ShownField(QStringLiteral("VELDNAAM"), QStringLiteral("Veldnaam"), 30));
    // In a list definition each row is one printed column, so VOLGNR is shown as the column
    // number.
    rows.setFieldInfo(ShownField(QStringLiteral("VOLGNR"), QStringLiteral("Kolom"), 6));
    rows.setFieldInfo(ShownField(QStringLiteral("LETTERS"), QStringLiteral("Letters"), 6));
    rows.setFieldInfo(ShownField(QStringLiteral("KOP"), QStringLiteral("Koptekst"), 30));
    for (const char *name : {"REPORT", "EXPRESSIE", "VELDTYPE", "TOTAL", "ISBEDRAG", "ATTRIB"})
        rows.setFieldInfo(HiddenField(QLatin1String(name)));
    rows.setBeforePost([this](ClientDataset &dataset) { return saveListLine(dataset); });
    rows.setBeforeDelete([this](ClientDataset &dataset) { return deleteListLine(dataset); });
}

void TdmReport::prepareSysLijst()
{
    ClientDataset &rows = SysLijst;
    // Sets no field info and uses select *, so every view column comes through. saveSysLine picks
    // its values by name.
    rows.setQuery(QStringLiteral("SELECT * FROM V_SYSLIJST order by REPORT, VOLGNR"));
    rows.setIndexFieldNames(QStringLiteral("REPORT;VOLGNR"));
    rows.setBeforePost([this](ClientDataset &dataset) { return saveSysLine(dataset); });
    rows.setBeforeDelete([this](ClientDataset &dataset) { return deleteSysLine(dataset); });
}

ClientDataset &TdmReport::DefinitionRows(DefinitionKind kind)
{
    // Any kind other than List falls back to the label dataset.
    return kind == DefinitionKind::List ? Lijsten : Etiketten;
}

bool TdmReport::OpenDefinition(DefinitionKind kind, const QString &name)
{
    ClientDataset &rows = DefinitionRows(kind);
    // The dataset is closed before its query is replaced. The name is bound as a parameter, and
    // the rows are ordered by VOLGNR for lists and by REGEL then VOLGNR for labels.
    rows.close();
    const QString order = kind == DefinitionKind::List ? QStringLiteral("VOLGNR") : QStringLiteral("REGEL, VOLGNR");
    rows.setQuery(QStringLiteral("select %1 from %2 where REPORT = ? order by %3")
                      .arg(kind == DefinitionKind::List ? listGridColumns : labelGridColumns,
                           kind == DefinitionKind::List ? QStringLiteral("V_LIJSTEN") : QStringLiteral("V_ETIKET"),
                           order),
                  {name});
    return rows.open();
}

QStringList TdmReport::DefinitionNames(DefinitionKind kind) const
{
    QStringList names;
    QSqlQuery query = connection().query();
    const QString view = kind == DefinitionKind::List ? QStringLiteral("V_LIJSTEN") : QStringLiteral("V_ETIKET");
    // A failed query returns an empty list, the same as when no definitions exist. Each name is
    // trimmed.
    if (!query.exec(QStringLiteral("select distinct REPORT from %1 order by REPORT").arg(view)))
        return names;
    while (query.next())
        names << query.value(0).toString().trimmed();
    return names;
}

bool TdmReport::DefinitionExists(DefinitionKind kind, const QString &name) const
{
    QSqlQuery query = connection().query();
    query.prepare(QStringLiteral("select count(*) from %1 where REPORT = ?").arg(tableOf(kind)));
    query.addBindValue(name);
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

bool TdmReport::executeStatement(const QString &sql, const QVariantList &values, QString *error)
{
    // The single statement runs inside a Transaction of its own. On a prepare or exec failure, the
    // query's error is captured before the rollback so that its text is what gets reported. finish
    // releases the query before the commit.
    Transaction transaction(connection());
    QSqlQuery query = connection().query();
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        ok = ExecWithLockTimeout(query);
    }
    if (!ok) {
        const QSqlError failure = query.lastError();
        transaction.rollback();
        return fail(error, writeErrorText(failure));
    }
    query.finish();
    return commit(transaction, error);
}

bool TdmReport::CopyDefinition(DefinitionKind kind, const QString &from, const QString &to, QString *error)
{
    // An empty target name is refused with the same "BestaatAl" message as a name that is already
    // in use.
    if (to.isEmpty() || DefinitionExists(kind, to))
        return fail(error, StoredMessageText(QStringLiteral("BestaatAl")));
    const QString columns = kind == DefinitionKind::List ? listColumns : labelColumns;
    // Copying label "A" to "B" builds "insert into ETIKET (REPORT, VOLGNR, …) select cast(? as
    // varchar(30)), VOLGNR, … from ETIKET where REPORT = ?", with "B" then "A" bound. The cast
    // parameter takes REPORT's place in the select.
    const QString copied = QString(columns).replace(QStringLiteral("REPORT, "), QString());
    return executeStatement(QStringLiteral("insert into %1 (%2) select cast(? as varchar(%3)), %4 from %1 "
                                           "where REPORT = ?")
                                .arg(tableOf(kind), columns)
                                .arg(ReportNameLength)
                                .arg(copied),
                            {to, from}, error);
}

bool TdmReport::DeleteDefinition(DefinitionKind kind, const QString &name, QString *error)
{
    const QString procedure =
        kind == DefinitionKind::List ? QStringLiteral("SP_LIJSTEN_DELREPORT") : QStringLiteral("SP_ETIKET_DELREPORT");
    // A single procedure call removes every row of the definition.
    return callProcedure(procedure, {name}, error);
}

std::optional<EtiketIndeling> TdmReport::LeesEtiketIndeling(const QString &name, QString *problem) const
{
    QSqlQuery query = connection().query();
    // BewaarEtiketIndeling writes the same geometry into every row, so the first row by REGEL and
    // VOLGNR stands for the whole sheet.
    query.prepare(
        QStringLiteral("select first 1 %1 from V_ETIKET where REPORT = ? order by REGEL, VOLGNR").arg(labelColumns));
    query.addBindValue(name);
    // A failed query and a definition with no rows both give nullopt and leave problem untouched.
    if (!query.exec() || !query.next())
        return std::nullopt;
    EtiketIndeling geometry = geometryOf(query);
    // When DeriveMargins fails, the only effect is the message in problem; fail's false result is
    // not used, and the geometry is still returned.
    if (!DeriveMargins(geometry, CurrentPrinterPage(geometry.landscape)))
        fail(problem, StoredMessageText(QStringLiteral("InValid"), QStringLiteral("banen of rijen")));
    return geometry;
}

bool TdmReport::BewaarEtiketIndeling(const QString &name, const EtiketIndeling &geometry, QString *error)
{
    // All rows are read and the query finished first. Then SP_ETIKET_UPD runs for each row within
    // one transaction, and the first failing call returns before the commit. A name with no rows
    // commits nothing and returns true.
    Transaction transaction(connection());
    QSqlQuery query = connection().query();
    query.prepare(QStringLiteral("select %1 from V_ETIKET where REPORT = ?").arg(labelColumns));
    query.addBindValue(name);
    if (!query.exec())
        return fail(error, writeErrorText(query.lastError()));
    QList<QVariantList> lines;
    while (query.next()) {
        lines << labelLineValues(query, geometry);
    }
    query.finish();
    for (const QVariantList &values : lines)
        if (!RunProcedure(QStringLiteral("SP_ETIKET_UPD"), values, &transaction, error))
            return false;
    if (!commit(transaction, error))
        return false;
    // The dataset is refreshed only while browsing, so a row that is being edited or inserted
    // keeps its pending changes.
    if (Etiketten.isOpen() && Etiketten.state() == DatasetState::Browse)
        Etiketten.refresh();
    return true;
}

bool TdmReport::AcceptLabelGeometry(const QString &name, const EtiketIndeling &geometry, const PrinterPage &page,
                                    QString *error)
{
    using Result = LabelGeometryCheck::Result;
    // A sheet that is too wide, too high or has no lanes or rows is refused before anything is
    // written. For a sheet outside the printable area, declining the question returns false and
    // leaves error unchanged.
    const LabelGeometryCheck check = CheckLabelGeometry(geometry, page);
    switch (check.result) {
    case Result::TooWide:
        return fail(error, StoredMessageText(QStringLiteral("BreedFout"), CentimetreText(page.width)));
    case Result::TooHigh:
        return fail(error, StoredMessageText(QStringLiteral("HoogteFout"), CentimetreText(page.height)));
    case Result::NoLanesOrRows:
        return fail(error, StoredMessageText(QStringLiteral("BaanRyFout")));
    case Result::OutsidePrintable:
        if (!AskConfirmation(OutsidePrintableQuestion(check.sidesOutside)))
            return false;
        break;
    case Result::Fits:
        break;
    }
    return BewaarEtiketIndeling(name, geometry, error);
}

bool TdmReport::ApplyKixRules(const QString &name, int labelWidth, QString *error)
{
    // Each LabelLine is built from REGEL (4), VOLGNR (1), LETTERS (3) and EXPRESSIE (5). Because
    // lines and stored grow in step, an index from CheckKixLines points at the same row in stored.
    // Each row carries its own geometry, so the update rewrites that geometry unchanged.
    QSqlQuery query = connection().query();
    query.prepare(QStringLiteral("select %1 from V_ETIKET where REPORT = ? order by REGEL, VOLGNR").arg(labelColumns));
    query.addBindValue(name);
    if (!query.exec())
        return fail(error, writeErrorText(query.lastError()));
    QList<LabelLine> lines;
    QList<QVariantList> stored;
    while (query.next()) {
        lines << LabelLine{query.value(4).toInt(), query.value(1).toInt(), query.value(3).toInt(),
                           query.value(5).toString()};
        stored << labelLineValues(query, geometryOf(query));
    }
    query.finish();

    const KixCheck check = CheckKixLines(lines, labelWidth);
    for (const auto &[index, oldLetters] : check.widthResets) {
        QVariantList values = stored[index];
        // Index 3 is LETTERS in labelColumns order; this is the only value that changes.
        values[3] = KixLetters;
        // Each reset is committed on its own. A failure stops the loop, but the resets made before
        // it stay in place. The notice follows each successful update.
        if (!callProcedure(QStringLiteral("SP_ETIKET_UPD"), values, error))
            return false;
        ShowInformation(QStringLiteral("Controle etiketindeling"), KixWidthResetText(oldLetters));
    }
    // After any resets, the dataset is refreshed once rather than once per row.
    if (!check.widthResets.isEmpty() && Etiketten.isOpen() && Etiketten.state() == DatasetState::Browse)
        Etiketten.refresh();
    // The failure is reported only after the width resets, so widths are corrected even when the
    // rules fail.
    if (!check.failureKey.isEmpty())
        return fail(error, StoredMessageText(check.failureKey));
    return true;
}

bool TdmReport::saveRow(ClientDataset &rows, const QStringList &keyFields, const QString &addProcedure,
                        const QString &updateProcedure, const QString &deleteProcedure, const QVariantList &values)
{
    QString error;
    // For example, moving a label line from REGEL 2 to REGEL 3 changes the key. The line is then
    // deleted under (REPORT, 2, VOLGNR) and added with the new values in one transaction. If the
    // add fails, the commit is never reached.
    if (rows.state() == DatasetState::Insert)
        return shownWhenFailed(callProcedure(addProcedure, values, &error), error);
    QVariantList oldKey;
    bool keyChanged = false;
    for (const QString &field : keyFields) {
        // oldKey keeps the old values in keyFields order, which is the argument order of the
        // delete procedure.
        oldKey << rows.oldValue(field);
        keyChanged = keyChanged || rows.oldValue(field) != rows.value(field);
    }
    if (!keyChanged)
        return shownWhenFailed(callProcedure(updateProcedure, values, &error), error);
    Transaction transaction(connection());
    const bool moved = RunProcedure(deleteProcedure, oldKey, &transaction, &error) &&
                       RunProcedure(addProcedure, values, &transaction, &error) && commit(transaction, &error);
    return shownWhenFailed(moved, error);
}

bool TdmReport::callProcedure(const QString &procedure, const QVariantList &values, QString *error)
{
    Transaction transaction(connection());
    return RunProcedure(procedure, values, &transaction, error) && commit(transaction, error);
}

bool TdmReport::commit(Transaction &transaction, QString *error)
{
    // No query is at hand here, so the failure text comes from the database connection's last
    // error.
    return transaction.commit() || fail(error, writeErrorText(connection().database().lastError()));
}

bool TdmReport::saveLabelLine(ClientDataset &rows)
{
    // The values follow the argument order of SP_ETIKET_ADD and SP_ETIKET_UPD, which is
    // labelColumns order. Each length becomes hundredths and then stored text again, so a Money
    // value and a typed value are stored the same way. ATTRIB is passed as is.
    const QVariantList values{textValue(rows, QStringLiteral("REPORT")),
                              numberValue(rows, QStringLiteral("VOLGNR")),
                              textValue(rows, QStringLiteral("VELDNAAM")),
                              numberValue(rows, QStringLiteral("LETTERS")),
                              numberValue(rows, QStringLiteral("REGEL")),
                              textValue(rows, QStringLiteral("EXPRESSIE")),
                              textValue(rows, QStringLiteral("VELDTYPE")),
                              numberValue(rows, QStringLiteral("BANEN")),
                              numberValue(rows, QStringLiteral("RIJEN")),
                              StoredLengthText(hundredthsOf(rows.value(QStringLiteral("BAANBREED")))),
                              StoredLengthText(hundredthsOf(rows.value(QStringLiteral("TUSSENVERT")))),
                              StoredLengthText(hundredthsOf(rows.value(QStringLiteral("TUSSENHORI")))),
                              StoredLengthText(hundredthsOf(rows.value(QStringLiteral("RIJHOOGTE")))),
                              StoredLengthText(hundredthsOf(rows.value(QStringLiteral("LEFTMARGE")))),
                              StoredLengthText(hundredthsOf(rows.value(QStringLiteral("TOPMARGE")))),
                              numberValue(rows, QStringLiteral("LANDSCAPE")),
                              numberValue(rows, QStringLiteral("ISBEDRAG")),
                              rows.value(QStringLiteral("ATTRIB"))};
    // The delete procedure takes the key as REPORT, REGEL, VOLGNR.
    return saveRow(rows, labelKey, QStringLiteral("SP_ETIKET_ADD"), QStringLiteral("SP_ETIKET_UPD"),
                   QStringLiteral("SP_ETIKET_DEL"), values);
}

bool TdmReport::deleteLabelLine(ClientDataset &rows)
{
    QString error;
    // The key is sent in REPORT, REGEL, VOLGNR order, taken from the row's current values.
    return shownWhenFailed(callProcedure(QStringLiteral("SP_ETIKET_DEL"),
                                         {rows.value(QStringLiteral("REPORT")), rows.value(QStringLiteral("REGEL")),
                                          rows.value(QStringLiteral("VOLGNR"))},
                                         &error),
                           error);
}

bool TdmReport::saveListLine(ClientDataset &rows)
{
    // The values are in listColumns order, the argument order of SP_LIJSTEN_ADD and
    // SP_LIJSTEN_UPD.
    const QVariantList values{
        textValue(rows, QStringLiteral("REPORT")),     numberValue(rows, QStringLiteral("VOLGNR")),
        textValue(rows, QStringLiteral("VELDNAAM")),   numberValue(rows, QStringLiteral("LETTERS")),
        textValue(rows, QStringLiteral("KOP")),        textValue(rows, QStringLiteral("EXPRESSIE")),
        textValue(rows, QStringLiteral("VELDTYPE")),   numberValue(rows, QStringLiteral("TOTAL")),
        numberValue(rows, QStringLiteral("ISBEDRAG")), rows.value(QStringLiteral("ATTRIB"))};
    return saveRow(rows, listKey, QStringLiteral("SP_LIJSTEN_ADD"), QStringLiteral("SP_LIJSTEN_UPD"),
                   QStringLiteral("SP_LIJSTEN_DEL"), values);
}

bool TdmReport::deleteListLine(ClientDataset &rows)
{
    QString error;
    return shownWhenFailed(callProcedure(QStringLiteral("SP_LIJSTEN_DEL"),
                                         {rows.value(QStringLiteral("REPORT")), rows.value(QStringLiteral("VOLGNR"))},
                                         &error),
                           error);
}

bool TdmReport::saveSysLine(ClientDataset &rows)
{
    // Unlike a list line, a built-in list line has no VELDNAAM, so LETTERS follows VOLGNR
    // directly.
    const QVariantList values{
        textValue(rows, QStringLiteral("REPORT")),    numberValue(rows, QStringLiteral("VOLGNR")),
        numberValue(rows, QStringLiteral("LETTERS")), textValue(rows, QStringLiteral("KOP")),
        textValue(rows, QStringLiteral("EXPRESSIE")), textValue(rows, QStringLiteral("VELDTYPE")),
        numberValue(rows, QStringLiteral("TOTAL")),   numberValue(rows, QStringLiteral("ISBEDRAG")),
        rows.value(QStringLiteral("ATTRIB"))};
    return saveRow(rows, listKey, QStringLiteral("SP_SYSLIJST_ADD"), QStringLiteral("SP_SYSLIJST_UPD"),
                   QStringLiteral("SP_SYSLIJST_DEL"), values);
}

bool TdmReport::deleteSysLine(ClientDataset &rows)
{
    QString error;
    return shownWhenFailed(callProcedure(QStringLiteral("SP_SYSLIJST_DEL"),
                                         {rows.value(QStringLiteral("REPORT")), rows.value(QStringLiteral("VOLGNR"))},
                                         &error),
                           error);
}
