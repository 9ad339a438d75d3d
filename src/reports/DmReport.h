#pragma once

#include "LabelGeometry.h"
#include "data/ClientDataset.h"

#include <QObject>
#include <QStringList>
#include <optional>

class Connection;
class Transaction;

// The two kinds of user definition; the number is the definition window's mode.
enum class DefinitionKind { List = 0, Label = 1 };

inline constexpr int ReportNameLength = 30;

// A typed definition name as it is stored: trimmed, upper case, at most 30
// characters.
QString NormaliseReportName(const QString &typed);

// The report data module: the definitions of lists and labels and the column
// layouts of the built-in lists. Every write goes through the definition
// procedures with bound values and is committed at once; a failed write is
// shown and the row stays in edit.
class TdmReport : public QObject
{
    Q_OBJECT

public:
    // Works on the default connection unless given one.
    explicit TdmReport(Connection *connection = nullptr, QObject *parent = nullptr);

    ClientDataset Etiketten;
    ClientDataset Lijsten;
    ClientDataset SysLijst;
    // For the printing, which sets their command text.
    ClientDataset Report;
    ClientDataset Gewyzigd;

    ClientDataset &DefinitionRows(DefinitionKind kind);

    // Opens the dataset of the kind on the rows of one definition.
    bool OpenDefinition(DefinitionKind kind, const QString &name);
    // The names of the definitions of a kind, in order.
    QStringList DefinitionNames(DefinitionKind kind) const;
    bool DefinitionExists(DefinitionKind kind, const QString &name) const;
    // Copies every row of a definition under a new name in one statement.
    // A name that is already in use is refused ("BestaatAl").
    bool CopyDefinition(DefinitionKind kind, const QString &from, const QString &to);
    bool DeleteDefinition(DefinitionKind kind, const QString &name);

    // The sheet geometry from the first row of a label definition, its bottom
    // and right margins derived for the printer's page; nothing when the
    // definition has no rows.
    std::optional<EtiketIndeling> LeesEtiketIndeling(const QString &name) const;
    // Writes the geometry into every row of a label definition at once.
    bool BewaarEtiketIndeling(const QString &name, const EtiketIndeling &geometry);

    // Checks a sheet before it is saved: a sheet that does not fit is refused
    // with its message; one outside the printable area is saved only when the
    // user agrees. On success the geometry is stored in every row.
    bool AcceptLabelGeometry(const QString &name, const EtiketIndeling &geometry, const PrinterPage &page);

    // The Kix rules over the rows of a label definition: a Kix line that is
    // not 18 characters wide is set back (with a message); false, after its
    // message, when the label is too narrow or the Kix line shares its line.
    bool ApplyKixRules(const QString &name, int labelWidth);

private:
    Connection &connection() const;
    void prepareEtiketten();
    void prepareLijsten();
    void prepareSysLijst();
    bool saveLabelLine(ClientDataset &rows);
    bool deleteLabelLine(ClientDataset &rows);
    bool saveListLine(ClientDataset &rows);
    bool deleteListLine(ClientDataset &rows);
    bool saveSysLine(ClientDataset &rows);
    bool deleteSysLine(ClientDataset &rows);
    // Saves the edited row: inserted with add, updated in place, or, when its
    // key changed, removed under the old key and added under the new one.
    bool saveRow(ClientDataset &rows, const QStringList &keyFields, const QString &addProcedure,
                 const QString &updateProcedure, const QString &deleteProcedure, const QVariantList &values);
    bool executeStatement(const QString &sql, const QVariantList &values);
    // Calls a procedure in a unit of work of its own (or the open one).
    bool callProcedure(const QString &procedure, const QVariantList &values);
    bool commit(Transaction &transaction);

    Connection *ownConnection = nullptr;
};
