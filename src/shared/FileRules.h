#pragma once

#include <QString>

// The folder as a full path ending in "/". True when it exists, or when it
// did not and the user agreed to create it and that worked; the user is
// asked only when askToCreate is set.
bool CheckDirectory(QString &path, bool askToCreate);

// True when the file system that holds path has more than bytes free, with a
// margin of 100000 bytes; otherwise the stored message "NoSpace" is shown.
bool CheckDiskSpace(const QString &path, qint64 bytes);

inline double CmToInch(double centimetres)
{
    return centimetres / 2.54;
}
inline double InchToCm(double inches)
{
    return inches * 2.54;
}
