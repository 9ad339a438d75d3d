#pragma once

#include "shared/Money.h"
#include "shared/NumberRules.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class ClientDataset;
class Connection;

// The five code tables kept in one maintenance dialog, in the order of its pages.
enum class CodeTable { Titels = 0, Cats = 1, PCTabel = 2, BedragCode = 3, LftGroep = 4 };

struct CodeTableInfo
{
    CodeTable table;
    QString title;           // the page title
    int helpContext;         // of the page
    QString keyField;        // the field that identifies a row
    QString procedurePrefix; // "SP_TITELS": _ADD, _UPD and _DEL follow
    bool carriedByMembers;   // deleting an item removes it from the members
};

const CodeTableInfo &CodeTableInfoOf(CodeTable table);

// The values of the row being posted in the order the table's add or update
// procedure takes them: for an update the key the row had before the edit
// comes last (the age groups add the registration fee first and the age last).
QVariantList CodeTableProcedureValues(CodeTable table, const ClientDataset &row);

// Writes the row being posted through the table's add or update procedure.
// Amounts outside their range are refused with the range's message; errors
// of the procedure are shown. The dataset's before-post hook.
bool PostCodeRow(CodeTable table, ClientDataset &row);
// Removes the current row through the table's delete procedure.
bool DeleteCodeRow(CodeTable table, ClientDataset &row);

// The values of the group row being posted, in the order SP_GROEPEN_ADD takes
// them; SP_GROEPEN_UPD takes the code the row had before the edit first.
QVariantList GroupProcedureValues(const ClientDataset &row);
bool PostGroupRow(ClientDataset &row);
bool DeleteGroupRow(ClientDataset &row);

// --- Typed values -------------------------------------------------------------

// An amount as typed in a code table (ReadAmountText with 6 digits), the
// refusal shown.
std::optional<Money> AmountFromText(const QString &text, bool negativeAllowed);
// The range's message for the amount, or an empty text when it fits.
QString CodeAmountRangeError(Money amount, bool negativeAllowed);

// The lowest age of an age group as typed (ReadWholeNumberText from 0 to 99),
// the refusal shown.
std::optional<int> AgeFromText(const QString &text);

// --- Group memberships ----------------------------------------------------------

// The codes of the member's groups, in code order.
QStringList ReadGroupMemberships(Connection &connection, qint64 recordId);
// Gives the member exactly the groups of codes: memberships no longer chosen
// are removed and new ones added, in one transaction (joining the caller's).
// Errors are shown; nothing is written on failure.
bool WriteGroupMemberships(Connection &connection, qint64 recordId, const QStringList &codes);

// Writes "Diversen"/"UseGroepen": whether at least one group exists. Returns
// that, or nothing when the groups could not be counted.
std::optional<bool> UpdateGroupsInUse(Connection &connection);
bool GroupsInUse();

// --- Standard values for new members ----------------------------------------------

struct StandardValues
{
    QString betaalwijze;   // "K", "A" or "I"
    QString betaalperiode; // one of the payment period letters
    QString bedragcode;
    QString cat;
};

// The values a new member receives, with the defaults the new-member handler
// uses when none is stored ("A" and "J").
StandardValues ReadStandardValues();
bool WriteStandardValues(const StandardValues &values);

// The payment methods of the standard values, in the order they are offered.
inline const QString PaymentMethodLetters = QStringLiteral("KAI");
QStringList PaymentMethodNames();
