#pragma once

#include "federation/SchemaOverview.h"

#include <QDialog>

// "Kolibri Info": the version of the newest stored schema of each message
// function of the club's federation.
class TKolibriInfoDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TKolibriInfoDlg(const SchemaOverview &overview, QWidget *parent = nullptr);
};
