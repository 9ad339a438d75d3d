#pragma once

#include "data/FieldInfo.h"
#include "data/MemberFieldSource.h"

#include <QList>
#include <QString>
#include <functional>

class Connection;

// One field a list column or a label line can show: how it is named to the
// user, its usual width in characters, its type letter ("N" number, "D" date,
// "C" text, "L" household flag) and the expression the printing evaluates.
struct VeldInfo
{
    QString displayName; // at most 30 characters
    int width = 0;
    QChar type = u'C';
    QString expression; // at most 60 characters
    bool numeric = false;
    bool amount = false;
    bool labelsOnly = false;

    bool isFixedText() const;
};

inline constexpr int DisplayNameLength = 30;
inline constexpr int ExpressionLength = 60;
inline constexpr int FixedTextLength = 60;

// The catalogue in the order the definition window offers it: the formatted
// names and addresses, every visible member field, the invoice totals, the
// household flags, blanks and a fixed text. The Kix code is offered only for
// labels.
QList<VeldInfo> BuildFieldCatalogue(const FieldList &memberFields, bool forLabels);

// The entry a stored line was made from: by expression for a fixed text
// (any text between double quotes), else by display name. Null when none.
const VeldInfo *FindCatalogueEntry(const QList<VeldInfo> &catalogue, const QString &veldnaam,
                                   const QString &expression);

// A fixed text as it is stored in a line, and back.
QString FixedTextExpression(const QString &text);
QString FixedTextOf(const QString &expression);

// The member fields the catalogue offers: as the member data module presents
// them (SetMemberFieldSource); until one registers, the database catalogue.
FieldList CurrentMemberFields();
