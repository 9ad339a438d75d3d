#pragma once

#include <QString>

// The settings of the tennis federation's file exchange, on the default
// connection: the exchange folder (PADEN/ZWAROEXPORT) and the club number.

QString ZwaroExchangeFolder();
bool SaveZwaroExchangeFolder(const QString &folder);

// The club number of the export: the INI's, else the club data's.
QString ZwaroExportClubNumber();
// The club number of the return file: the INI's, padded.
QString ZwaroImportClubNumber();
