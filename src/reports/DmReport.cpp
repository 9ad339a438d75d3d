#include "DmReport.h"

#include "shared/Connection.h"
#include "shared/Messages.h"
#include "shared/Money.h"
#include "shared/Procedures.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QStringList labelKey{QStringLiteral("REPORT"), QStringLiteral("REGEL"), QStringLiteral("VOLGNR")};
const QStringList listKey{QStringLiteral("REPORT"), QStringLiteral("VOLGNR")};

const QString labelColumns = QStringLiteral("REPORT, VOLGNR, VELDNAAM, LETTERS, REGEL, EXPRESSIE, VELDTYPE, BANEN, "
                                            "RIJEN, BAANBREED, TUSSENVERT, TUSSENHORI, RIJHOOGTE, LEFTMARGE, "
                                            "TOPMARGE, LANDSCAPE, ISBEDRAG, ATTRIB");
const QString listColumns =
    QStringLiteral("REPORT, VOLGNR, VELDNAAM, LETTERS, KOP, EXPRESSIE, VELDTYPE, TOTAL, ISBEDRAG, ATTRIB");

// The datasets read their columns in the order the grid shows them.
const QString labelGridColumns = QStringLiteral("VELDNAAM, REGEL, VOLGNR, LETTERS, REPORT, EXPRESSIE, VELDTYPE, "
                                                "BANEN, RIJEN, BAANBREED, TUSSENVERT, TUSSENHORI, RIJHOOGTE, "
                                                "LEFTMARGE, TOPMARGE, LANDSCAPE, ISBEDRAG, ATTRIB");
const QString listGridColumns =
    QStringLiteral("VELDNAAM, VOLGNR, LETTERS, KOP, REPORT, EXPRESSIE, VELDTYPE, TOTAL, ISBEDRAG, ATTRIB");

QString tableOf(DefinitionKind kind)
{
    return kind == DefinitionKind::List ? QStringLiteral("LIJSTEN") : QStringLiteral("ETIKET");
}

// A text value to bind: empty text, never NULL, except for the attribute,
// which is absent on most lines.
QVariant textValue(const ClientDataset &rows, const QString &field)
{
    const QString text = rows.value(field).toString();
    return text.isNull() ? QStringLiteral("") : text;
}

QVariant numberValue(const ClientDataset &rows, const QString &field)
{
    const QVariant value = rows.value(field);
    return value.isValid() ? QVariant(value.toLongLong()) : QVariant(0);
}

int hundredthsOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return int(value.value<Money>().cents());
    const std::optional<Money> parsed = Money::parse(value.toString());
    return parsed ? int(parsed->cents()) : 0;
}

// The text Firebird reads into a NUMERIC(15,2) column.
QString decimalText(int hundredths)
{
    return Money::fromCents(hundredths).toString();
}

QVariantList geometryValues(const EtiketIndeling &geometry)
{
    return {int(geometry.lanes),
            int(geometry.rows),
            decimalText(geometry.labelWidth),
            decimalText(geometry.verticalGap),
            decimalText(geometry.horizontalGap),
            decimalText(geometry.labelHeight),
            decimalText(geometry.leftMargin),
            decimalText(geometry.topMargin),
            BoolToDb(geometry.landscape)};
}

EtiketIndeling geometryOf(const QSqlQuery &row)
{
    // Columns as in labelColumns: BANEN is the eighth.
    EtiketIndeling geometry;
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
    for (int column = 0; column < 7; ++column)
        values << row.value(column);
    values << geometryValues(geometry) << row.value(16) << row.value(17);
    return values;
}

void showWriteError(const QSqlError &error)
{
    ProcedureResult failure;
    failure.databaseText = error.databaseText();
    if (failure.isDuplicateKey())
        ShowStoredMessage(QStringLiteral("BestaatAl"));
    else
        Prompter::current().warning(failure.databaseText.isEmpty() ? error.text() : failure.shownText());
}

} // namespace

