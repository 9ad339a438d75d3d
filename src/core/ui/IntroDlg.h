#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The start window while the program loads, and the info window of the
// "I&nfo ..." command.
class TIntroDlg : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Loading, Info };

    explicit TIntroDlg(Mode mode, QWidget *parent = nullptr);

    QLabel *versionLabel() const { return lblVersie; }
    QLabel *loadingLabel() const { return lblLaden; }
    QPushButton *closeButton() const { return btnSluiten; }

private:
    QLabel *lblVersie = nullptr;
    QLabel *lblLaden = nullptr;
    QPushButton *btnSluiten = nullptr;
};
