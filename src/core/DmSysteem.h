#pragma once

#include "shared/Connection.h"

#include <QObject>

// The system data module: the database connection every data module and
// window of the program works on.
class TdmSysteem : public QObject
{
    Q_OBJECT

public:
    explicit TdmSysteem(QObject *parent = nullptr);
    ~TdmSysteem() override;

    Connection dbleden;

    // Set when the settings editor has saved a row since it was last cleared:
    // the program must then be restarted.
    bool settingsChanged = false;
};

// The one system data module of the process, while it exists.
TdmSysteem *dmSysteem();

// The path of the database in use, from the INI file at start.
QString &CurrentDatabasePath();
