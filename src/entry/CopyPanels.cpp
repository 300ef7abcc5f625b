#include "app/TForm1.h"

void TForm1::Panel_rvbClick() {}
void TForm1::Panel_hexaClick() {}
void TForm1::Panel_hexa_pvClick() {}
void TForm1::Panel_hexa_nClick() {}
