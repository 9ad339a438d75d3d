/*
 * Builds the user-management data module: its constructor gives each dataset its query, fields,
 * key and order, and registers the object as the one dmGebruikers() returns. The management
 * datasets are opened together by OpenManagementData, while the rights of one user are read on
 * demand by OpenUserRights.
 */
#include "DmGebruikers.h"

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that object.
TdmGebruikers *instance = nullptr;

void prepareUsers(ClientDataset &users)
{
    users.setQuery(QStringLiteral("select * from V_GEBRUIKERS"));
    users.setFieldInfo(ShownField(QStringLiteral("NAAM"), QStringLiteral("Naam van de gebruiker"), 10));
    users.setFieldInfo(HiddenField(QStringLiteral("HAS_PASSWORD")));
    FieldInfo checked = ShownField(QStringLiteral("CHECKED"), QStringLiteral("Wachtwoord"), 10);
    checked.type = FieldType::Integer;
    checked.boolean = true;
    checked.readOnly = true;
    // CHECKED turns HAS_PASSWORD into a flag: 2 or any other non-zero value gives -1, and 0 gives
    // 0.
    users.addCalculatedField(checked, [](const RowReader &row) {
        return QVariant(row.value(QStringLiteral("HAS_PASSWORD")).toInt() != 0 ? -1 : 0);
    });
    users.setKeyField(QStringLiteral("NAAM"));
    users.setIndexFieldNames(QStringLiteral("NAAM"));
}

void prepareRights(ClientDataset &rights)
{
    rights.setQuery(QStringLiteral("select * from V_RECHTEN"));
    rights.setIndexFieldNames(QStringLiteral("VOLGORDE;TAG"));
    rights.setKeyField(QStringLiteral("RECHT_ID"));
}

void prepareLog(ClientDataset &log)
{
    log.setQuery(QStringLiteral("select * from V_LOGIN"));
    log.setFieldInfo(ShownField(QStringLiteral("DATUM"), QStringLiteral("Datum"), 10));
    log.setFieldInfo(ShownField(QStringLiteral("TIJD"), QStringLiteral("Tijd"), 8));
    log.setFieldInfo(ShownField(QStringLiteral("GEBRUIKER"), QStringLiteral("Gebruiker"), 24));
    log.setFieldInfo(HiddenField(QStringLiteral("LOGIN_ID")));
    log.setKeyField(QStringLiteral("LOGIN_ID"));
    log.setIndexFieldNames(QStringLiteral("DATUM;TIJD"));
}

} // namespace

TdmGebruikers::TdmGebruikers(QObject *parent)
    : QObject(parent)
    , Gebruikers(QStringLiteral("Gebruikers"))
    , Rechten(QStringLiteral("Rechten"))
    , qry_rechten_laad(QStringLiteral("qry_rechten_laad"))
    , qry_gebr_rechten_laad(QStringLiteral("qry_gebr_rechten_laad"))
    , LogLogin(QStringLiteral("LogLogin"))
{
    setObjectName(QStringLiteral("dmGebruikers"));
    instance = this;
    prepareUsers(Gebruikers);
    prepareRights(Rechten);
    // qry_rechten_laad is set up exactly like Rechten.
    prepareRights(qry_rechten_laad);
    prepareLog(LogLogin);
}

TdmGebruikers::~TdmGebruikers()
{
    if (instance == this)
        instance = nullptr;
}

TdmGebruikers *dmGebruikers()
{
    return instance;
}

bool TdmGebruikers::OpenManagementData()
{
    // Stops at the first dataset that fails to open; those opened before it stay open.
    return Gebruikers.open() && Rechten.open() && LogLogin.open();
}

void TdmGebruikers::CloseManagementData()
{
    Gebruikers.close();
    Rechten.close();
    LogLogin.close();
    qry_gebr_rechten_laad.close();
}

bool TdmGebruikers::OpenUserRights(const QString &name)
{
    // The user name binds to the ? marker, and the query is replaced on each call, so only the
    // last user's rights are held.
    qry_gebr_rechten_laad.setQuery(
        QStringLiteral("select RECHTEN.OMSCHRIJVING, RECHTEN.RECHT_ID from GEBRUIKERRECHTEN, RECHTEN "
                       "where GEBRUIKERRECHTEN.NAAM = ? and RECHTEN.RECHT_ID = GEBRUIKERRECHTEN.RECHT_ID "
                       "order by RECHTEN.VOLGORDE, RECHTEN.TAG"),
        {name});
    return qry_gebr_rechten_laad.open();
}
