// Defines one global int, initialised to zero, and nothing else.
int qxCoreAnchor = 0;
