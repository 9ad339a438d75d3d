#pragma once

#include "data/ClientDataset.h"

#include <QObject>

// The data module of user management: the users, the rights that exist, the
// rights of one user and the log of failed logins, all on the main
// connection. The writes are in UserAccounts.h.
class TdmGebruikers : public QObject
{
    Q_OBJECT

public:
    explicit TdmGebruikers(QObject *parent = nullptr);
    ~TdmGebruikers() override;

    // The users, with the calculated check field CHECKED ("Wachtwoord"): the
    // user has a password. No password leaves the database.
    ClientDataset Gebruikers;
    // The rights that exist, in their display order.
    ClientDataset Rechten;
    // The rights that exist, read for a user's rights to be loaded against.
    ClientDataset qry_rechten_laad;
    // The rights of one user; see OpenUserRights.
    ClientDataset qry_gebr_rechten_laad;
    // The failed logins, in order of date and time.
    ClientDataset LogLogin;

    // Opens the users, the rights and the log; false when one fails.
    bool OpenManagementData();
    void CloseManagementData();
    // Opens qry_gebr_rechten_laad on the rights of the user.
    bool OpenUserRights(const QString &name);
};

// The one user-management data module of the process, while it exists.
TdmGebruikers *dmGebruikers();
