#pragma once

#include "shared/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

// The three federation tables built from the stored schemas: BNDLEDEN (the
// members' federation-specific values), TEVERZENDEN (the queue of outgoing
// requests) and ONTVANGEN (received messages).

// One schema element as a column definition (from BND_FIELDINFO or ALL_FIELDINFO).
struct FieldInfo
{
    QString veldNaam;
    QString veldType;
    int minOccurs = 1;
    int maxOccurs = 1;
    int length = -1;
};

// A column as the table is to hold it.
struct ColumnDefinition
{
    QString name;
    QString sqlType;    // "VARCHAR(40)", "INTEGER", "BLOB SUB_TYPE TEXT", ...
    int textLength = 0; // VARCHAR length, 0 for other types
};

// The column type of an element. Texts: the length facet; else 4096 for an
// unbounded element; else 256 per occurrence. A text too long for a VARCHAR
// in a UTF8 row becomes BLOB text. Types other than integer, date and
// dateTime hold their values as text.
ColumnDefinition ColumnFor(const FieldInfo &field);

// The columns each table is to have, after its fixed ones: the elements of
// the newest schema of every federation and function, each name once (the
// widest definition wins). Long texts become BLOB text while the row would
// pass Firebird's row size.
struct FederationTableDesign
{
    QList<ColumnDefinition> bndLeden;
    QList<ColumnDefinition> teVerzenden;
    QList<ColumnDefinition> ontvangen;
};
bool DesignFederationTables(Connection &connection, FederationTableDesign *design, QString *error);

// Creates each table that does not exist and alters each that does: adds the
// missing columns, widens texts that have grown, and drops the columns no
// schema names any longer (never the fixed ones). New columns allow NULL:
// the member card checks required elements against the schema. Runs in the
// connection's open transaction; the statements run are added to executed.
bool BuildFederationTables(Connection &connection, QStringList *executed, QString *error);

// The statements BuildFederationTables would run for one table, given the
// existing columns (name and VARCHAR length, 0 for other types; empty when
// the table does not exist).
QStringList FederationTableStatements(const QString &table, const QList<ColumnDefinition> &wanted,
                                      const QList<ColumnDefinition> &existing);

// BNDINST describes the BNDLEDEN columns for the member card: a row per
// column after RECORD_ID. Rows of columns that are gone are removed, rows
// of new columns added; the settings of the others are kept. added tells
// whether rows were added.
bool RefreshFederationFieldSettings(Connection &connection, bool *added, QString *error);
