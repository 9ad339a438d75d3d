#pragma once

#include <QString>

// Plug-ins are "lib<name in lower case>.so" in the program folder. A name
// from the settings is used only when it is letters, digits and "_": it can
// then name no other folder and no other kind of file.
bool IsValidPluginName(const QString &name);

// The absolute path of the plug-in named name in programFolder (the running
// program's folder when empty), or empty for a name that is not valid.
QString PluginLibraryPath(const QString &name, const QString &programFolder = QString());

// Whether that plug-in is present.
bool PluginPresent(const QString &name, const QString &programFolder = QString());
