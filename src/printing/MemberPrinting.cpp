/*
 * Reads list and label definitions from the database and turns a member print request into a ready
 * ListJob or LabelJob. prepare first reads the definition: columns for a list, or fields plus
 * sheet geometry for labels. It then opens the member rows, narrows them by the saved selection
 * and, for a single member, by a RECORD_ID filter, and sets their order. Only after that does it
 * wrap the rows in DatasetPrintData for the job. MemberPrint owns the rows, the data and the job
 * together, and ListJob keeps a reference to the PrintData it is given, so the data must outlive
 * the job.
 */
#include "MemberPrinting.h"

#include "core/QrxSysteemVar.h"
#include "members/DmLeden.h"
#include "members/FindOrders.h"
#include "reports/DmReport.h"
#include "selections/ApplySelection.h"
#include "shared/Connection.h"
#include "shared/Money.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// An invalid value counts as off, and so does zero. Any value whose toInt is non-zero counts as
// on. Text that toInt cannot read gives 0, so it is off.
bool isOn(const QVariant &value)
{
    return value.isValid() && value.toInt() != 0;
}

// Shared reader for both column views. The view name is spliced into the SQL as text, so callers
// pass only their fixed view names, while the definition name is bound as a value. The name is
// matched trimmed and upper-cased, so " ledenlijst" finds LEDENLIJST. Rows arrive in VOLGNR order,
// which is the order of the returned list.
std::optional<QList<ListColumnDefinition>> readColumns(Connection &connection, const QString &view, const QString &name,
                                                       QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT KOP, LETTERS, VELDTYPE, EXPRESSIE, TOTAL, ISBEDRAG, ATTRIB FROM %1 "
                                 "WHERE REPORT = ? ORDER BY VOLGNR")
                      .arg(view));
    query.addBindValue(name.trimmed().toUpper());
    if (!query.exec()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    QList<ListColumnDefinition> columns;
    while (query.next()) {
        ListColumnDefinition column;
        column.heading = query.value(0).toString().trimmed();
        column.letters = query.value(1).toInt();
        const QString type = query.value(2).toString().trimmed();
        // An empty VELDTYPE falls back to 'C', the struct's default; otherwise only the first
        // character is kept.
        column.type = type.isEmpty() ? u'C' : type.at(0);
        column.expression = query.value(3).toString();
        column.total = isOn(query.value(4));
        column.amount = isOn(query.value(5));
        column.attributes = query.value(6).toString().trimmed();
        columns << column;
    }
    // A name with no rows is reported as unknown rather than returned as an empty list, so callers
    // never receive a list without columns.
    if (columns.isEmpty()) {
        *error = QStringLiteral("Er is geen lijstdefinitie met de naam %1.").arg(name.trimmed().toUpper());
        return std::nullopt;
    }
    return columns;
}

// Parses a stored sheet measurement with Money::parse and keeps its cents, that is, hundredths of
// the stored unit. Text that does not parse gives 0.
int hundredths(const QVariant &value)
{
    const std::optional<Money> money = Money::parse(value.toString());
    return money ? int(money->cents()) : 0;
}

// Name and Postcode order go through MemberIndexFieldNames, the member number sorts directly on
// LIDNR, and Own passes the user's text through unchanged. The trailing empty string is reached
// only for a value outside the enum.
QString indexFor(MemberPrintOrder order, const QString &ownOrder)
{
    switch (order) {
    case MemberPrintOrder::Name:
        return MemberIndexFieldNames(QStringLiteral("NAAM"));
    case MemberPrintOrder::MemberNumber:
        return QStringLiteral("LIDNR");
    case MemberPrintOrder::Postcode:
        return MemberIndexFieldNames(QStringLiteral("POSTCODE"));
    case MemberPrintOrder::Own:
        return ownOrder;
    }
    return QString();
}

} // namespace

std::optional<QList<ListColumnDefinition>> ReadListDefinition(Connection &connection, const QString &name,
                                                              QString *error)
{
    // Differs from ReadSystemList only in the view it reads.
    return readColumns(connection, QStringLiteral("V_LIJSTEN"), name, error);
}

std::optional<QList<ListColumnDefinition>> ReadSystemList(Connection &connection, const QString &name, QString *error)
{
    return readColumns(connection, QStringLiteral("V_SYSLIJST"), name, error);
}

std::optional<QList<LabelFieldDefinition>> ReadLabelDefinition(Connection &connection, const QString &name,
                                                               EtiketIndeling *geometry, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT REGEL, VOLGNR, LETTERS, EXPRESSIE, ATTRIB, BANEN, RIJEN, BAANBREED, "
                                 "TUSSENVERT, TUSSENHORI, RIJHOOGTE, LEFTMARGE, TOPMARGE, LANDSCAPE FROM V_ETIKET "
                                 "WHERE REPORT = ? ORDER BY REGEL, VOLGNR"));
    // Label names go through NormaliseReportName, not the trim-and-upper-case used for list
    // columns.
    query.addBindValue(NormaliseReportName(name));
    if (!query.exec()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    QList<LabelFieldDefinition> fields;
    while (query.next()) {
        // Sheet geometry is read from the first row only, in REGEL, VOLGNR order; the same columns
        // on later rows are ignored. If no row exists, geometry is left untouched.
        if (fields.isEmpty()) {
            geometry->lanes = quint16(query.value(5).toInt());
            geometry->rows = quint16(query.value(6).toInt());
            geometry->labelWidth = hundredths(query.value(7));
            geometry->verticalGap = hundredths(query.value(8));
            geometry->horizontalGap = hundredths(query.value(9));
            geometry->labelHeight = hundredths(query.value(10));
            geometry->leftMargin = hundredths(query.value(11));
            geometry->topMargin = hundredths(query.value(12));
            geometry->landscape = isOn(query.value(13));
        }
        LabelFieldDefinition field;
        field.regel = query.value(0).toInt();
        field.volgnr = query.value(1).toInt();
        field.letters = query.value(2).toInt();
        field.expression = query.value(3).toString();
        field.attributes = query.value(4).toString().trimmed();
        fields << field;
    }
    if (fields.isEmpty()) {
        *error = QStringLiteral("Er is geen etiketdefinitie met de naam %1.").arg(NormaliseReportName(name));
        return std::nullopt;
    }
    return fields;
}

