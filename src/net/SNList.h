#pragma once

#include <any>
#include <atomic>
#include <memory>
#include <vector>

#include "engine/foundation/Error.h"

namespace Vesk::VeskEngine::Base {

/// What every SNList offers without naming its element type.
class SNTList {
public:
    virtual ~SNTList() = default;
    virtual int Count() const = 0;
    /// The element at an index of the backing array, as a type-erased value.
    virtual std::any Get(int index) const = 0;
    /// Appends a value that must hold the list's element type; raises Tessel::ArgumentError otherwise.
    virtual void Add(const std::any& value) = 0;
    virtual void RemoveAt(int index) = 0;
    virtual void Clear() = 0;
};

/// The networking layer's array list: a backing array and a count, grown by doubling (32, 64, ...).
/// The array is absent until the first element arrives and is kept by Clear for reuse; only Release
/// and Trim give memory back. Indexing is checked against the array's length, not the count, so a
/// slot past the end may be read. The count is atomic, so a thread may read it without a lock; a
/// list that several threads change is guarded by its owner's lock.
template <class T>
class SNList final : public SNTList {
public:
    /// Greater than 0 when `a` must come after `b`.
    using CompareFunc = int (*)(const T& a, const T& b);

    int Count() const override { return _size.load(); }
    int size() const { return _size.load(); }
    /// The backing array (its length is the capacity), or null while absent.
    std::vector<T>* buffer() { return _buffer.get(); }
    int capacity() const { return _buffer ? static_cast<int>(_buffer->size()) : 0; }

    T& operator[](int i) { return Slot(i); }
    const T& operator[](int i) const { return const_cast<SNList*>(this)->Slot(i); }
    std::any Get(int index) const override { return (*this)[index]; }

    void Add(const T& item) {
        if (!_buffer || _size.load() == capacity()) AllocateMore();
        (*_buffer)[_size.load()] = item;
        _size.fetch_add(1);
    }
    void Add(const T& item, bool unique) {
        if (unique && Contains(item)) return;
        Add(item);
    }
    void Add(const std::any& value) override { Add(Unwrap(value)); }
    void Add(const std::any& value, bool unique) { Add(Unwrap(value), unique); }

    /// An index outside 0 .. size-1 appends.
    void Insert(int index, const T& item) {
        if (!_buffer || _size.load() == capacity()) AllocateMore();
        const int n = _size.load();
        if (index >= 0 && index < n) {
            for (int i = n; i > index; --i) (*_buffer)[i] = (*_buffer)[i - 1];
            (*_buffer)[index] = item;
            _size.fetch_add(1);
        } else {
            Add(item);
        }
    }

    bool Contains(const T& item) const { return IndexOf(item) >= 0; }
    int IndexOf(const T& item) const {
        if (!_buffer) return -1;
        const int n = _size.load();
        for (int i = 0; i < n; ++i)
            if ((*_buffer)[i] == item) return i;
        return -1;
    }
    bool Remove(const T& item) {
        const int i = IndexOf(item);
        if (i < 0) return false;
        RemoveAt(i);
        return true;
    }
    /// The slot just past the new end keeps its old content.
    void RemoveAt(int index) override {
        if (index < 0 || !_buffer || index >= _size.load()) return;
        const int n = _size.fetch_sub(1) - 1;
        (*_buffer)[index] = T{};
        for (int i = index; i < n; ++i) (*_buffer)[i] = (*_buffer)[i + 1];
    }
    /// The last element, its slot cleared; the default value when the list is empty.
    T Pop() {
        if (!_buffer || _size.load() == 0) return T{};
        const int last = _size.fetch_sub(1) - 1;
        T item = std::move((*_buffer)[last]);
        (*_buffer)[last] = T{};
        return item;
    }

    void Clear() override { _size.store(0); }
    void Release() {
        _size.store(0);
        _buffer.reset();
    }
    void Trim() {
        const int n = _size.load();
        if (n <= 0) {
            _buffer = std::make_unique<std::vector<T>>();
        } else if (n < capacity()) {
            _buffer = std::make_unique<std::vector<T>>(_buffer->begin(), _buffer->begin() + n);
        }
    }
    /// Trims, then hands out the backing array itself.
    std::vector<T>& ToArray() {
        Trim();
        return *_buffer;
    }

    /// Stable in-place bubble sort that restarts each pass just before the first swap it saw.
    void Sort(CompareFunc compare) {
        if (!_buffer) return;
        int start = 0;
        const int last = _size.load() - 1;
        bool changed = true;
        while (changed) {
            changed = false;
            for (int i = start; i < last; ++i) {
                auto& v = *_buffer;
                if (compare(v[i], v[i + 1]) > 0) {
                    std::swap(v[i], v[i + 1]);
                    changed = true;
                } else if (!changed) {
                    start = i == 0 ? 0 : i - 1;
                }
            }
        }
    }

    /// Walks buffer[0], buffer[1], ... re-reading the count before each step, so elements may be
    /// appended while walking.
    class Iterator {
    public:
        Iterator(const SNList* list, int index) : _list(list), _index(index) {}
        const T& operator*() const { return (*_list->_buffer)[_index]; }
        Iterator& operator++() {
            ++_index;
            return *this;
        }
        bool operator!=(const Iterator&) const { return _list->_buffer && _index < _list->_size.load(); }

    private:
        const SNList* _list;
        int _index;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, 0}; }

private:
    T& Slot(int i) {
        if (!_buffer || i < 0 || i >= capacity())
            throw Tessel::IndexError("index " + std::to_string(i) + " is outside the list's array");
        return (*_buffer)[i];
    }
    static const T& Unwrap(const std::any& value) {
        const T* item = std::any_cast<T>(&value);
        if (!item) throw Tessel::ArgumentError("the value is not of the list's element type");
        return *item;
    }
    void AllocateMore() {
        const int length = capacity();
        auto grown = std::make_unique<std::vector<T>>(length * 2 <= 32 ? 32 : length * 2);
        for (int i = 0; i < _size.load(); ++i) (*grown)[i] = std::move((*_buffer)[i]);
        _buffer = std::move(grown);
    }

    std::unique_ptr<std::vector<T>> _buffer;
    std::atomic<int> _size{0};
};

}  // namespace Vesk::VeskEngine::Base
