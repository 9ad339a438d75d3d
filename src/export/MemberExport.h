#pragma once

#include "ExportDataset.h"
#include "selections/SelectionByName.h"
#include "selections/SelectionTypes.h"

#include <QString>
#include <QStringList>
#include <optional>

class Connection;
class Progress;
class TdmLeden;

// The field names of a list definition (LIJSTEN), in its order; nothing, with
// the reason, when there is no definition of that name.
std::optional<QStringList> ListDefinitionFields(Connection &connection, const QString &name, QString *error);

struct MemberExportOptions
{
    QString fileName;
    ExportFormat format = ExportFormat::Xml;
    // A list definition whose fields are exported; every visible member field when empty.
    QString definition;
    // A member selection; every member when not given.
    std::optional<SelectionResult> selection;
    QString indexFieldNames = QStringLiteral("NAAM;VOORLETTERS");
};

// Exports the members of the current set (or of the history when the data
// module reads history) that the selection chooses.
ExportResult ExportMembers(TdmLeden &data, const MemberExportOptions &options, Progress *progress = nullptr);
