#include "app/TForm1.h"

void TForm1::ResetHeights() {}
void TForm1::UpdateCaption() {}
void TForm1::ShowDetailControls(bool) {}
void TForm1::Panel_miniClick() {}
void TForm1::Panel_sombreClick() {}
void TForm1::ComboBox1Change() {}
