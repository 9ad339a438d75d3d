// Defines one global int, initialised to zero, with external linkage.
int qxDataAnchor = 0;
