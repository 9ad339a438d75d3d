#pragma once

#include <QStyle>

class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QString;
class QToolButton;
class QWidget;

// The small widget kit the windows share. Every control gets an object name:
// tests and the window placement find controls by it.

// A push button with a caption ("&OK").
QPushButton *MakeButton(const QString &objectName, const QString &caption, QWidget *parent);
// A button of a record window's row (add, change, save, ...) that never
// takes Enter: Enter belongs to the fields being typed in.
QPushButton *MakeRecordButton(const QString &objectName, const QString &caption, QWidget *parent);

// A tool button that shows one of the style's standard icons, with a hint.
QToolButton *MakeToolButton(const QString &objectName, QStyle::StandardPixmap icon, const QString &hint,
                            QWidget *parent);

// Makes the edit turn whatever is typed or pasted into upper case and accept
// at most maxLength characters.
void ForceUpperCase(QLineEdit *edit, int maxLength);

// An upper-case edit of at most maxLength characters; masked shows dots (a
// password).
enum class EchoText { Shown, Masked };
QLineEdit *MakeUpperCaseEdit(const QString &objectName, int maxLength, EchoText echo, QWidget *parent);

// The OK/Cancel row of a dialog: the two buttons in a QDialogButtonBox, in
// the order the desktop expects. The buttons keep their own connections.
QDialogButtonBox *MakeOkCancelRow(QPushButton *ok, QPushButton *cancel, QWidget *parent);
