#include "CollectionBooking.h"

CollectionBookingResult BookCollections(Connection &, const QList<ClieOpRow> &, const QDate &, Progress *)
{
    CollectionBookingResult result;
    result.error = QStringLiteral("Het boeken van incasso's is nog niet beschikbaar.");
    return result;
}

QString CollectionBookingBlocker(Connection &)
{
    return QString();
}

CollectionRunResult RunCollection(Connection &, const ClieOpFileRequest &, Progress *)
{
    CollectionRunResult result;
    result.error = QStringLiteral("Het aanmaken van een incassobestand is nog niet beschikbaar.");
    return result;
}
