#pragma once

#include "shared/Connection.h"

#include <QObject>

class TdmSysteem;

// The access data module: reads the INI file, opens the database named there
// on its own connection and on the system module's, and (with user
// administration) logs the user in.
class TdmToegang : public QObject
{
    Q_OBJECT

public:
    explicit TdmToegang(TdmSysteem &systeem, QObject *parent = nullptr);

    // Loads the INI file at iniPath and connects both connections to the
    // database it names. False, with the reason, on any failure.
    bool OpenDatabase(const QString &iniPath, QString *error);

    Connection dbLedenToegang;

private:
    TdmSysteem &systeem;
};

// The database, user and password that the INI settings name.
ConnectionParams DatabaseParamsFromIni();
