#pragma once

#include "shared/Connection.h"

#include <QString>

inline const QString RemoveSchemasQuestion = QStringLiteral(
    "LET OP: alle schema-informatie wordt uit de database verwijderd, inclusief de bondsgegevens van alle leden en "
    "de gegevens van verzonden en ontvangen mutaties. \n\nU kunt geen gegevens meer uitwisselen met de bond via "
    "Kolibri (totdat nieuwe schema's zijn ingelezen). \n\nWeet u zeker dat u alle schema's wilt verwijderen?");
inline const QString SchemasRemovedText = QStringLiteral("Alle Kolibri schema's zijn uit de database verwijderd.");

// Removes every stored schema, the federation field settings and the tables
// BNDLEDEN, TEVERZENDEN and ONTVANGEN, and resets the schema generators, in
// one transaction: all of it or, after any failure, nothing. The caller
// asks first and makes a backup.
bool RemoveAllSchemas(Connection &connection, QString *error);
