/*
 * Builds the frameless start and info window: a raised panel with the product name, the version, a
 * loading notice and a close button. The mode passed to the constructor decides which of the last
 * two is shown, so one layout serves both uses.
 */
#include "IntroDlg.h"

#include "shared/Version.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *productNameLabel(QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("Quorix"), parent);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(64);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: red;"));
    label->setAlignment(Qt::AlignCenter);
    // A zero blur radius with a 2-pixel offset draws a hard light-grey copy of the text behind it
    // instead of a soft shadow.
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setColor(Qt::lightGray);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(0);
    label->setGraphicsEffect(shadow);
    return label;
}

} // namespace

TIntroDlg::TIntroDlg(Mode mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("IntroDlg"));
    setFixedSize(299, 230);

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    auto *outer = new QVBoxLayout(this);
    // With no margins, the framed panel fills the whole fixed 299 by 230 window.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(productNameLabel(panel));

    auto *versionRow = new QHBoxLayout;
    versionRow->addStretch();
    versionRow->addWidget(new QLabel(QStringLiteral("Versie:"), panel));
    lblVersie = new QLabel(ProgramVersion(), panel);
    versionRow->addWidget(lblVersie);
    versionRow->addStretch();
    layout->addLayout(versionRow);

    lblLaden = new QLabel(QStringLiteral("bezig met laden..."), panel);
    QFont loadingFont(QStringLiteral("Arial"));
    loadingFont.setBold(true);
    loadingFont.setItalic(true);
    lblLaden->setFont(loadingFont);
    lblLaden->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblLaden);
    layout->addStretch();

    btnSluiten = new QPushButton(QStringLiteral("&Sluiten"), panel);
    btnSluiten->setDefault(true);
    // The close button rejects, so exec returns Rejected when the info window is closed with it.
    connect(btnSluiten, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(btnSluiten);
    layout->addLayout(buttonRow);

    // In Loading mode the window shows no button at all.
    const bool loading = mode == Mode::Loading;
    lblLaden->setVisible(loading);
    btnSluiten->setVisible(!loading);
}
