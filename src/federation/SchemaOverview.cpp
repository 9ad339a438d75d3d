/*
 * Builds one overview line for each function from FederationFunctionNames. A line shows "Versie"
 * plus the version text of the federation's newest stored schema, or "Niet aanwezig" when there is
 * none. Only the first read error is kept, and lines are still added after an error.
 */
#include "SchemaOverview.h"

#include "shared/FederationSchema.h"

SchemaOverview ReadSchemaOverview(Connection &connection, const QString &bondsNaam)
{
    SchemaOverview overview;
    overview.bondsNaam = bondsNaam.trimmed();
    for (const QString &function : FederationFunctionNames()) {
        SchemaOverviewLine line;
        line.functieNaam = function;
        QString error;
        const auto schema = NewestSchema(connection, overview.bondsNaam, function, &error);
        if (!error.isEmpty() && overview.error.isEmpty())
            overview.error = error;
        if (schema) {
            line.schemaNaam = schema->schemaNaam;
            line.text = QStringLiteral("Versie ") + schema->versions.text();
        } else {
            line.text = QStringLiteral("Niet aanwezig");
        }
        overview.lines << line;
    }
    return overview;
}
