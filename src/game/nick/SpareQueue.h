#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace MMO::NickUI {

/// A first-in first-out queue of spare objects in one ring of slots. It grows when full and never
/// shrinks, so a pool that has reached its size takes and gives back without allocating (a deque
/// allocates and frees a block every few dozen turns). A slot left is reset, so the queue holds no
/// reference to what it handed out.
template <class T>
class SpareQueue {
public:
    bool empty() const { return _count == 0; }
    std::size_t size() const { return _count; }

    T& front() { return _slots[_head]; }
    const T& front() const { return _slots[_head]; }

    T take() {
        T item = std::move(_slots[_head]);
        _slots[_head] = T();
        _head = (_head + 1) % _slots.size();
        --_count;
        return item;
    }

    void push(T item) {
        if (_count == _slots.size()) Grow();
        _slots[(_head + _count) % _slots.size()] = std::move(item);
        ++_count;
    }

    /// Whether any item, oldest first, satisfies `pred`.
    template <class Pred>
    bool any(Pred pred) const {
        for (std::size_t i = 0; i < _count; ++i)
            if (pred(_slots[(_head + i) % _slots.size()])) return true;
        return false;
    }

    void clear() {
        std::fill(_slots.begin(), _slots.end(), T());
        _head = _count = 0;
    }

private:
    void Grow() {
        std::vector<T> slots(std::max<std::size_t>(8, _slots.size() * 2));
        for (std::size_t i = 0; i < _count; ++i) slots[i] = std::move(_slots[(_head + i) % _slots.size()]);
        _slots = std::move(slots);
        _head = 0;
    }

    std::vector<T> _slots;
    std::size_t _head = 0;
    std::size_t _count = 0;
};

}  // namespace MMO::NickUI
