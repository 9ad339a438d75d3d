#pragma once

#include "kolibrilink/FederationOverview.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class TMainForm;
class TLedenScherm;

// A grid on one of the federation views, filled afresh on every reopen.
class FederationGrid
{
public:
    FederationGrid(FederationView view, QWidget *parent);

    QTableView *table() const { return view; }
    bool reopen(Connection &connection, QString *error);
    bool isEmpty() const { return rows.isEmpty(); }
    // The current row; an empty record when there is none.
    QSqlRecord current() const;
    // The row as text for "&Overzicht".
    QString overviewText() const;

private:
    FederationView kind;
    QTableView *view = nullptr;
    QStandardItemModel *model = nullptr;
    QList<QSqlRecord> rows;
    QList<FieldLayout> columns;
};

// What both windows share: "&Naar lid", "&Overzicht", "&Sluiten", and
// reopening when the member card they opened closes.
class TfrmKolibriVenster : public QWidget
{
    Q_OBJECT

public:
    TfrmKolibriVenster(TMainForm &mainForm, QWidget *parent);

    virtual void reopen() = 0;

protected:
    void goToMember(const QSqlRecord &row, bool errorList);
    void showOverview(const FederationGrid &grid);
    void closeEvent(QCloseEvent *event) override;
    Connection &connection() const;

    TMainForm &main;
    QPushButton *btnNaarLid = nullptr;
    QPushButton *btnOverzicht = nullptr;
    QPushButton *btnSluiten = nullptr;
    QPointer<TLedenScherm> ownedCard;
};

class TfrmStatusOverzicht : public TfrmKolibriVenster
{
    Q_OBJECT

public:
    explicit TfrmStatusOverzicht(TMainForm &mainForm, QWidget *parent = nullptr);
    ~TfrmStatusOverzicht() override;
    static TfrmStatusOverzicht *instance();
    void reopen() override;

    FederationGrid &members() { return leden; }
    FederationGrid &messages() { return berichten; }
    QTabWidget *pages() const { return tabs; }

private:
    QTabWidget *tabs = nullptr;
    FederationGrid leden;
    FederationGrid berichten;
};

class TfrmFoutenLijst : public TfrmKolibriVenster
{
    Q_OBJECT

public:
    explicit TfrmFoutenLijst(TMainForm &mainForm, QWidget *parent = nullptr);
    ~TfrmFoutenLijst() override;
    static TfrmFoutenLijst *instance();
    void reopen() override;

    FederationGrid &errors() { return fouten; }
    void VerwijderFout();
    void AccepteerNwLid();
    // Where the exchange library is looked for (tests).
    void setProgramFolder(const QString &folder) { programFolder = folder; }

private:
    void updateButtons();

    FederationGrid fouten;
    QPushButton *btnVerwijderFout = nullptr;
    QPushButton *btnAccepteerNwLid = nullptr;
    QString programFolder;
};

// Brings the window to the front, or opens it.
void ShowFederationStatus(TMainForm &mainForm);
// Opens the error list when it has rows; in manual mode an empty list says
// "De foutenlijst is leeg.".
void ShowFederationErrorList(TMainForm &mainForm, bool automatic);
