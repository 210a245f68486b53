#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/device/Activity.h"
#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/Variant.h"
#include "engine/scene/Component.h"

namespace Tessel {
class SceneObject;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::Plugins::Utils {

/// The channel to the device's application layer. Out: activity methods by name with typed
/// arguments, and the layer's managers through "callByJson". In: the layer sends messages (a
/// method name, one text) to the callback object, whose components handle them by name; this one
/// handles the confirm dialog's answer and the relayed log lines.
///
/// All state is class-wide, so every operation keeps working after the component that `Init`
/// made is gone, and a later bridge on another object answers dialogs opened through an earlier
/// one. Main thread only.
class BaseNativeProxy : public Tessel::Component {
public:
    using ShowConfirmCallback = Tessel::Delegate<void()>;

    /// The bridge that the last Init made, null before the first Init. Once that component has gone
    /// with its object (the launcher's, at the hand-over), a stand-in on a kept-alive object of its
    /// own answers instead, so that scripts reach the bridge through Instance for the whole run.
    static Tessel::Ref<BaseNativeProxy> Instance();
    /// Adds a bridge to the callback object, makes it the instance and tells the layer the
    /// object's name ("setDefaultCallbackGameObj").
    static Tessel::Ref<BaseNativeProxy> Init(Tessel::SceneObject* callbackObject);

    /// Calls the method for nothing; nothing happens without an activity.
    static void CsCallNative(const std::string& methodName, const std::vector<Tessel::Variant>& args);
    /// The method's result as T; none without an activity. A result of another type raises.
    template <class T>
    static std::optional<T> CsCallNative(const std::string& methodName, const std::vector<Tessel::Variant>& args);
    /// The method's result as it came, null without an activity.
    static Tessel::Variant CsCallNativeValue(const std::string& methodName, const std::vector<Tessel::Variant>& args);
    /// "callByJson" with a manager's method ("UtilsManager.getVersionName") and its arguments as a
    /// JSON array text (or ""); "" without an activity.
    static std::string CommonCallNative(const std::string& methodName, const std::string& argsJson);

    /// Opens a native two-button dialog; the answer arrives as callback_showConfirm. Dialog ids
    /// count from 1 and are never reused; a dialog stays open until answered.
    static void showConfirm(const std::string& title, const std::string& msg, const std::string& okLabel,
                            const std::string& cancelLabel, ShowConfirmCallback okCallback,
                            ShowConfirmCallback cancelCallback);
    static void exit();

    // Messages from the application layer.
    /// "<id>\n1" answers OK, "<id>\n<anything else>" cancel; bad answers are logged, never raised.
    void callback_showConfirm(const std::string& data);
    void VLoggerInfo(const std::string& msg);
    void VLoggerWarning(const std::string& msg);
    void VLoggerError(const std::string& msg);
    /// A monitoring report from the layer: "serverId^userId^code^message"; sent on by ApmSystem.
    void CallApmSystem(const std::string& data);
    /// Calls without an activity write error lines, as in the engine's editor; off in a build.
    static inline bool editorMode = false;

protected:
    /// The activity, obtained on every access while there is none (each failure logs once per access).
    static std::shared_ptr<Tessel::ActivityHost> java();
    static void EditorLogError(const std::string& methodName, const std::string& argsJson);
    static void EditorLogError(const std::string& methodName, const std::vector<Tessel::Variant>& args);

private:
    static inline Tessel::Ref<BaseNativeProxy> _instance;
    static inline Tessel::Ref<BaseNativeProxy> _standIn;
    static inline std::uint64_t _showConfirmCallbackId = 0;
    static inline std::map<std::uint64_t, std::pair<ShowConfirmCallback, ShowConfirmCallback>> _showConfirmCallbackDict;
    static inline std::shared_ptr<Tessel::ActivityHost> _java;
};

template <class T>
std::optional<T> BaseNativeProxy::CsCallNative(const std::string& methodName,
                                               const std::vector<Tessel::Variant>& args) {
    auto activity = java();
    if (!activity) {
        if (editorMode) EditorLogError(methodName, args);
        return std::nullopt;
    }
    const Tessel::Variant result = activity->Call(methodName, args);
    if (result.IsNull()) return std::nullopt;
    if constexpr (std::is_same_v<T, std::string>)
        return result.AsString();
    else if constexpr (std::is_same_v<T, bool>)
        return result.AsBool();
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(result.AsInt());
    else
        return static_cast<T>(result.AsFloat());
}

void DescribeBaseNativeProxy(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Utils
