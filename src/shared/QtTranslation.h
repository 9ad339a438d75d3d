#pragma once

// Loads Qt's own Dutch texts (standard buttons, file and print windows, the
// command-line help headings) into the running application. Without the
// translation installed the texts stay English; nothing else changes.
void InstallDutchQtTranslation();
