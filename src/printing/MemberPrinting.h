#pragma once

#include "LabelJob.h"
#include "ListJob.h"
#include "PrintData.h"
#include "data/ClientDataset.h"
#include "selections/SelectionTypes.h"

#include <memory>
#include <optional>

class Connection;
class TdmLeden;

// The columns of a list definition (LIJSTEN) or of a built-in list
// (SYSLIJST) in VOLGNR order; nothing, with the reason, when there is none.
std::optional<QList<ListColumnDefinition>> ReadListDefinition(Connection &connection, const QString &name,
                                                              QString *error);
std::optional<QList<ListColumnDefinition>> ReadSystemList(Connection &connection, const QString &name, QString *error);
// The fields and sheet of a label definition (ETIKET).
std::optional<QList<LabelFieldDefinition>> ReadLabelDefinition(Connection &connection, const QString &name,
                                                               EtiketIndeling *geometry, QString *error);

// The member orders of the print dialog ("Volgorde").
enum class MemberPrintOrder { Name, MemberNumber, Postcode, Own };

struct MemberPrintOptions
{
    QString definition;
    std::optional<SelectionResult> selection;
    MemberPrintOrder order = MemberPrintOrder::Name;
    QString ownOrder;       // "GEBOREN;NAAM" for MemberPrintOrder::Own
    bool withCells = false; // "Met vakjes", or label frames
    bool trialPage = false; // "Proefpagina"
    bool landscape = false;
    int startPosition = 1; // labels: the first label used on the first sheet
    qint64 onlyMember = 0; // the label of one member (the member card), 0 for all
};

// A member list or label sheet ready to print: the members read and
// selected, the definition read. Keeps the rows the job prints.
class MemberPrint
{
public:
    enum class Kind { List, Labels };

    MemberPrint();
    ~MemberPrint();
    // False, with the reason, when the definition does not exist or the
    // selection leaves no member.
    bool prepare(TdmLeden &members, Kind kind, const MemberPrintOptions &options, QString *error);
    PrintJob &job() { return *printJob; }
    int memberCount() const { return rows.recordCount(); }

private:
    ClientDataset rows;
    std::unique_ptr<DatasetPrintData> data;
    std::unique_ptr<PrintJob> printJob;
};

// "Volgorde: Naam" as the list header shows an order.
QString MemberOrderText(MemberPrintOrder order, const QString &ownOrder);
