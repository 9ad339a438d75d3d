#pragma once

#include "data/ClientDataset.h"
#include "shared/Connection.h"

#include <QObject>

// The system data module: the database connection every data module and
// window of the program works on, and the few datasets it shares.
class TdmSysteem : public QObject
{
    Q_OBJECT

public:
    explicit TdmSysteem(QObject *parent = nullptr);
    ~TdmSysteem() override;

    Connection dbleden;

    // The stored selections, by description.
    ClientDataset Selectie;
    // Every system variable, for the settings editor; saved through the
    // settings procedures.
    ClientDataset ibcdsAppInstellingen;
    // The contribution amounts, read only.
    ClientDataset Contributie;

    // Set when the settings editor has saved a row since it was last cleared:
    // the program must then be restarted.
    bool settingsChanged = false;

    // A restore replaced the database under the open connection: what was
    // read from the old one is read again, and the other data modules are
    // told through databaseReplaced().
    void DatabaseReplaced();

signals:
    void databaseReplaced();

private:
    void prepareAppInstellingen();
    bool saveAppInstelling(ClientDataset &dataset);
    bool deleteAppInstelling(ClientDataset &dataset);
    void findNewAppInstelling(ClientDataset &dataset);
};

// The one system data module of the process, while it exists.
TdmSysteem *dmSysteem();

// The path of the database in use, from the INI file at start.
QString &CurrentDatabasePath();
