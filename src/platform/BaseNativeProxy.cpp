/*
 * Carries calls out to the device's activity and turns the messages that come back into callbacks
 * and log lines. Outgoing calls, with typed arguments or JSON text, fetch the activity through
 * java() first and give an empty result when there is none. The confirm dialog joins both
 * directions: showConfirm files two callbacks under a new id and sends the id out, and
 * callback_showConfirm reads that id from the answer and runs one of them. The table at the end
 * publishes these operations by name.
 */
#include "platform/BaseNativeProxy.h"

#include <charconv>

#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "platform/ApmSystem.h"
#include "platform/BaseLogger.h"

namespace Vesk::Plugins::Utils {

using Base::BaseLogger;

namespace {

// Empty pieces are kept, so the result has at least one element: "7\n1" gives "7" and "1", "7\n"
// gives "7" and "".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        pieces.push_back(text.substr(start, end - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

std::shared_ptr<Tessel::ActivityHost> BaseNativeProxy::java() {
    // Only a success is cached. After a failure the next access asks again, so callers must be
    // ready for null.
    if (!_java) {
        try {
            _java = Tessel::Activity::Current();
        } catch (const std::exception& e) {
            BaseLogger::Error(e.what());
        }
    }
    return _java;
}

Tessel::Ref<BaseNativeProxy> BaseNativeProxy::Instance() {
    if (_instance || !_instance.shell()) return _instance;
    // Every operation works on the class-wide state, so any live bridge answers as the first did.
    if (!_standIn) {
        Tessel::SceneObject* keeper = Tessel::SceneObject::Create("BaseNativeProxy");
        Tessel::SceneObject::DontDestroyOnLoad(keeper);
        _standIn = keeper->AddComponent<BaseNativeProxy>();
    }
    return _standIn;
}

Tessel::Ref<BaseNativeProxy> BaseNativeProxy::Init(Tessel::SceneObject* callbackObject) {
    if (!callbackObject) throw Tessel::ArgumentError("Init needs a callback object");
    // An earlier bridge is not removed from its object; only the class-wide reference moves on.
    _instance = callbackObject->AddComponent<BaseNativeProxy>();
    // Sent after the component is added, so that a message arriving at once already finds its
    // handler.
    CsCallNative("setDefaultCallbackGameObj", {callbackObject->name()});
    return _instance;
}

void BaseNativeProxy::CsCallNative(const std::string& methodName, const std::vector<Tessel::Variant>& args) {
    CsCallNativeValue(methodName, args);
}

// Whatever the activity's call throws is not caught here and reaches the caller.
Tessel::Variant BaseNativeProxy::CsCallNativeValue(const std::string& methodName,
                                                   const std::vector<Tessel::Variant>& args) {
    auto activity = java();
    if (!activity) {
        if (editorMode) EditorLogError(methodName, args);
        return {};
    }
    return activity->Call(methodName, args);
}

std::string BaseNativeProxy::CommonCallNative(const std::string& methodName, const std::string& argsJson) {
    auto activity = java();
    if (!activity) {
        if (editorMode) EditorLogError(methodName, argsJson);
        return "";
    }
    const Tessel::Variant args[] = {methodName, argsJson};
    const Tessel::Variant result = activity->Call("callByJson", args);
    // A null result and a missing activity both end as "", so the caller can't tell them apart.
    return result.IsNull() ? "" : result.AsString();
}

void BaseNativeProxy::EditorLogError(const std::string& methodName, const std::string& argsJson) {
    // Joined by hand and passed without format arguments, so braces in the JSON text are not read
    // as placeholders.
    BaseLogger::Error("编辑器下无法调用 " + methodName + "\n" + argsJson);
}

void BaseNativeProxy::EditorLogError(const std::string& methodName, const std::vector<Tessel::Variant>& args) {
    BaseLogger::Error("编辑器下无法调用 " + methodName);
    for (const auto& arg : args)
        BaseLogger::Error("    par: " +
                          (arg.type() == Tessel::Variant::Type::String ? arg.AsString() : arg.Describe()));
}

void BaseNativeProxy::showConfirm(const std::string& title, const std::string& msg, const std::string& okLabel,
                                  const std::string& cancelLabel, ShowConfirmCallback okCallback,
                                  ShowConfirmCallback cancelCallback) {
    // Incremented before use: the first dialog gets 1, and 0 is never handed out.
    const std::uint64_t id = ++_showConfirmCallbackId;
    // Filed before the native call, so an answer that comes back during that call still finds its
    // entry.
    _showConfirmCallbackDict.insert_or_assign(id, std::make_pair(std::move(okCallback), std::move(cancelCallback)));
    CsCallNative("showConfirm", {title, msg, okLabel, cancelLabel, std::to_string(id)});
}

void BaseNativeProxy::exit() {
    CsCallNative("exit", {});
}

void BaseNativeProxy::callback_showConfirm(const std::string& data) {
    BaseLogger::Warning("***** callback_showConfirm data: {0}", data);
    if (data.empty()) {
        BaseLogger::Error("callback_showConfirm data is null or empty");
        return;
    }
    const auto pieces = SplitLines(data);
    // Pieces after the second are ignored; "7\n1\nx" is read like "7\n1".
    if (pieces.size() < 2) {
        BaseLogger::Error("callback_showConfirm {0} format is error", data);
        return;
    }
    BaseLogger::Warning("***** ary[0]:{0}, ary[1]:{1}", pieces[0], pieces[1]);
    std::uint64_t id = 0;
    const char* first = pieces[0].data();
    const char* last = first + pieces[0].size();
    // Parsing takes digits only, without sign or leading blanks. For "12x" it stops at the x, so
    // end differs from last and the answer is refused.
    const auto [end, error] = std::from_chars(first, last, id);
    if (pieces[0].empty() || error != std::errc() || end != last) {
        const char* reason = error == std::errc::result_out_of_range ? "the number is too large for a dialog id"
                                                                     : "the dialog id is not a decimal number";
        BaseLogger::Error("callback_showConfirm {0} format is error ({1})", data, reason);
        return;
    }
    BaseLogger::Warning("***** callbackID: {0}", id);
    auto it = _showConfirmCallbackDict.find(id);
    // An id with no entry, such as a second answer to the same dialog, is dropped without an
    // error.
    if (it == _showConfirmCallbackDict.end()) return;
    // Both callbacks are moved out and the entry erased before either runs, so a callback may open
    // another dialog and a repeated answer can't run it twice.
    auto [okCallback, cancelCallback] = std::move(it->second);
    _showConfirmCallbackDict.erase(it);
    // Needs exactly "1"; an empty second piece or "1 " counts as cancel.
    const bool confirmed = pieces[1] == "1";
    BaseLogger::Warning(confirmed ? "***** isConfirmed" : "***** cancel");
    try {
        const ShowConfirmCallback& callback = confirmed ? okCallback : cancelCallback;
        // Caught just below, so an empty callback is logged in the same way as one that throws.
        if (!callback) throw Tessel::Error("the dialog has no callback for this button");
        callback();
    } catch (const std::exception& e) {
        BaseLogger::Error("callback_showConfirm callback({0}) error ({1})", confirmed ? "True" : "False", e.what());
    }
}

// The caller prefix of info and warning lines names this relay, not the place in the application
// layer where the text arose.
void BaseNativeProxy::VLoggerInfo(const std::string& msg) {
    BaseLogger::Info(msg);
}

void BaseNativeProxy::VLoggerWarning(const std::string& msg) {
    BaseLogger::Warning(msg);
}

void BaseNativeProxy::VLoggerError(const std::string& msg) {
    BaseLogger::Error(msg);
}

void BaseNativeProxy::CallApmSystem(const std::string& data) {
    ApmSystem::RelayNativeReport(data);
}

namespace {

// Gives scripts the form that returns a value, under a name that is overloaded in C++. The
// component goes unused because the call works on class-wide state.
Tessel::Variant ScriptCallNative(BaseNativeProxy&, const std::string& methodName,
                                 const std::vector<Tessel::Variant>& args) {
    return BaseNativeProxy::CsCallNativeValue(methodName, args);
}

}  // namespace

void DescribeBaseNativeProxy(Tessel::TypeRegistry& types) {
    using P = BaseNativeProxy;
    // The application layer addresses its messages by method name, so the names of the callback,
    // logger and CallApmSystem entries must match what it sends. The lambdas take a component only
    // to fit the method form; they forward to static functions.
    Tessel::DescribeComponent<P>(types, "Vesk.Plugins.Utils.BaseNativeProxy")
        .Base<Tessel::Component>()
        .StaticProperty<&P::Instance>("Instance")
        .Function<&P::Init>("Init")
        .Method<[](P&, const std::string& methodName, const std::string& argsJson) {
            return P::CommonCallNative(methodName, argsJson);
        }>("CommonCallNative")
        .Method<&ScriptCallNative>("CsCallNative")
        .Method<[](P&, const std::string& title, const std::string& msg, const std::string& okLabel,
                   const std::string& cancelLabel, P::ShowConfirmCallback ok, P::ShowConfirmCallback cancel) {
            P::showConfirm(title, msg, okLabel, cancelLabel, std::move(ok), std::move(cancel));
        }>("showConfirm")
        .Method<&P::callback_showConfirm>("callback_showConfirm")
        .Method<&P::VLoggerInfo>("VLoggerInfo")
        .Method<&P::VLoggerWarning>("VLoggerWarning")
        .Method<&P::VLoggerError>("VLoggerError")
        .Method<&P::CallApmSystem>("CallApmSystem")
        .Method<[](P&) { P::exit(); }>("exit");
}

}  // namespace Vesk::Plugins::Utils
