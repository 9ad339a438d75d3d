#pragma once

#include <QDialog>
#include <QStyle>
#include <functional>

class ClientDataset;
class DatasetTableModel;
class QPushButton;
class QTableView;
class QToolButton;

// The settings editor: every system variable in a grid, editable in place.
// Saving a change asks for a restart of the program when the window closes.
class TfrmAppInstellingen : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAppInstellingen(QWidget *parent = nullptr);
    ~TfrmAppInstellingen() override;

    // What closing after a saved change does; ends the program by default.
    void setTerminateApplication(std::function<void()> terminate) { terminateApplication = std::move(terminate); }

    QTableView *grid() const { return gridView; }
    QPushButton *addButton() const { return btnToevoegen; }
    QPushButton *deleteButton() const { return btnVerwijderen; }
    QPushButton *closeButton() const { return btnSluiten; }
    QToolButton *saveButton() const { return btnOpslaan; }
    QToolButton *cancelButton() const { return btnAnnuleren; }

    void reject() override;

private:
    QToolButton *navigatorButton(const QString &hint, QStyle::StandardPixmap icon, const std::function<void()> &action);
    void addRow();
    void deleteRow();
    void closeWindow();
    void updateButtons();

    ClientDataset &dataset;
    DatasetTableModel *model = nullptr;
    QTableView *gridView = nullptr;
    QPushButton *btnToevoegen = nullptr;
    QPushButton *btnVerwijderen = nullptr;
    QPushButton *btnSluiten = nullptr;
    QToolButton *btnOpslaan = nullptr;
    QToolButton *btnAnnuleren = nullptr;
    std::function<void()> terminateApplication;
};
