#pragma once

class TdmLeden;

// Gives the member data module what the newest "AanmeldenLid" schema of the
// club's federation ([Bond] BondsNaam) says of each federation field: the
// member card's choices and required fields follow it. True when that
// schema was read, or when the federation has no stored schemas at all;
// false when it has schemas but this one cannot be read (show
// MissingRegistrationSchemaText()). Without stored schemas the module keeps
// what it was given.
bool LoadFederationSchemaElements(TdmLeden &data);
