/*
 * Fills the client area with the form's background colour first, then stretches the picture over
 * it, so the pixels the picture leaves out show that colour.
 */
#include "platform/win32/ImageWindow.h"

#include "platform/win32/Win32Toolkit.h"

namespace platform::win32 {

ImageWindow::ImageWindow(FormWindow& form, TImage& image)
    : ChildPeer(form, image), picture_(form.Toolkit().Instance(), image.Picture()) {
  DefineCustom(L"TImage", Layer::Under);
}

void ImageWindow::Paint(HDC dc, const RECT& client) {
  ::SetDCBrushColor(dc, form_.Background());
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
  picture_.Draw(dc, client);
}

}  // namespace platform::win32
