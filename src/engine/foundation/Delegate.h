#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/foundation/Error.h"

namespace Tessel {

template <class Signature>
class Delegate;

/// A callable that keeps its target alive and compares equal on target and method: two delegates
/// made from the same object and member function are equal, and so are two that wrap the same Lua
/// function. A delegate made from a lambda is equal only to its own copies. Copies share one target.
template <class R, class... A>
class Delegate<R(A...)> {
public:
    /// What a delegate calls. Implement it to make delegates of a new kind of callable.
    class Target {
    public:
        virtual ~Target() = default;
        virtual R Invoke(A... args) = 0;
        virtual bool Equals(const Target& other) const = 0;
        /// False for a class-wide function: a callable that is bound to no object.
        virtual bool IsBound() const { return true; }
        virtual std::string Describe() const { return "delegate"; }
    };

    Delegate() = default;
    Delegate(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): null compares like none
    explicit Delegate(std::shared_ptr<Target> target) : _target(std::move(target)) {}

    /// A class-wide function.
    Delegate(R (*function)(A...)) {  // NOLINT(google-explicit-constructor)
        if (function) _target = std::make_shared<FunctionTarget>(function);
    }

    /// A member function of an object that the delegate keeps alive.
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    Delegate(std::shared_ptr<T> object, M method) {
        if (object) _target = std::make_shared<MethodTarget<T, M>>(std::move(object), method);
    }

    /// Any other callable (a lambda): equal only to copies of this delegate.
    template <class F>
        requires(std::is_invocable_r_v<R, F&, A...> && !std::is_convertible_v<F, R (*)(A...)> &&
                 !std::is_same_v<std::decay_t<F>, Delegate>)
    static Delegate From(F callable) {
        return Delegate(std::make_shared<CallableTarget<F>>(std::move(callable)));
    }

    /// Also for lambdas without captures, which would otherwise become class-wide functions.
    template <class F>
        requires std::is_invocable_r_v<R, F&, A...>
    static Delegate FromLambda(F callable) {
        return Delegate(std::make_shared<CallableTarget<F>>(std::move(callable)));
    }

    explicit operator bool() const { return _target != nullptr; }
    bool IsBound() const { return _target && _target->IsBound(); }
    std::string Describe() const { return _target ? _target->Describe() : "null"; }
    const std::shared_ptr<Target>& target() const { return _target; }

    /// Calls the target; an empty delegate raises.
    R operator()(A... args) const {
        if (!_target) throw Error("a null delegate was called");
        return _target->Invoke(std::forward<A>(args)...);
    }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        if (a._target == b._target) return true;
        return a._target && b._target && a._target->Equals(*b._target);
    }
    friend bool operator==(const Delegate& a, std::nullptr_t) { return !a._target; }

private:
    class FunctionTarget final : public Target {
    public:
        explicit FunctionTarget(R (*function)(A...)) : _function(function) {}
        R Invoke(A... args) override { return _function(std::forward<A>(args)...); }
        bool Equals(const Target& other) const override {
            auto* same = dynamic_cast<const FunctionTarget*>(&other);
            return same && same->_function == _function;
        }
        bool IsBound() const override { return false; }
        std::string Describe() const override { return "function"; }

    private:
        R (*_function)(A...);
    };

    template <class T, class M>
    class MethodTarget final : public Target {
    public:
        MethodTarget(std::shared_ptr<T> object, M method) : _object(std::move(object)), _method(method) {}
        R Invoke(A... args) override { return ((*_object).*_method)(std::forward<A>(args)...); }
        bool Equals(const Target& other) const override {
            auto* same = dynamic_cast<const MethodTarget*>(&other);
            return same && same->_object == _object && same->_method == _method;
        }
        std::string Describe() const override { return "method"; }

    private:
        std::shared_ptr<T> _object;
        M _method;
    };

    template <class F>
    class CallableTarget final : public Target {
    public:
        explicit CallableTarget(F callable) : _callable(std::move(callable)) {}
        R Invoke(A... args) override { return _callable(std::forward<A>(args)...); }
        bool Equals(const Target& other) const override { return &other == this; }
        std::string Describe() const override { return "lambda"; }

    private:
        F _callable;
    };

    std::shared_ptr<Target> _target;
};

template <class Signature>
class Multicast;

/// An ordered list of delegates. A delegate added twice is called twice; removing takes out the
/// last one added. Invoke calls a snapshot, so a callback may add or remove delegates meanwhile.
template <class... A>
class Multicast<void(A...)> {
public:
    using Item = Delegate<void(A...)>;

    void Add(Item item) {
        if (item) _items.push_back(std::move(item));
    }
    /// Adds unless an equal delegate is there already; true when it was added.
    bool AddUnique(Item item) {
        if (!item || Contains(item)) return false;
        _items.push_back(std::move(item));
        return true;
    }
    void Remove(const Item& item) {
        for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
            if (*it == item) {
                _items.erase(std::next(it).base());
                return;
            }
        }
    }
    bool Contains(const Item& item) const {
        for (const auto& existing : _items)
            if (existing == item) return true;
        return false;
    }
    void Clear() { _items.clear(); }
    bool empty() const { return _items.empty(); }
    std::size_t size() const { return _items.size(); }
    const std::vector<Item>& items() const { return _items; }

    void operator()(A... args) const {
        if (_items.empty()) return;
        const std::vector<Item> snapshot = _items;
        for (const auto& item : snapshot) item(args...);
    }

private:
    std::vector<Item> _items;
};

}  // namespace Tessel
