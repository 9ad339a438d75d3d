#pragma once

#include <QString>

// Opens the user guide (LocateHelpIndex) at topic, or at its start for an
// empty topic, in the desktop's browser. Shows why when it cannot.
bool OpenHelp(const QString &topic = QString(), const QString &programFolder = QString());
