#include "app/Program.h"

std::unique_ptr<TForm1> CreateProgram(platform::TApplication& Application) {
  Application.Initialize();
  Application.SetShowHint(true);
  Application.SetHintTiming(50, 50, 12000);
  Application.SetTitle("Tambrel");
  return std::make_unique<TForm1>(Application);
}

int RunProgram(platform::Toolkit& toolkit) {
  platform::TApplication Application(toolkit);
  const std::unique_ptr<TForm1> Form1 = CreateProgram(Application);
  Application.Run(*Form1);
  return 0;
}
