#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks the name of a new list or label definition; OK only when a name has
// been typed.
class TReportNameDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TReportNameDlg(const QString &prompt, QWidget *parent = nullptr);

    QString name() const;
    QLineEdit *nameEdit() const { return edit; }
    QPushButton *okButton() const { return btnOK; }

    // Shows the dialog; the typed name, or an empty text when cancelled.
    static QString ask(const QString &prompt, QWidget *parent);

private:
    QLineEdit *edit = nullptr;
    QPushButton *btnOK = nullptr;
};
