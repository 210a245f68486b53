#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/canvas/ImmediateGui.h"
#include "engine/foundation/Delegate.h"

namespace Vesk::VeskEngine::Utils {

/// An on-screen debugging panel: the frame rate, a memory line, device facts on request, and
/// buttons that ask for clean-ups. Each clean-up runs once, in the pass after its button was
/// pressed, and its button is hidden for a second afterwards. Nothing in the system sets the
/// memory figures; a scene or a script may. Main thread only.
class FPS : public Tessel::GuiComponent {
public:
    static inline FPS* instance = nullptr;
    std::int32_t frames = 0;
    float lastInterval = 0, updateInterval = 0.5f, fpsnum = 0;
    bool isShowOutLog = false, isShowMore = false;
    std::uint32_t mShowSystemStateLevel = 1;
    Tessel::GuiStyle style;
    std::string usedMemSize = "0";
    double luaMem = 0;
    bool cgc = false, lgc = false, rgc = false;
    float t1 = 0, t2 = 0, t3 = 0;

    std::uint32_t ShowSystemStateLevel() const { return mShowSystemStateLevel; }
    void set_ShowSystemStateLevel(std::uint32_t level) { mShowSystemStateLevel = level; }

    /// What the clean-up buttons ask for; the layers that own those memories set them. Unloading
    /// defaults to the engine's sweep of assets that nothing references.
    static inline Tessel::Delegate<void()> collectGarbage, collectLuaGarbage;
    static Tessel::Delegate<void()> unloadUnusedAssets;

    /// The colour of the memory line for `usedMemSize`.
    Tessel::Color MemoryColor() const;

    void Awake() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;
};

}  // namespace Vesk::VeskEngine::Utils

/// Logs the object's path and the notes collected for it when its object is destroyed, while
/// active: to find out which code destroys an object.
class GoPro : public Tessel::Component {
public:
    bool _active = false;
    std::optional<std::string> _desc;

    void Active(bool active) { _active = active; }
    void Desc(const std::string& desc) { _desc = _desc.value_or("") + desc + "\n"; }
    void OnDestroy() override;
};
