#include "app/TForm1.h"

void TForm1::FormActivate() {}
void TForm1::FormClose() {}
void TForm1::FormEndSession() {}
void TForm1::Edit3KeyPress(char16_t&) {}
void TForm1::Edit3KeyDown(std::uint16_t&) {}
