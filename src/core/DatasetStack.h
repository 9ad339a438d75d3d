#pragma once

class ClientDataset;

// Sets the dataset's index by its number in the table of orders kept per
// dataset name: 0 clears the index; a number the table does not hold leaves
// the index as it is and gives false.
bool SetIndex(ClientDataset &dataset, int indexNumber);

// Saves the dataset's position, index, filter and whether it was open on a
// process-wide stack, opens it when it was closed and, for an index number of
// 0 or more, sets that index.
void PushDatasetState(ClientDataset &dataset, int indexNumber = -1);

// Restores the newest state saved for this dataset and reads its rows again.
// False, after the stored message "StackFout" or "StackLeeg", when nothing
// was saved for it.
bool PopDatasetState(ClientDataset &dataset);