QString NormaliseReportName(const QString &typed)
{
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
    for (ClientDataset *dataset : {&Etiketten, &Lijsten, &SysLijst, &Report, &Gewyzigd})
        dataset->setConnection(connection);
    prepareEtiketten();
    prepareLijsten();
    prepareSysLijst();
}

Connection &TdmReport::connection() const
{
    return ownConnection ? *ownConnection : *Connection::defaultConnection();
}

void TdmReport::prepareEtiketten()
{
    ClientDataset &rows = Etiketten;
    rows.setQuery(QStringLiteral("select %1 from V_ETIKET order by REPORT, REGEL, VOLGNR").arg(labelGridColumns));
    rows.setIndexFieldNames(QStringLiteral("REPORT;REGEL;VOLGNR"));
    rows.setFieldInfo(ShownField(QStringLiteral("VELDNAAM"), QStringLiteral("Veldnaam"), 30));
    rows.setFieldInfo(ShownField(QStringLiteral("REGEL"), QStringLiteral("Regel"), 6));
    rows.setFieldInfo(ShownField(QStringLiteral("VOLGNR"), QStringLiteral("Volgnr"), 6));
    rows.setFieldInfo(ShownField(QStringLiteral("LETTERS"), QStringLiteral("Letters"), 6));
    for (const char *name : {"REPORT", "EXPRESSIE", "VELDTYPE", "BANEN", "RIJEN", "BAANBREED", "TUSSENVERT",
                             "TUSSENHORI", "RIJHOOGTE", "LEFTMARGE", "TOPMARGE", "LANDSCAPE", "ISBEDRAG", "ATTRIB"})
        rows.setFieldInfo(HiddenField(QLatin1String(name)));
    rows.setBeforePost([this](ClientDataset &dataset) { return saveLabelLine(dataset); });
    rows.setBeforeDelete([this](ClientDataset &dataset) { return deleteLabelLine(dataset); });
}

void TdmReport::prepareLijsten()
{
    ClientDataset &rows = Lijsten;
    rows.setQuery(QStringLiteral("select %1 from V_LIJSTEN order by REPORT, VOLGNR").arg(listGridColumns));
    rows.setIndexFieldNames(QStringLiteral("REPORT;VOLGNR"));
    rows.setFieldInfo(ShownField(QStringLiteral("VELDNAAM"), QStringLiteral("Veldnaam"), 30));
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
    rows.setQuery(QStringLiteral("SELECT * FROM V_SYSLIJST order by REPORT, VOLGNR"));
    rows.setIndexFieldNames(QStringLiteral("REPORT;VOLGNR"));
    rows.setBeforePost([this](ClientDataset &dataset) { return saveSysLine(dataset); });
    rows.setBeforeDelete([this](ClientDataset &dataset) { return deleteSysLine(dataset); });
}

ClientDataset &TdmReport::DefinitionRows(DefinitionKind kind)
{
    return kind == DefinitionKind::List ? Lijsten : Etiketten;
}

bool TdmReport::OpenDefinition(DefinitionKind kind, const QString &name)
{
    ClientDataset &rows = DefinitionRows(kind);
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

bool TdmReport::executeStatement(const QString &sql, const QVariantList &values)
{
    Transaction transaction(connection());
    QSqlQuery query = connection().query();
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok) {
        const QSqlError error = query.lastError();
        transaction.rollback();
        showWriteError(error);
        return false;
    }
    query.finish();
    return commit(transaction);
}

bool TdmReport::CopyDefinition(DefinitionKind kind, const QString &from, const QString &to)
{
    if (to.isEmpty() || DefinitionExists(kind, to)) {
        ShowStoredMessage(QStringLiteral("BestaatAl"));
        return false;
    }
    const QString columns = kind == DefinitionKind::List ? listColumns : labelColumns;
    const QString copied = QString(columns).replace(QStringLiteral("REPORT, "), QString());
    return executeStatement(QStringLiteral("insert into %1 (%2) select cast(? as varchar(%3)), %4 from %1 "
                                           "where REPORT = ?")
                                .arg(tableOf(kind), columns)
                                .arg(ReportNameLength)
                                .arg(copied),
                            {to, from});
}

