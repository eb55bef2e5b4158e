// A caption with a hot letter that names another control of its dialog: a
// click on it or Alt plus its hot letter makes that control current.
#pragma once

#include <string>

#include "player/ui/static_text.h"

class Label : public StaticText {
 public:
  // The bounds as given, but x2 := x1 + the width of the text in the current
  // font; link is the view the label names.
  Label(const Rect& labelBounds, const std::string& text, View* link);

  void Draw() override;
  void HandleEvent() override;

  View* Link() const { return link; }

 private:
  // Puts back the broadcast that makes the window make the link current.
  void PutBackMakeCurrent();

  View* link = nullptr;
};
