/*
 * Reads and stores the exchange folder in the system variables under PADEN/ZWAROEXPORT. Derives
 * the export club number from the INI's federation number and the licence's club number, and the
 * import one from the INI's federation number alone.
 */
#include "ZwaroSettings.h"

#include "ZwaroExport.h"

#include "core/QrxSysteemVar.h"
#include "shared/IniSettings.h"

namespace {

const QString pathsCategory = QStringLiteral("PADEN");
const QString folderName = QStringLiteral("ZWAROEXPORT");

} // namespace

QString ZwaroExchangeFolder()
{
    return SysVars().GetRaw(pathsCategory, folderName);
}

bool SaveZwaroExchangeFolder(const QString &folder)
{
    return SysVars().SetString(pathsCategory, folderName, folder);
}

QString ZwaroExportClubNumber()
{
    return ZwaroClubNumber(Ini().bond.bondsNummer,
                           SysVars().GetRaw(QStringLiteral("LICENTIE"), QStringLiteral("VERENIGINGSNR")));
}

QString ZwaroImportClubNumber()
{
    return ZwaroPaddedClubNumber(Ini().bond.bondsNummer);
}
