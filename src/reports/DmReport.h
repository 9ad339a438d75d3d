#pragma once

#include "LabelGeometry.h"
#include "data/ClientDataset.h"

#include <QObject>
#include <QStringList>
#include <optional>

class Connection;
class Transaction;

// The two kinds of user definition; the number is the mode of the command
// that opens the definition window.
enum class DefinitionKind { List = 0, Label = 1 };

inline constexpr int ReportNameLength = 30;

// A typed definition name as it is stored: trimmed, upper case, at most 30
// characters.
QString NormaliseReportName(const QString &typed);

// The report data module: the definitions of lists and labels and the column
// layouts of the built-in lists. Every write goes through the definition
// procedures with bound values and is committed at once. The functions below
// report a failure in error (when given) for the caller to show; a post or
// delete of a definition row shows its own, and the row stays in edit.
class TdmReport : public QObject
{
    Q_OBJECT

public:
    // Works on the default connection unless given one.
    explicit TdmReport(Connection *connection = nullptr, QObject *parent = nullptr);

    ClientDataset Etiketten; // the rows of the label definitions, one per printed line
    ClientDataset Lijsten;   // the rows of the list definitions, one per column
    ClientDataset SysLijst;  // the column layouts of the built-in bookkeeping and invoice lists
    // For the printing, which sets their command text.
    ClientDataset Report;   // the rows of a list or label being printed
    ClientDataset Gewyzigd; // the rows of a printed change report

    ClientDataset &DefinitionRows(DefinitionKind kind);

    // Opens the dataset of the kind on the rows of one definition.
    bool OpenDefinition(DefinitionKind kind, const QString &name);
    // The names of the definitions of a kind, in order.
    QStringList DefinitionNames(DefinitionKind kind) const;
    bool DefinitionExists(DefinitionKind kind, const QString &name) const;
    // Copies every row of a definition under a new name in one statement.
    // A name that is already in use is refused ("BestaatAl").
    bool CopyDefinition(DefinitionKind kind, const QString &from, const QString &to, QString *error = nullptr);
    bool DeleteDefinition(DefinitionKind kind, const QString &name, QString *error = nullptr);

    // The sheet geometry from the first row of a label definition, its bottom
    // and right margins derived for the printer's page; nothing when the
    // definition has no rows. problem (when given) tells when the margins do
    // not fit the page ("InValid"); the geometry is returned all the same.
    std::optional<EtiketIndeling> LeesEtiketIndeling(const QString &name, QString *problem = nullptr) const;
    // Writes the geometry into every row of a label definition at once.
    bool BewaarEtiketIndeling(const QString &name, const EtiketIndeling &geometry, QString *error = nullptr);

    // Checks a sheet before it is saved: a sheet that does not fit is refused
    // with its message in error; one outside the printable area is saved only
    // when the user agrees. On success the geometry is stored in every row.
    bool AcceptLabelGeometry(const QString &name, const EtiketIndeling &geometry, const PrinterPage &page,
                             QString *error = nullptr);

    // The Kix rules over the rows of a label definition: a Kix line that is
    // not 18 characters wide is set back (with a notice); false, with the
    // message in error, when the label is too narrow or the Kix line shares
    // its line.
    bool ApplyKixRules(const QString &name, int labelWidth, QString *error = nullptr);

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
    bool executeStatement(const QString &sql, const QVariantList &values, QString *error);
    // Calls a procedure in a unit of work of its own (or the open one).
    bool callProcedure(const QString &procedure, const QVariantList &values, QString *error);
    bool commit(Transaction &transaction, QString *error);

    Connection *ownConnection = nullptr;
};
