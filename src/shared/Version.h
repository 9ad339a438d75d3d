#pragma once

#include <QString>

// The program version from the build, as "6.2.5".
inline QString ProgramVersion()
{
    return QStringLiteral("%1.%2.%3").arg(QUORIX_VERSION_MAJOR).arg(QUORIX_VERSION_MINOR).arg(QUORIX_VERSION_PATCH);
}

// Major and minor only, as the progress window shows them.
inline QString ProgramVersionShort()
{
    return QStringLiteral("%1.%2").arg(QUORIX_VERSION_MAJOR).arg(QUORIX_VERSION_MINOR);
}
