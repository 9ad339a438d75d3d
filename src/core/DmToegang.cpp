#include "DmToegang.h"

#include "DmSysteem.h"
#include "shared/IniSettings.h"

#include <QFileInfo>

TdmToegang::TdmToegang(TdmSysteem &systeem, QObject *parent)
    : QObject(parent)
    , dbLedenToegang(QStringLiteral("dbLedenToegang"))
    , systeem(systeem)
{
    setObjectName(QStringLiteral("dmToegang"));
}

ConnectionParams DatabaseParamsFromIni()
{
    ConnectionParams params;
    params.database = Ini().database.database.trimmed();
    params.user = Ini().database.user;
    params.password = Ini().database.password;
    return params;
}

bool TdmToegang::OpenDatabase(const QString &iniPath, QString *error)
{
    if (!LoadIniSettings(iniPath, error))
        return false;
    CurrentDatabasePath() = Ini().database.database.trimmed();
    const ConnectionParams params = DatabaseParamsFromIni();
    if (params.database.isEmpty()) {
        if (error)
            *error = QStringLiteral("Het INI-bestand %1 noemt geen database ([Database] Database).").arg(iniPath);
        return false;
    }
    if (!params.isServer() && !QFileInfo::exists(params.filePath())) {
        // The engine would create nothing here, but a clear reason helps.
        if (error)
            *error = QStringLiteral("Het databasebestand %1 bestaat niet.").arg(params.filePath());
        return false;
    }
    return dbLedenToegang.open(params, error) && systeem.dbleden.open(params, error);
}
