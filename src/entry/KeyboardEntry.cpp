#include "app/TForm1.h"

void TForm1::Edit1KeyPress(char16_t&) {}
void TForm1::Edit2KeyPress(char16_t&) {}
