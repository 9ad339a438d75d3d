#pragma once

#include <QDialog>
#include <QRect>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Memo": a member's memo in a window of its own, editable only while the
// member card is editing.
class TMemoDlg : public QDialog
{
    Q_OBJECT

public:
    TMemoDlg(const QString &memberName, const QString &text, bool editable, QWidget *parent = nullptr);

    QString text() const;
    QPlainTextEdit *memo() const { return Memo; }

private:
    QPlainTextEdit *Memo = nullptr;
};

// A memo with a "..." button at its right. The button lets the frame fill
// its parent, with a status line of the cursor's line and column and a
// "Sluiten" button that puts the frame back where it was.
class TFrameMemoEdit : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameMemoEdit(QWidget *parent = nullptr);

    QPlainTextEdit *memo() const { return Memo; }
    bool isEnlarged() const { return enlarged; }
    QString statusText() const;

    void Enlarge();
    void Restore();

private:
    void showCursorPosition();

    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnEnlarge = nullptr;
    QWidget *statusBar = nullptr;
    QLabel *lblPosition = nullptr;
    QPushButton *btnClose = nullptr;
    QRect formerGeometry;
    bool enlarged = false;
};
