/*
 * Answers the runtime's activity calls by comparing method names: Call handles the direct ones and
 * passes callByJson on to CallByJson, which has its own list of manager methods. Simple facts are
 * returned at once, while readiness and dialog results are posted to the callback object. That
 * object's name is shared state, so setDefaultCallbackGameObj has to come before the calls that
 * post. Dialogs try an SDL message box when there is a window and otherwise fall back to a
 * printed, preset answer.
 */
#include "player/activity/DesktopActivity.h"

#include <SDL.h>
#include <sys/utsname.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/foundation/Error.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"

namespace Vesk::Player {

namespace {

// Returns a reference into the caller's arguments, valid only as long as they are. The error
// counts from one: a missing index 1 reads "checkAppReady needs argument 2".
const std::string& TextArg(std::span<const Tessel::Variant> args, std::size_t i, const std::string& method) {
    if (i >= args.size()) throw Tessel::ArgumentError(method + " needs argument " + std::to_string(i + 1));
    return args[i].AsString();
}

// Joins the kernel's name and release, for example "Linux 6.1.0"; when uname fails, the name alone
// has to do.
std::string OsVersion() {
    utsname name{};
    if (uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

}  // namespace

DesktopActivity::DesktopActivity(DesktopActivityOptions options) : _options(std::move(options)) {
    // Checked here so that ShowConfirm need only compare with "retry". An unset answer is
    // accepted.
    if (_options.confirm && *_options.confirm != "retry" && *_options.confirm != "exit")
        throw Tessel::ArgumentError("--confirm takes retry or exit, not " + *_options.confirm);
}

Tessel::Variant DesktopActivity::Call(const std::string& method, std::span<const Tessel::Variant> args) {
    if (method == "setDefaultCallbackGameObj") {
        _callbackObject = TextArg(args, 0, method);
        return {};
    }
    if (method == "checkAppReady") {
        // The value is dropped, but a call without it still raises an error. The second argument
        // names the method that receives the message.
        TextArg(args, 0, method);  // the persistent data path: the desktop is always ready
        Tessel::Activity::PostMessage(_callbackObject, TextArg(args, 1, method), "");
        return {};
    }
    if (method == "showConfirm") {
        ShowConfirm(args);
        return {};
    }
    if (method == "exit") {
        Tessel::FrameLoop::Instance().Quit(0);
        return {};
    }
    if (method == "getVersionName") return _options.versionName;
    if (method == "getOSVersion") return OsVersion();
    if (method == "getMno") return "";
    if (method == "callByJson") return CallByJson(TextArg(args, 0, method), TextArg(args, 1, method));
    throw Tessel::ArgumentError("the desktop has no activity method " + method);
}

std::string DesktopActivity::CallByJson(const std::string& name, const std::string& argsJson) {
    // Known calls with nothing to do on the desktop; listing them keeps them from reaching the
    // warning at the end.
    if (name == "LogManager.hkBeforeLoad" || name == "LogManager.hkAfterLoad") return "";
    if (name == "UtilsManager.getVersionName") return _options.versionName;
    // Numbers and flags go back as text, since this function answers in strings.
    if (name == "SdkManager.getIsDowningApk") return "0";
    if (name == "UtilsManager.getRotationSetting") return "false";
    if (name == "UtilsManager.getWifiInfo") return "desktop:1000:100";
    if (name == "UtilsManager.getNetworkStatus") return "3";  // a local network
    if (name == "TouxiangManager.getSaveImgDir") return _options.persistentDataPath + "/HeadImage/";
    if (name == "UtilsManager.restartGame") {
        // With exceptions switched off, malformed text gives a discarded value, so it meets the
        // same ArgumentError as a wrong shape. [3] passes; 3, [], [1,2] and ["3"] do not. The
        // delay itself is not used.
        const auto parsed = nlohmann::json::parse(argsJson, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != 1 || !parsed[0].is_number_integer())
            throw Tessel::ArgumentError("restartGame takes [delay], not " + argsJson);
        Tessel::Console::Instance().Log(Tessel::LogKind::Warning, "the desktop does not restart the game");
        return "0";
    }
    Tessel::Console::Instance().Log(Tessel::LogKind::Warning, "the desktop has no manager method " + name);
    return "";
}

void DesktopActivity::ShowConfirm(std::span<const Tessel::Variant> args) {
    // All five arguments are read before anything is shown, so an incomplete call fails without
    // asking the user.
    const std::string& title = TextArg(args, 0, "showConfirm");
    const std::string& msg = TextArg(args, 1, "showConfirm");
    const std::string& okLabel = TextArg(args, 2, "showConfirm");
    const std::string& cancelLabel = TextArg(args, 3, "showConfirm");
    const std::string& id = TextArg(args, 4, "showConfirm");

    // Stays unset while nobody has answered: no window, no box could be shown, or the box was
    // closed without a button.
    std::optional<bool> confirmed;
    if (_options.hasWindow) confirmed = AskWithMessageBox(title, msg, okLabel, cancelLabel);
    if (!confirmed) {
        // An unset option is unequal to "retry" and so counts as cancel. With "retry", the printed
        // line looks like "[Update] Try again? (OK / Cancel): OK".
        confirmed = _options.confirm == "retry";
        std::ostream& out = _options.out ? *_options.out : std::cout;
        out << "[" << title << "] " << msg << " (" << okLabel << " / " << cancelLabel
            << "): " << (*confirmed ? okLabel : cancelLabel) << std::endl;
    }
    // The dialog's id and the answer travel in one text, split by a newline: id 7 confirmed gives
    // 7, a newline and 1.
    Tessel::Activity::PostMessage(_callbackObject, "callback_showConfirm", id + "\n" + (*confirmed ? "1" : "0"));
}

std::optional<bool> DesktopActivity::AskWithMessageBox(const std::string& title, const std::string& msg,
                                                       const std::string& okLabel, const std::string& cancelLabel) {
    // The ids 0 and 1 are what the final comparison relies on. Escape chooses cancel and Return
    // chooses OK.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, cancelLabel.c_str()},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, okLabel.c_str()},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING;
    box.window = SDL_GL_GetCurrentWindow();
    box.title = title.c_str();
    box.message = msg.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    int pressed = -1;
    // Blocks until the box is closed, so the calling thread runs no frames meanwhile.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        Tessel::Console::Instance().Log(Tessel::LogKind::Warning,
                                        std::string("No message box could be shown: ") + SDL_GetError());
        return std::nullopt;
    }
    if (pressed < 0) return std::nullopt;  // closed without a button
    return pressed == 1;
}

std::shared_ptr<DesktopActivity> InstallDesktopActivity(DesktopActivityOptions options) {
    // The constructor checks the options first, so a bad confirm answer throws before the current
    // activity is replaced.
    auto activity = std::make_shared<DesktopActivity>(std::move(options));
    Tessel::Activity::SetCurrent(activity);
    return activity;
}

}  // namespace Vesk::Player
