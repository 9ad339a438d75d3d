#pragma once

#include <QString>
#include <QStringList>

// quorix-cli federation import-schema FILE... | import-schemas [--server URL] | info
int RunFederationCommand(const QStringList &arguments, const QString &iniPath);
