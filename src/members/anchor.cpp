// Defines the global integer qxMembersAnchor, zero-initialised, with external linkage.
int qxMembersAnchor = 0;
