#pragma once

#include <QString>

// What a quorix-cli command tells its user: an error on standard error,
// after the program's name; a result line on standard output, flushed, so
// that a script reading it sees each line as it comes. Lines end in "\n"
// only, also where a window's text broke them with "\n\r".
void PrintCommandError(const QString &text);
void PrintCommandLine(const QString &text);
