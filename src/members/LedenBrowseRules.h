#pragma once

#include <QString>
#include <QStringList>

class ClientDataset;
class Connection;
class TdmLeden;
struct FieldInfo;
struct MemberFieldDefinitions;

// The rules of the member list, free of widgets: which columns it shows and
// lets the user edit, and how a row edited in the grid is put right, checked
// and saved.

// The fields chosen for the list window (V_INSTELKOLOM, OPLIJST) in their
// order (SORTLIJST), without GEMERKT, which the list always shows first, and
// without the fields the member dataset hides (extra fields switched off).
QStringList MemberListColumns(Connection &connection, const QList<FieldInfo> &memberFields);

// Whether the grid lets the user edit the field: the member's own data as it
// is typed, and the club's extra and federation fields. Never the codes the
// program manages or derives (mark, record id, house-number text, household
// flags, history, change code, federation number, dates and status, totals,
// birthday, memo) nor the codes chosen from a table (title, amount code,
// category), nor cancelling or federation membership, which the member card
// does with their consequences.
bool IsListEditableField(const QString &field, const MemberFieldDefinitions &definitions);

// The tidying of a column the user leaves while the row is being edited:
// STRAAT, NAAM and EXTRANAAM begin with a capital, LIDNR is normalised as a
// member number.
void ApplyColumnLeaveRule(ClientDataset &members, const QString &field);

// Puts the row being edited right before it is written: a changed valid
// postcode as "1234 AB" with the place the postcode table gives (a postcode
// the table does not know keeps the place) and no country; GESLACHT, STRAAT
// and EXTRANAAM beginning with a capital; LIDNR normalised; VOORLETTERS in
// capitals; BGNUMMER normalised as an account number. When a step fails,
// "Er gaat iets fout bij het formatteren van de veldinhoud" is shown, the
// remaining steps are skipped and false is returned.
bool NormaliseListRow(ClientDataset &members);

// The field checks of the member record in their fixed order (GESLACHT,
// LIDNR, EMAIL, GEBOREN, POSTCODE, HUISNUMMER, CONTRIBUTIE, BGNUMMER,
// BETAALWIJZE, BETAALPER), then the record checks of a save. The first that
// fails is shown and gives false.
bool ValidateListRow(TdmLeden &data, ClientDataset &members);

// Normalises, checks and saves the row being edited through the one member
// save of the data module (record checks, change code, federation status and
// dates, household and federation consequences, in one transaction).
// Whether normalising succeeds or not, the checks decide; a refused row stays
// in edit. True when nothing was being edited.
bool SaveListRow(TdmLeden &data, ClientDataset &members);

// "12/500", with " *" when the member's GEWIJZIGD is -1 (changed since the
// last changed-records file); "0/0" for an empty or closed dataset.
QString ListCounterText(const ClientDataset &members);
