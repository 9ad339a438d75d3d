#pragma once

class CommandManager;
class TMainForm;

// Opens the member list in the main window, or closes it when it is open.
// While the member card's member is being edited or added nothing opens:
// "Sla de huidige wijzigingen op voor u de ledenlijst opent.".
void ToggleMemberList(TMainForm &mainForm);

// Closes the member list when it is open; false when it stays open (the user
// kept an unsaved row).
bool CloseMemberList();

// The member list (CreateVensterLijst), the four sort orders and the free
// sort order dialog (actVrijeVolgordeWijzigen).
void WireMemberListCommands(CommandManager &commands, TMainForm &mainForm);