bool TdmReport::DeleteDefinition(DefinitionKind kind, const QString &name)
{
    const QString procedure =
        kind == DefinitionKind::List ? QStringLiteral("SP_LIJSTEN_DELREPORT") : QStringLiteral("SP_ETIKET_DELREPORT");
    return callProcedure(procedure, {name});
}

std::optional<EtiketIndeling> TdmReport::LeesEtiketIndeling(const QString &name) const
{
    QSqlQuery query = connection().query();
    query.prepare(
        QStringLiteral("select first 1 %1 from V_ETIKET where REPORT = ? order by REGEL, VOLGNR").arg(labelColumns));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return std::nullopt;
    EtiketIndeling geometry = geometryOf(query);
    if (!DeriveMargins(geometry, CurrentPrinterPage(geometry.landscape)))
        ShowStoredMessage(QStringLiteral("InValid"), QStringLiteral("banen of rijen"));
    return geometry;
}

bool TdmReport::BewaarEtiketIndeling(const QString &name, const EtiketIndeling &geometry)
{
    Transaction transaction(connection());
    QSqlQuery query = connection().query();
    query.prepare(QStringLiteral("select %1 from V_ETIKET where REPORT = ?").arg(labelColumns));
    query.addBindValue(name);
    if (!query.exec()) {
        showWriteError(query.lastError());
        return false;
    }
    QList<QVariantList> lines;
    while (query.next()) {
        lines << labelLineValues(query, geometry);
    }
    query.finish();
    for (const QVariantList &values : lines)
        if (!ExecuteProcValues(QStringLiteral("SP_ETIKET_UPD"), values, &transaction))
            return false;
    if (!commit(transaction))
        return false;
    if (Etiketten.isOpen() && Etiketten.state() == DatasetState::Browse)
        Etiketten.refresh();
    return true;
}

bool TdmReport::AcceptLabelGeometry(const QString &name, const EtiketIndeling &geometry, const PrinterPage &page)
{
    using Result = LabelGeometryCheck::Result;
    const LabelGeometryCheck check = CheckLabelGeometry(geometry, page);
    switch (check.result) {
    case Result::TooWide:
        ShowStoredMessage(QStringLiteral("BreedFout"), CentimetreText(page.width));
        return false;
    case Result::TooHigh:
        ShowStoredMessage(QStringLiteral("HoogteFout"), CentimetreText(page.height));
        return false;
    case Result::NoLanesOrRows:
        ShowStoredMessage(QStringLiteral("BaanRyFout"));
        return false;
    case Result::OutsidePrintable:
        if (!AskConfirmation(OutsidePrintableQuestion(check.sidesOutside)))
            return false;
        break;
    case Result::Fits:
        break;
    }
    return BewaarEtiketIndeling(name, geometry);
}

bool TdmReport::ApplyKixRules(const QString &name, int labelWidth)
{
    QSqlQuery query = connection().query();
    query.prepare(QStringLiteral("select %1 from V_ETIKET where REPORT = ? order by REGEL, VOLGNR").arg(labelColumns));
    query.addBindValue(name);
    if (!query.exec())
        return false;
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
        values[3] = KixLetters;
        if (!callProcedure(QStringLiteral("SP_ETIKET_UPD"), values))
            return false;
        ShowInformation(QStringLiteral("Controle etiketindeling"), KixWidthResetText(oldLetters));
    }
    if (!check.widthResets.isEmpty() && Etiketten.isOpen() && Etiketten.state() == DatasetState::Browse)
        Etiketten.refresh();
    if (!check.failureKey.isEmpty()) {
        ShowStoredMessage(check.failureKey);
        return false;
    }
    return true;
}

