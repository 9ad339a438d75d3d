#include "CollectionRows.h"

CollectionRowsResult GatherCollectionRows(Connection &, TdmLeden &, const CollectionRowsRequest &, Progress *)
{
    CollectionRowsResult result;
    result.error = QStringLiteral("Het verzamelen van de incassoposten is nog niet beschikbaar.");
    return result;
}
