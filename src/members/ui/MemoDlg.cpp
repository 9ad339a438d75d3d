/*
 * Provides two ways to edit a member's memo. TMemoDlg is a separate dialog that shows the member's
 * name with a "Sluiten" button above a plain-text editor. It is read-only unless editable is
 * passed, and the caller reads the result back through text(). TFrameMemoEdit is an embedded memo
 * that Enlarge stretches over its whole parent widget. While enlarged, a status line shows the
 * cursor's row and column. Restore hides the status line and returns the frame to the geometry
 * saved by Enlarge, so the two calls work as a pair guarded by the enlarged flag.
 */
#include "MemoDlg.h"
#include "core/HelpFiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

TMemoDlg::TMemoDlg(const QString &memberName, const QString &text, bool editable, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TMemoDlg"));
    setWindowTitle(QStringLiteral("Memo"));
    setProperty("helpContext", HelpContext::Memo);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // The two trailing spaces keep the name away from the close button.
    auto *name = new QLabel(memberName + QStringLiteral("  "), this);
    name->setObjectName(QStringLiteral("lblNaam"));
    auto *close = new QPushButton(QStringLiteral("Sluiten"), this);
    close->setObjectName(QStringLiteral("btnSluiten"));
    // "Sluiten" accepts the dialog. Closing it through the window frame rejects it instead, as
    // with any QDialog.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(name, 1);
    bar->addWidget(close);
    layout->addLayout(bar);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setPlainText(text);
    // When not editable, the text can still be read and selected but not changed.
    Memo->setReadOnly(!editable);
    layout->addWidget(Memo, 1);
    resize(460, 320);
}

QString TMemoDlg::text() const
{
    return Memo->toPlainText();
}

TFrameMemoEdit::TFrameMemoEdit(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    btnEnlarge = new QPushButton(QStringLiteral("..."), this);
    btnEnlarge->setObjectName(QStringLiteral("btnVergroot"));
    btnEnlarge->setFixedWidth(24);
    row->addWidget(Memo, 1);
    row->addWidget(btnEnlarge, 0, Qt::AlignTop);
    layout->addLayout(row, 1);

    statusBar = new QWidget(this);
    auto *statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    lblPosition = new QLabel(statusBar);
    lblPosition->setObjectName(QStringLiteral("lblPositie"));
    btnClose = new QPushButton(QStringLiteral("Sluiten"), statusBar);
    btnClose->setObjectName(QStringLiteral("btnSluiten"));
    statusLayout->addWidget(lblPosition, 1);
    statusLayout->addWidget(btnClose);
    layout->addWidget(statusBar);
    // The status line stays hidden until Enlarge shows it.
    statusBar->hide();

    connect(btnEnlarge, &QPushButton::clicked, this, &TFrameMemoEdit::Enlarge);
    connect(btnClose, &QPushButton::clicked, this, &TFrameMemoEdit::Restore);
    // The label follows every cursor move, even while the status line is hidden.
    connect(Memo, &QPlainTextEdit::cursorPositionChanged, this, &TFrameMemoEdit::showCursorPosition);
}

QString TFrameMemoEdit::statusText() const
{
    return lblPosition->text();
}

void TFrameMemoEdit::Enlarge()
{
    // A second Enlarge would overwrite formerGeometry with the enlarged size. Without a parent
    // there is no area to fill.
    if (enlarged || !parentWidget())
        return;
    formerGeometry = geometry();
    enlarged = true;
    // The parent's rect() is in the parent's own coordinates, which is also the coordinate system
    // of this frame's geometry.
    setGeometry(parentWidget()->rect());
    // Raising the frame puts it above its siblings, so they are covered while it is enlarged.
    raise();
    btnEnlarge->hide();
    statusBar->show();
    // The label is refreshed right away, because the cursor may not move before the status line
    // appears.
    showCursorPosition();
    Memo->setFocus();
}

void TFrameMemoEdit::Restore()
{
    // Without this guard, a Restore before any Enlarge would apply the default empty QRect.
    if (!enlarged)
        return;
    enlarged = false;
    statusBar->hide();
    btnEnlarge->show();
    // The original place and size come back only after the status bar is hidden and the "..."
    // button is shown again.
    setGeometry(formerGeometry);
}

void TFrameMemoEdit::showCursorPosition()
{
    const QTextCursor cursor = Memo->textCursor();
    // Block and column numbers count from 0, so a cursor at the start of the third paragraph shows
    // "Rij: 3 Kolom: 1". A wrapped paragraph counts as one row.
    lblPosition->setText(
        QStringLiteral("Rij: %1   Kolom: %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
}
