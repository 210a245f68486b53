#pragma once

#include <cstdint>
#include <string>

#include "engine/canvas/Text.h"
#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"

namespace Tessel {

/// How an immediate-mode control draws its text and whether it has a background.
struct GuiStyle {
    std::int32_t fontSize = 14;
    Color textColor = Color::white();
    bool background = true, wordWrap = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
};

/// The few immediate-mode calls of debugging overlays, valid inside OnGUI. Rectangles are x, y,
/// width and height in screen pixels with y downwards. A toggle flips when the pointer goes down
/// in it, a button reports the release in it. Everything is drawn over the interface, in the order
/// called, tinted by `color`. Main thread only.
struct Gui {
    static Color color();
    static void set_color(Color c);
    static void Label(Rect r, const std::string& text);
    static void Label(Rect r, const std::string& text, const GuiStyle& style);
    static void Box(Rect r, const std::string& text);
    static bool Toggle(Rect r, bool value, const std::string& text);
    static bool Button(Rect r, const std::string& text);
};

/// A component that draws with Gui: OnGUI runs in every interface pass while it is enabled and
/// active, after the canvases.
class GuiComponent : public Component {
public:
    virtual void OnGUI() = 0;
    void OnEnable() override;
    void OnDisable() override;
    /// Runs every OnGUI now; the screen pass calls it.
    static void RunAll();
};

}  // namespace Tessel
