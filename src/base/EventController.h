#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "base/EventException.h"
#include "engine/foundation/Delegate.h"

namespace Vesk::VeskEngine::Utils {

/// Routes events named by text to their listeners. The first listener added under a name fixes the
/// event's listener type: a Tessel::Delegate<void(A...)> of 0 to 4 exact argument types. A listener
/// or a trigger of another type raises EventException; a listener that raises while it is told is
/// logged, and the others are still told. Listeners run in the order they were added; one added
/// twice runs twice. Main thread only; a listener may add, remove and trigger meanwhile.
class EventController {
public:
    /// The listeners of one event, all of one delegate type.
    class Listeners {
    public:
        template <class... A>
        using List = std::vector<Tessel::Delegate<void(A...)>>;

        /// The delegate type of the listeners.
        std::type_index type() const { return _type; }
        std::size_t size() const { return _size(*this); }

        template <class... A>
        static Listeners Make() {
            return Listeners(typeid(Tessel::Delegate<void(A...)>), std::make_shared<List<A...>>(),
                             [](const Listeners& l) { return static_cast<const List<A...>*>(l._list.get())->size(); });
        }
        /// The list, when its type is Delegate<void(A...)>; else null.
        template <class... A>
        List<A...>* As() const {
            if (_type != typeid(Tessel::Delegate<void(A...)>)) return nullptr;
            return static_cast<List<A...>*>(_list.get());
        }

    private:
        Listeners(std::type_index type, std::shared_ptr<void> list, std::size_t (*size)(const Listeners&))
            : _type(type), _list(std::move(list)), _size(size) {}

        std::type_index _type;
        std::shared_ptr<void> _list;
        std::size_t (*_size)(const Listeners&);
    };
    using Router = std::map<std::string, Listeners, std::less<>>;

    Router& TheRouter() { return m_theRouter; }

    /// Cleanup keeps the events of these names.
    void MarkAsPermanent(const std::string& eventType) { m_permanentEvents.push_back(eventType); }
    bool ContainsEvent(std::string_view eventType) const { return m_theRouter.contains(eventType); }
    /// Removes every event that is not permanent, with its listeners.
    void Cleanup();

    template <class... A>
    void AddEventListener(std::string_view eventType, const Tessel::Delegate<void(A...)>& handler) {
        static_assert(sizeof...(A) <= 4, "an event carries at most 4 arguments");
        if (!handler) return;
        auto entry = m_theRouter.find(eventType);
        if (entry == m_theRouter.end())
            entry = m_theRouter.emplace(std::string(eventType), Listeners::Make<A...>()).first;
        auto* list = entry->second.template As<A...>();
        if (!list) {
            throw EventException(AddError(eventType, entry->second.type(), typeid(Tessel::Delegate<void(A...)>)));
        }
        list->push_back(handler);
    }

    template <class... A>
    void RemoveEventListener(std::string_view eventType, const Tessel::Delegate<void(A...)>& handler) {
        if (!handler) return;
        auto entry = m_theRouter.find(eventType);
        if (entry == m_theRouter.end()) return;
        auto* list = entry->second.template As<A...>();
        if (!list) {
            throw EventException(RemoveError(eventType, entry->second.type(), typeid(Tessel::Delegate<void(A...)>)));
        }
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            if (*it == handler) {
                list->erase(std::next(it).base());
                break;
            }
        }
        if (list->empty()) m_theRouter.erase(entry);
    }

    /// Tells the listeners; the arguments' types must be exactly the listeners'. With no argument,
    /// listeners that are class-wide functions (bound to no object) are passed over.
    template <class... A>
    void TriggerEvent(std::string_view eventType, const A&... args) {
        static_assert(sizeof...(A) <= 4, "an event carries at most 4 arguments");
        auto entry = m_theRouter.find(eventType);
        if (entry == m_theRouter.end()) return;
        auto* list = entry->second.template As<A...>();
        if (!list) {
            if (entry->second.size() == 0) return;
            throw EventException(TriggerError(eventType));
        }
        const auto snapshot = *list;
        for (const auto& listener : snapshot) {
            if constexpr (sizeof...(A) == 0) {
                if (!listener.IsBound()) continue;
            }
            try {
                listener(args...);
            } catch (const std::exception& e) {
                ReportListenerFailure(e);
            }
        }
    }

private:
    static std::string AddError(std::string_view eventType, std::type_index current, std::type_index adding);
    static std::string RemoveError(std::string_view eventType, std::type_index current, std::type_index adding);
    static std::string TriggerError(std::string_view eventType);
    static void ReportListenerFailure(const std::exception& e);

    Router m_theRouter;
    std::vector<std::string> m_permanentEvents;
};

}  // namespace Vesk::VeskEngine::Utils
