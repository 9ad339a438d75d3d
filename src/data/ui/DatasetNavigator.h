#pragma once

#include <QList>
#include <functional>

class ClientDataset;
class QBoxLayout;
class QToolButton;
class QWidget;

// Adds the four navigator buttons (first, previous, next, last, with the
// hints "Eerste", "Vorige", "Volgende", "Laatste") to row. Each moves the
// dataset target gives at the moment of the click; nothing when it gives none.
QList<QToolButton *> AddDatasetNavigator(QBoxLayout *row, QWidget *parent, std::function<ClientDataset *()> target);
