#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "engine/foundation/Error.h"

namespace Tessel {

/// Hashes std::string keys and the text views that look them up alike.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

/// The map to use wherever the order of the entries can be seen: it iterates in the order the keys
/// were first inserted. Assigning to an existing key keeps its place; erasing keeps the order of
/// the rest. Lookup is O(1) on average; iterators and references stay valid until their entry is
/// erased. Maps with std::string keys are searched with a std::string_view without a copy.
template <class K, class V, class Hash = std::conditional_t<std::is_same_v<K, std::string>, TextHash, std::hash<K>>,
          class Equal = std::conditional_t<std::is_same_v<K, std::string>, std::equal_to<>, std::equal_to<K>>>
class OrderedMap {
public:
    using value_type = std::pair<const K, V>;
    using List = std::list<value_type>;
    using iterator = typename List::iterator;
    using const_iterator = typename List::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const auto& e : entries) insert_or_assign(e.first, e.second);
    }
    OrderedMap(const OrderedMap& other) : _entries(other._entries) { Reindex(); }
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) *this = OrderedMap(other);
        return *this;
    }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    value_type& front() { return _entries.front(); }
    value_type& back() { return _entries.back(); }

    template <class Key>
    iterator find(const Key& key) {
        auto it = _index.find(key);
        return it == _index.end() ? end() : it->second;
    }
    template <class Key>
    const_iterator find(const Key& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? end() : const_iterator(it->second);
    }
    template <class Key>
    bool contains(const Key& key) const {
        return _index.find(key) != _index.end();
    }

    /// The value of a key that must be there; IndexError otherwise.
    template <class Key>
    V& at(const Key& key) {
        auto it = _index.find(key);
        if (it == _index.end()) throw IndexError("the map has no such key");
        return it->second->second;
    }
    template <class Key>
    const V& at(const Key& key) const {
        return const_cast<OrderedMap*>(this)->at(key);
    }

    /// The value of the key, added at the end with a default value when it was not there.
    V& operator[](const K& key) { return try_emplace(key).first->second; }

    /// Adds at the end, or leaves an existing entry alone; true when it was added.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const K& key, Args&&... args) {
        if (auto it = _index.find(key); it != _index.end()) return {it->second, false};
        _entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        auto last = std::prev(_entries.end());
        try {
            _index.emplace(key, last);
        } catch (const std::exception&) {
            _entries.pop_back();
            throw;
        }
        return {last, true};
    }

    /// Adds at the end, or assigns in place; true when it was added.
    template <class M>
    std::pair<iterator, bool> insert_or_assign(const K& key, M&& value) {
        auto [it, added] = try_emplace(key, std::forward<M>(value));
        if (!added) it->second = std::forward<M>(value);
        return {it, added};
    }

    /// Removes the key; the number removed (0 or 1).
    template <class Key>
        requires(!std::is_convertible_v<const Key&, const_iterator>)
    std::size_t erase(const Key& key) {
        auto it = _index.find(key);
        if (it == _index.end()) return 0;
        _entries.erase(it->second);
        _index.erase(it);
        return 1;
    }
    /// Removes the entry and returns the one after it.
    iterator erase(iterator position) { return erase(const_iterator(position)); }
    iterator erase(const_iterator position) {
        _index.erase(_index.find(position->first));
        return _entries.erase(position);
    }

    void clear() {
        _index.clear();
        _entries.clear();
    }

private:
    void Reindex() {
        _index.clear();
        _index.reserve(_entries.size());
        for (auto it = _entries.begin(); it != _entries.end(); ++it) _index.emplace(it->first, it);
    }

    List _entries;
    std::unordered_map<K, iterator, Hash, Equal> _index;
};

}  // namespace Tessel
