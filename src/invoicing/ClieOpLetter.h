#pragma once

#include <QString>
#include <QStringList>

// The cover letter that goes with a bank file, made from the template
// "Brief1.PST" (the club's account is a giro number) or "Brief1.BGC".

inline const QString LetterFileName = QStringLiteral("BRIEF.INC");

// The folder of the program's own files: $XDG_DATA_HOME/quorix
// (~/.local/share/quorix). The user's own copies of templates live here too.
QString QuorixDataFolder();

// Where a template of the program is: the user's own copy in the data
// folder, else the one installed with the program (share/quorix beside the
// program folder), else one in the XDG data folders. Names are matched
// without regard to case. Empty when there is none.
QString LocateTemplate(const QString &name);

// The lines of the letter template for a giro account or a bank account;
// false with a Dutch reason when it is missing or unreadable. Templates are
// Windows-1252 text.
bool ReadLetterTemplate(bool giroAccount, QStringList *lines, QString *error);

// Writes the letter (Windows-1252, CR LF); false with a Dutch reason.
bool WriteLetter(const QString &path, const QStringList &lines, QString *error);
