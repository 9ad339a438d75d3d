#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the federation's message schema says of one element of a member's
// federation data.
struct FederationElement
{
    int minOccurs = 0;
    int maxOccurs = 1;   // -1: unbounded
    QString enumeration; // the allowed values, separated by ";"
};

// The control the member card shows for a federation field of text type.
struct FederationFieldControl
{
    enum class Kind {
        Text,        // anything the schema does not restrict
        YesNoCheck,  // an optional yes/no element
        YesNoCombo,  // a mandatory yes/no element: "Ja"/"Nee", required
        Choice,      // one value of the enumeration
        MultiChoice, // several values of the enumeration
    };
    Kind kind = Kind::Text;
    QStringList values; // Choice and MultiChoice
    int maxCount = 0;   // MultiChoice: at most this many values (0: any number)
    QString yes;        // the stored values of "Ja" and "Nee"
    QString no;
};

// A yes/no element is one whose enumeration is "1;0", "0;1", "J;N" or "N;J"
// (in either case); its stored values keep the enumeration's letters. An
// element without schema information is plain text.
FederationFieldControl FederationControlFor(const std::optional<FederationElement> &element);
