#pragma once

class QLineEdit;

// Makes the edit turn whatever is typed or pasted into upper case and accept
// at most maxLength characters.
void ForceUpperCase(QLineEdit *edit, int maxLength);
