#pragma once

// The seam between the member module and the modules that offer member
// fields (lists, labels, column choices): the member data module registers
// how it presents its fields, and tells when column choices were written,
// without those modules and the member module knowing each other.

#include "FieldInfo.h"

#include <QObject>
#include <functional>

class Connection;

// The fields of the member view as the database catalogue describes them:
// LEDEN, then the extra fields (EXTLEDEN) and the federation fields
// (BNDLEDEN) when those tables exist, without their repeated RECORD_ID. The
// display label is the field name.
FieldList MemberViewFields(Connection &connection);

// The member fields as the member data module presents them (labels,
// widths, visibility). Empty until a member data module registers one.
using MemberFieldSource = std::function<FieldList()>;
void SetMemberFieldSource(MemberFieldSource source);
const MemberFieldSource &RegisteredMemberFieldSource();

// Tells the open windows that column choices were written (the member list
// shows its chosen columns again).
class ColumnChoicesNotifier : public QObject
{
    Q_OBJECT

public:
    static ColumnChoicesNotifier &instance();

signals:
    void saved();
};
