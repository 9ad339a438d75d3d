#pragma once

#include <QString>
#include <QUrl>

// The user guide is HTML, "help/index.html" with one page per subject beside
// it. Its start page is the first of these that exists:
//   <program folder>/../share/quorix/help/index.html  (an installation: bin/ and share/ side by side)
//   <program folder>/../../docs/help/index.html       (a build in the source tree, build/bin)
//   quorix/help/index.html in the XDG data folders     ($XDG_DATA_HOME, then $XDG_DATA_DIRS)
// Empty when none does. An empty programFolder is the running program's.
QString LocateHelpIndex(const QString &programFolder = QString());

// The start page at a topic: the anchor of that name in lower case
// ("Inhoud" gives "#inhoud"); the page itself for an empty topic.
QUrl HelpUrl(const QString &indexPath, const QString &topic = QString());

// The chapter of the user guide for a help context (the number a window or
// command carries); empty, the start page, when the guide has none for it.
QString HelpTopicForContext(int context);
