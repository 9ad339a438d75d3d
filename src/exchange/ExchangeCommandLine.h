#pragma once

#include <QString>
#include <QStringList>

// quorix-cli federation: "exchange [--member-list]" runs one send-and-receive
// run and prints its report (exit status 0 when it completed without errors,
// 1 otherwise); the schema commands go to RunFederationCommand.
int RunExchangeCommand(const QStringList &arguments, const QString &iniPath);
