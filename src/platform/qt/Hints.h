#pragma once
// The controls' hints as Qt tooltips, with the application's timing: shown once the pointer has
// rested for the hint pause, hidden after the hide pause.

#include <memory>

class QObject;

namespace platform::qt {

struct HintSettings {
  bool Show = false;
  int Pause = 500;
  int HidePause = 2500;
};

class Hints {
 public:
  // Installs the timing on the running application; the widgets' tooltips are their hints.
  Hints();
  ~Hints();
  Hints(const Hints&) = delete;
  Hints& operator=(const Hints&) = delete;
  void Apply(const HintSettings& settings);

 private:
  class Style;
  class Filter;
  Style* style_;  // owned by the application, which may outlive this
  std::unique_ptr<Filter> filter_;
};

}  // namespace platform::qt
