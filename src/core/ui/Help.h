#pragma once

#include <QString>

// Opens the user guide (LocateHelpIndex) at topic, or at its start for an
// empty topic, in the desktop's browser. Shows why when it cannot.
bool OpenHelp(const QString &topic = QString(), const QString &programFolder = QString());

class QWidget;

// The help context of a widget: its own "helpContext" property or that of the
// nearest window around it that has one; 0 when none has.
int HelpContextOf(const QWidget *widget);

// F1: the user guide at the chapter for the widget that has the focus.
bool OpenContextHelp(const QWidget *focus, const QString &programFolder = QString());
