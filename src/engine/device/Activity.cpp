/*
 * Keeps the current host and a queue of incoming messages in one mutex-guarded state. PostMessage
 * only appends; a hook on the input stage, added by the first SetCurrent, drains the queue into
 * scene objects. Messages posted before that hook exists stay queued.
 */
#include "engine/device/Activity.h"

#include <deque>
#include <mutex>
#include <utility>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Error.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

namespace {

struct Message {
    std::string objectName, method, text;
};

struct State {
    std::mutex lock;  // guards everything below
    std::shared_ptr<ActivityHost> host;
    std::deque<Message> inbox;
    bool hooked = false;
};

State& Shared() {
    static State state;
    return state;
}

}  // namespace

void Activity::SetCurrent(std::shared_ptr<ActivityHost> host) {
    bool hook = false;
    {
        std::scoped_lock guard(Shared().lock);
        Shared().host = std::move(host);
        // The exchange returns the old flag, so the first call gets true and later calls, even
        // with null, only replace the host.
        hook = !std::exchange(Shared().hooked, true);
    }
    if (hook) FrameLoop::Instance().AddHook(Stage::Input, Delegate<void()>::FromLambda([] { DeliverMessages(); }));
}

std::shared_ptr<ActivityHost> Activity::Find() {
    std::scoped_lock guard(Shared().lock);
    // The copy made under the lock keeps the host alive for the caller even if SetCurrent replaces
    // it meanwhile.
    return Shared().host;
}

std::shared_ptr<ActivityHost> Activity::Current() {
    auto host = Find();
    if (!host) throw Error("no activity hosts the engine");
    return host;
}

void Activity::PostMessage(std::string objectName, std::string method, std::string text) {
    std::scoped_lock guard(Shared().lock);
    Shared().inbox.push_back({std::move(objectName), std::move(method), std::move(text)});
}

void Activity::DeliverMessages() {
    std::deque<Message> batch;
    {
        std::scoped_lock guard(Shared().lock);
        // Swapping empties the inbox and frees the lock before any receiver runs; a receiver that
        // calls PostMessage would otherwise deadlock on this non-recursive mutex.
        batch.swap(Shared().inbox);
    }
    // Messages posted while these are delivered wait for the next frame.
    for (const Message& m : batch) {
        SceneObject* target = SceneObject::Find(m.objectName);
        if (!target) {
            Console::Instance().Log(LogKind::Warning,
                                    "activity message " + m.method + " for a missing object " + m.objectName);
            continue;
        }
        target->SendMessage(m.method, m.text);
    }
}

}  // namespace Tessel
