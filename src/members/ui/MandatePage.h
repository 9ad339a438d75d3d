#pragma once

#include "core/ui/UserDlg.h"

class Connection;
class QLabel;
class QLineEdit;

// Page "Machtiging": the direct-debit mandate of one saved member. The
// reference and the date of signature may be changed (a mandate the club
// had on paper before); the sequence type is shown, since it moves by
// itself: to recurring after a booked collection, back to first when the
// IBAN changes. OK writes both through SetMandate; a refused value keeps the
// page open.
class TMandaatPage : public TUserDlgPage
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Machtiging");

    TMandaatPage(Connection &connection, qint64 recordId, QWidget *parent = nullptr);
    QWidget *initialFocus() const override;
    void pageShown() override;
    bool acceptPage() override;

private:
    Connection &connection;
    qint64 recordId = 0;
    QLineEdit *edKenmerk = nullptr;
    QLineEdit *edOndertekend = nullptr;
    QLabel *lblVolgorde = nullptr;
};

// Edits the mandate of the member with this record id. A member that was
// never saved has no mandate yet: the user is told so.
bool EditMandate(Connection &connection, qint64 recordId, QWidget *parent = nullptr);
