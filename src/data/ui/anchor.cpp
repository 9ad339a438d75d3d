// Defines the global int qxDataUiAnchor with the value zero.
int qxDataUiAnchor = 0;
