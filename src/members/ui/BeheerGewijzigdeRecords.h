#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class TdmLeden;

// "Beheer gewijzigde records": the changed-records file, and marking every
// member change as handled.
class TfrmBeheerGewijzigdeRecords : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmBeheerGewijzigdeRecords(TdmLeden &data, QWidget *parent = nullptr);

    QPushButton *writeFileButton() const { return btnAanmaken; }
    QPushButton *readFileButton() const { return btnInlezen; }
    QPushButton *handledButton() const { return btnAfgehandeld; }
    QPushButton *closeButton() const { return btnSluiten; }

    // Asks, then marks every change as handled and re-reads the members.
    void markAllHandled();
    // What the two file buttons do; they stay disabled until given.
    void setFileCommands(const std::function<void()> &write, const std::function<void()> &read);

private:
    TdmLeden &data;
    QPushButton *btnAanmaken = nullptr;
    QPushButton *btnInlezen = nullptr;
    QPushButton *btnAfgehandeld = nullptr;
    QPushButton *btnSluiten = nullptr;
};