QString MemberOrderText(MemberPrintOrder order, const QString &ownOrder)
{
    switch (order) {
    case MemberPrintOrder::Name:
        return QStringLiteral("Volgorde: Naam");
    case MemberPrintOrder::MemberNumber:
        return QStringLiteral("Volgorde: Lidnummer");
    case MemberPrintOrder::Postcode:
        return QStringLiteral("Volgorde: Postcode");
    case MemberPrintOrder::Own:
        // The user's order text is appended as typed, e.g. "Volgorde: GEBOREN;NAAM".
        return QStringLiteral("Volgorde: ") + ownOrder;
    }
    return QString();
}

MemberPrint::MemberPrint()
    : rows(QStringLiteral("AfdrukLeden"))
{}

MemberPrint::~MemberPrint() = default;

bool MemberPrint::prepare(TdmLeden &members, Kind kind, const MemberPrintOptions &options, QString *error)
{
    // Uses the process-wide default connection; RunPrintCommand sets it before calling here.
    Connection *connection = Connection::defaultConnection();
    if (!connection) {
        *error = QStringLiteral("Er is geen verbinding met de database.");
        return false;
    }
    std::optional<QList<ListColumnDefinition>> columns;
    std::optional<QList<LabelFieldDefinition>> fields;
    EtiketIndeling geometry;
    if (kind == Kind::List)
        columns = ReadListDefinition(*connection, options.definition, error);
    else
        fields = ReadLabelDefinition(*connection, options.definition, &geometry, error);
    // Only one of the two reads runs, so this fails exactly when that read failed, and the reader
    // has already filled error.
    if (!columns && !fields)
        return false;

    if (!members.OpenMemberDataset(rows, members.BuildMemberQuery(true))) {
        *error = rows.lastError();
        return false;
    }
    // A selection is applied only when it has a non-blank condition or is a group selection.
    // Otherwise every member stays in, although the selection's description still goes into the
    // list header below.
    if (options.selection &&
        (!options.selection->condition.trimmed().isEmpty() || options.selection->isGroupSelection()) &&
        !ApplySelection(rows, *options.selection)) {
        *error = QStringLiteral("De selectie %1 kan niet worden gebruikt.").arg(options.selection->description);
        return false;
    }
    // The single-member filter is ANDed onto any filter the selection left, in parentheses so an
    // OR inside it cannot escape. For example, "A OR B" with member 42 becomes "(A OR B) AND
    // RECORD_ID = 42".
    if (options.onlyMember != 0) {
        QString filterError;
        const QString only = QStringLiteral("RECORD_ID = %1").arg(options.onlyMember);
        const QString combined = rows.isFiltered() && !rows.filter().isEmpty()
                                     ? QStringLiteral("(%1) AND %2").arg(rows.filter(), only)
                                     : only;
        if (!rows.setFilter(combined, &filterError) || !rows.setFiltered(true)) {
            *error = filterError;
            return false;
        }
    }
    // The order is set after filtering. The failure message names ownOrder, which carries text
    // only for the Own order.
    if (!rows.setIndexFieldNames(indexFor(options.order, options.ownOrder))) {
        *error = QStringLiteral("De volgorde %1 kan niet worden gebruikt.").arg(options.ownOrder);
        return false;
    }
    // Checked last, so it catches a selection or single-member filter that left no rows.
    if (rows.isEmpty()) {
        *error = QStringLiteral("Geen records gevonden");
        return false;
    }
    data = std::make_unique<DatasetPrintData>(rows);
    if (kind == Kind::List) {
        ListJobOptions listOptions;
        listOptions.title = NormaliseReportName(options.definition);
        listOptions.clubName = SysVars().GetClubData(TQrxSysteemVar::ClubItem::Name);
        listOptions.sortText = MemberOrderText(options.order, options.ownOrder);
        if (options.selection)
            listOptions.selectionText = options.selection->description;
        listOptions.withCells = options.withCells;
        listOptions.trialPage = options.trialPage;
        listOptions.landscape = options.landscape;
        // The page length comes from the layout setting; 0 keeps the paper's own length.
        listOptions.fixedPageLength = SysVars().ReadLayoutNumber(QStringLiteral("VastePaginaLengte"), 0);
        printJob = std::make_unique<ListJob>(*columns, *data, listOptions);
    } else {
        LabelJobOptions labelOptions;
        labelOptions.title = NormaliseReportName(options.definition);
        // The one withCells option becomes cell boxes for lists and label frames for labels.
        // Labels take their orientation from the stored geometry, not from options.landscape.
        labelOptions.withFrames = options.withCells;
        labelOptions.trialPage = options.trialPage;
        labelOptions.startPosition = options.startPosition;
        printJob = std::make_unique<LabelJob>(geometry, *fields, *data, labelOptions);
    }
    return true;
}
