#include "ClieOpFile.h"

ClieOpFileResult CreateClieOpFile(Connection &, const ClieOpFileRequest &, Progress *)
{
    ClieOpFileResult result;
    result.error = QStringLiteral("Het aanmaken van een bankbestand is nog niet beschikbaar.");
    return result;
}
