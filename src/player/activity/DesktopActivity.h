#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/device/Activity.h"

namespace Vesk::Player {

struct DesktopActivityOptions {
    std::string versionName = "1.0.0";
    /// The persistent data folder; head images are kept below it.
    std::string persistentDataPath;
    /// With a window, confirm dialogs are message boxes; without one they are printed and answered.
    bool hasWindow = false;
    /// The answer to a dialog that nobody can answer: "retry" (its OK button) or "exit" (cancel).
    /// None answers "exit", so that a run without a window never waits.
    std::optional<std::string> confirm;
    /// Where dialogs without a window are printed; standard output when null.
    std::ostream* out = nullptr;
};

/// The desktop's stand-in for the device's application layer. It answers every activity method
/// and manager method the runtime uses with the desktop's facts: the network is a local one, no
/// package download runs, rotation is off. Answers that come by message (readiness, dialogs) are
/// delivered at the next frame to the callback object the runtime named. "exit" ends the frame
/// loop. An unknown activity method raises Tessel::ArgumentError; an unknown manager method
/// answers "" after a console warning. Main thread only.
class DesktopActivity final : public Tessel::ActivityHost {
public:
    /// Raises Tessel::ArgumentError for a confirm answer other than "retry" or "exit".
    explicit DesktopActivity(DesktopActivityOptions options);

    Tessel::Variant Call(const std::string& method, std::span<const Tessel::Variant> args) override;

    const std::string& callbackObject() const { return _callbackObject; }

private:
    std::string CallByJson(const std::string& name, const std::string& argsJson);
    void ShowConfirm(std::span<const Tessel::Variant> args);
    /// The button a message box gave, or none where no box could be shown.
    std::optional<bool> AskWithMessageBox(const std::string& title, const std::string& msg, const std::string& okLabel,
                                          const std::string& cancelLabel);

    DesktopActivityOptions _options;
    std::string _callbackObject;
};

/// Makes a desktop stand-in the current activity and returns it.
std::shared_ptr<DesktopActivity> InstallDesktopActivity(DesktopActivityOptions options);

}  // namespace Vesk::Player
