#include "DmSysteem.h"

namespace {
TdmSysteem *instance = nullptr;
}

TdmSysteem::TdmSysteem(QObject *parent)
    : QObject(parent)
    , dbleden(QStringLiteral("dbleden"))
{
    setObjectName(QStringLiteral("dmSysteem"));
    instance = this;
    Connection::setDefault(&dbleden);
}

TdmSysteem::~TdmSysteem()
{
    if (instance == this)
        instance = nullptr;
}

TdmSysteem *dmSysteem()
{
    return instance;
}

QString &CurrentDatabasePath()
{
    static QString path;
    return path;
}
