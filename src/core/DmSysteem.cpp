/*
 * Builds the system data module that owns the main connection: the constructor makes dbleden the
 * default connection, binds the shared datasets to it and sets up the settings dataset so its
 * inserts, updates and deletes go through stored procedures. After a restore, DatabaseReplaced
 * rereads what is open and then signals the other modules.
 */
#include "DmSysteem.h"

#include "shared/Procedures.h"

namespace {
TdmSysteem *instance = nullptr;

} // namespace

TdmSysteem::TdmSysteem(QObject *parent)
    : QObject(parent)
    , dbleden(QStringLiteral("dbleden"))
    , Selectie(QStringLiteral("SELECTIE"))
    , ibcdsAppInstellingen(QStringLiteral("INSTELLINGEN"))
    , Contributie(QStringLiteral("CONTRIBUTIE"))
{
    setObjectName(QStringLiteral("dmSysteem"));
    instance = this;
    // Made the default before any dataset is set up; the destructor removes it only while it is
    // still dbleden.
    Connection::setDefault(&dbleden);

    for (ClientDataset *dataset : {&Selectie, &ibcdsAppInstellingen, &Contributie})
        dataset->setConnection(&dbleden);
    Selectie.setQuery(QStringLiteral("select * from V_SELECTIE\norder by upper(OMSCHR)"));
    Contributie.setQuery(QStringLiteral("select SOORT, OMSCHR, BEDRAG, INSCHR from \"V_CONTRIBUTIE\""));
    prepareAppInstellingen();
}

TdmSysteem::~TdmSysteem()
{
    if (Connection::defaultConnection() == &dbleden)
        Connection::setDefault(nullptr);
    if (instance == this)
        instance = nullptr;
}

void TdmSysteem::DatabaseReplaced()
{
    // Cached procedure parameters are dropped first, since they were read from the old database.
    ForgetProcedureParameters();
    for (ClientDataset *dataset : {&Selectie, &ibcdsAppInstellingen, &Contributie})
        if (dataset->isOpen())
            dataset->refresh();
    // Emitted after this module's own refresh, so listeners find its datasets already reread.
    emit databaseReplaced();
}

void TdmSysteem::prepareAppInstellingen()
{
    ClientDataset &dataset = ibcdsAppInstellingen;
    dataset.setQuery(QStringLiteral("select * from V_INSTELLINGEN"));
    dataset.setKeyField(QStringLiteral("INSTELLINGEN_ID"));
    dataset.setFieldInfo(HiddenField(QStringLiteral("INSTELLINGEN_ID")));
    dataset.setFieldInfo(ShownField(QStringLiteral("CATEGORIE"), QStringLiteral("Categorie"), 25));
    dataset.setFieldInfo(ShownField(QStringLiteral("VELD"), QStringLiteral("Veld"), 25));
    dataset.setFieldInfo(ShownField(QStringLiteral("WAARDE"), QStringLiteral("Waarde"), 1024));
    dataset.setBeforePost([this](ClientDataset &rows) { return saveAppInstelling(rows); });
    dataset.setBeforeDelete([this](ClientDataset &rows) { return deleteAppInstelling(rows); });
    dataset.setAfterPost([this](ClientDataset &rows) { findNewAppInstelling(rows); });
}

bool TdmSysteem::saveAppInstelling(ClientDataset &dataset)
{
    const auto text = [&dataset](const char *field) {
        const QString value = dataset.value(QLatin1String(field)).toString();
        // A null field is sent as an empty string rather than as null.
        return value.isNull() ? QStringLiteral("") : value;
    };
    // An inserted row has no identifier yet, so SP_INSTELLINGEN_ADD takes only category, field and
    // value; an edit passes INSTELLINGEN_ID first to SP_INSTELLINGEN_UPD2.
    const bool saved = dataset.state() == DatasetState::Insert
                           ? ExecuteProcValues(QStringLiteral("SP_INSTELLINGEN_ADD"),
                                               {text("CATEGORIE"), text("VELD"), text("WAARDE")})
                           : ExecuteProcValues(QStringLiteral("SP_INSTELLINGEN_UPD2"),
                                               {dataset.value(QStringLiteral("INSTELLINGEN_ID")), text("CATEGORIE"),
                                                text("VELD"), text("WAARDE")});
    // A refused row stays in the grid, in edit, so that it can be corrected
    // or cancelled; only a saved row asks for a restart.
    if (saved)
        settingsChanged = true;
    return saved;
}

bool TdmSysteem::deleteAppInstelling(ClientDataset &dataset)
{
    return ExecuteProcValues(QStringLiteral("SP_INSTELLINGEN_DEL"), {dataset.value(QStringLiteral("INSTELLINGEN_ID"))});
}

void TdmSysteem::findNewAppInstelling(ClientDataset &dataset)
{
    // A new row gets its identifier from the database: read it back, so that
    // a later change of the row updates it instead of adding it again.
    if (dataset.value(QStringLiteral("INSTELLINGEN_ID")).isValid())
        return;
    // Category and field are read before the refresh, which can move the current row, and then
    // used to find the new row again.
    const QVariantList key = {dataset.value(QStringLiteral("CATEGORIE")), dataset.value(QStringLiteral("VELD"))};
    dataset.refresh();
    dataset.locate(QStringLiteral("CATEGORIE;VELD"), key, {true, false});
}

TdmSysteem *dmSysteem()
{
    return instance;
}

QString &CurrentDatabasePath()
{
    // A function-local static returned by reference, so callers set the path by assigning through
    // it.
    static QString path;
    return path;
}
