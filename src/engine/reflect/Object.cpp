#include "engine/reflect/Object.h"

#include <typeindex>

#include "engine/reflect/TypeRegistry.h"

namespace Tessel {
namespace {

struct ObjectTable {
    std::vector<std::unique_ptr<Object>> slots;  // null where an object has been freed
    std::vector<std::uint32_t> freeSlots;
    std::vector<ObjectShell*> pending;               // marked by Destroy, destroyed at the end of the frame
    std::vector<std::unique_ptr<Object>> graveyard;  // destroyed, freed at the end of the frame
    std::size_t live = 0;
    std::uint64_t destroyed = 0;  // ever, for holders of plain pointers
    std::int32_t nextId = 1;
};

// Never freed: objects still alive at exit are left to the process's end, so that no destructor
// runs against a half torn-down engine.
ObjectTable& Table() {
    static auto* table = new ObjectTable;
    return *table;
}

}  // namespace

namespace Detail {
void ReleaseShell(ObjectShell* shell) {
    if (!shell->object) delete shell;
}
void ThrowDestroyed(const char* what) {
    throw DestroyedObjectError(what);
}
}  // namespace Detail

Object::Object() : _shell(new ObjectShell{this, 1}), _instanceId(Table().nextId++) {}

Object::~Object() {
    _shell->object = nullptr;
    if (--_shell->refs == 0) delete _shell;
}

void Object::Adopt(std::unique_ptr<Object> object) {
    auto& table = Table();
    if (table.freeSlots.empty()) {
        object->_slot = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back(std::move(object));
    } else {
        object->_slot = table.freeSlots.back();
        table.freeSlots.pop_back();
        table.slots[object->_slot] = std::move(object);
    }
    ++table.live;
}

const ClassInfo& Object::GetClass() const {
    if (!_class) _class = &TypeRegistry::Instance().Nearest(typeid(*this));
    return *_class;
}

void Object::DestroyImmediate(Object* object) {
    if (!object || object->_destroying) return;
    object->CheckDestroyable();
    object->_destroying = true;
    object->OnDestroyObject();
    object->_destroyed = true;
    object->_shell->object = nullptr;
    auto& table = Table();
    --table.live;
    ++table.destroyed;
    // The memory goes at the end of the frame: the object may be destroying itself from one of its
    // own member functions, which must be able to return.
    if (object->_slot < table.slots.size() && table.slots[object->_slot].get() == object) {
        table.graveyard.push_back(std::move(table.slots[object->_slot]));
        table.freeSlots.push_back(object->_slot);
    }
}

void Object::Destroy(Object* object) {
    if (!object || object->_destroying || object->_pendingDestroy) return;
    object->CheckDestroyable();
    object->_pendingDestroy = true;
    ++object->_shell->refs;  // the pending list holds the shell, so an entry in it is never stale
    Table().pending.push_back(object->_shell);
}

void Object::FlushDestroyed() {
    auto& table = Table();
    while (!table.pending.empty()) {
        auto pending = std::move(table.pending);
        table.pending.clear();
        for (ObjectShell* shell : pending) {
            if (shell->object) DestroyImmediate(shell->object);
            if (--shell->refs == 0) Detail::ReleaseShell(shell);
        }
    }
    table.graveyard.clear();
}

std::size_t Object::LiveCount() {
    return Table().live;
}

std::uint64_t Object::DestructionCount() {
    return Table().destroyed;
}

std::vector<Object*> Object::LiveObjects() {
    std::vector<Object*> live;
    for (auto& slot : Table().slots)
        if (slot && !slot->_destroyed) live.push_back(slot.get());
    return live;
}

}  // namespace Tessel
