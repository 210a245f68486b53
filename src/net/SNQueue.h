#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Vesk::VeskEngine::Base {

/// A first-in, first-out queue on a ring that only grows, so that steady traffic through it
/// allocates nothing. Not locked: its owner guards it.
template <class T>
class SNQueue {
public:
    bool empty() const { return _count == 0; }
    std::size_t size() const { return _count; }

    void Enqueue(T item) {
        if (_count == _ring.size()) Grow();
        _ring[(_head + _count) % _ring.size()] = std::move(item);
        ++_count;
    }
    /// The head, or false when the queue is empty.
    bool TryDequeue(T& item) {
        if (_count == 0) return false;
        item = std::move(_ring[_head]);
        _ring[_head] = T{};
        _head = (_head + 1) % _ring.size();
        --_count;
        return true;
    }
    T& Front() { return _ring[_head]; }

private:
    void Grow() {
        std::vector<T> grown(_ring.empty() ? 16 : _ring.size() * 2);
        for (std::size_t i = 0; i < _count; ++i) grown[i] = std::move(_ring[(_head + i) % _ring.size()]);
        _ring = std::move(grown);
        _head = 0;
    }

    std::vector<T> _ring;
    std::size_t _head = 0;
    std::size_t _count = 0;
};

}  // namespace Vesk::VeskEngine::Base