bool TdmReport::saveRow(ClientDataset &rows, const QStringList &keyFields, const QString &addProcedure,
                        const QString &updateProcedure, const QString &deleteProcedure, const QVariantList &values)
{
    if (rows.state() == DatasetState::Insert)
        return callProcedure(addProcedure, values);
    QVariantList oldKey;
    bool keyChanged = false;
    for (const QString &field : keyFields) {
        oldKey << rows.oldValue(field);
        keyChanged = keyChanged || rows.oldValue(field) != rows.value(field);
    }
    if (!keyChanged)
        return callProcedure(updateProcedure, values);
    Transaction transaction(connection());
    if (!ExecuteProcValues(deleteProcedure, oldKey, &transaction) ||
        !ExecuteProcValues(addProcedure, values, &transaction))
        return false;
    return commit(transaction);
}

bool TdmReport::callProcedure(const QString &procedure, const QVariantList &values)
{
    Transaction transaction(connection());
    return ExecuteProcValues(procedure, values, &transaction) && commit(transaction);
}

bool TdmReport::commit(Transaction &transaction)
{
    if (transaction.commit())
        return true;
    showWriteError(connection().database().lastError());
    return false;
}

bool TdmReport::saveLabelLine(ClientDataset &rows)
{
    const QVariantList values{textValue(rows, QStringLiteral("REPORT")),
                              numberValue(rows, QStringLiteral("VOLGNR")),
                              textValue(rows, QStringLiteral("VELDNAAM")),
                              numberValue(rows, QStringLiteral("LETTERS")),
                              numberValue(rows, QStringLiteral("REGEL")),
                              textValue(rows, QStringLiteral("EXPRESSIE")),
                              textValue(rows, QStringLiteral("VELDTYPE")),
                              numberValue(rows, QStringLiteral("BANEN")),
                              numberValue(rows, QStringLiteral("RIJEN")),
                              decimalText(hundredthsOf(rows.value(QStringLiteral("BAANBREED")))),
                              decimalText(hundredthsOf(rows.value(QStringLiteral("TUSSENVERT")))),
                              decimalText(hundredthsOf(rows.value(QStringLiteral("TUSSENHORI")))),
                              decimalText(hundredthsOf(rows.value(QStringLiteral("RIJHOOGTE")))),
                              decimalText(hundredthsOf(rows.value(QStringLiteral("LEFTMARGE")))),
                              decimalText(hundredthsOf(rows.value(QStringLiteral("TOPMARGE")))),
                              numberValue(rows, QStringLiteral("LANDSCAPE")),
                              numberValue(rows, QStringLiteral("ISBEDRAG")),
                              rows.value(QStringLiteral("ATTRIB"))};
    // The delete procedure takes the key as REPORT, REGEL, VOLGNR.
    return saveRow(rows, labelKey, QStringLiteral("SP_ETIKET_ADD"), QStringLiteral("SP_ETIKET_UPD"),
                   QStringLiteral("SP_ETIKET_DEL"), values);
}

bool TdmReport::deleteLabelLine(ClientDataset &rows)
{
    return callProcedure(QStringLiteral("SP_ETIKET_DEL"),
                         {rows.value(QStringLiteral("REPORT")), rows.value(QStringLiteral("REGEL")),
                          rows.value(QStringLiteral("VOLGNR"))});
}

bool TdmReport::saveListLine(ClientDataset &rows)
{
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
    return callProcedure(QStringLiteral("SP_LIJSTEN_DEL"),
                         {rows.value(QStringLiteral("REPORT")), rows.value(QStringLiteral("VOLGNR"))});
}

bool TdmReport::saveSysLine(ClientDataset &rows)
{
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
    return callProcedure(QStringLiteral("SP_SYSLIJST_DEL"),
                         {rows.value(QStringLiteral("REPORT")), rows.value(QStringLiteral("VOLGNR"))});
}
