// Defines one global int with external linkage, set to zero.
int qxMembersUiAnchor = 0;
