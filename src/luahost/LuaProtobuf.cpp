/*
 * Gives Lua scripts protocol buffers whose types are known only at run time. OpenPbc makes a
 * registry for the library table and binds it to the three functions; Register must have taken in
 * a type's definitions before Encode or Decode can find it. Encode walks the Lua table into a
 * dynamic message, with FillMessage, StoreValue and FillMap calling one another, and serializes
 * it. Decode parses the bytes and walks the message back into a table through PushMessage and
 * PushValue. Trouble with the data travels as a C++ exception to the function the script called,
 * which returns nil and the message.
 */
#include "luahost/LuaProtobuf.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <lauxlib.h>
#include <lua.h>

#include <charconv>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/VLogger.h"
#include "engine/foundation/Utf8.h"
#include "engine/reflect/LuaStack.h"
#include "luahost/LuaLibraries.h"

namespace Vesk::VeskEngine::Utils {

namespace {

namespace pb = google::protobuf;
using Field = pb::FieldDescriptor;

// Greatest nesting accepted in both directions, with the outermost message at 0: depth 100 passes,
// 101 raises. A map entry takes a level of its own, so a message that is a map value sits two
// levels below the message with the map.
constexpr int MaxDepth = 100;

/// Something wrong with the script's data: the script gets nil and the message.
struct PbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Joins what the pool reports into one text for Register to raise. An error "m" on element p.M of
// a.proto reads "a.proto (p.M): m", and a further one follows after "; ".
class Collector : public pb::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const pb::Message*, ErrorLocation,
                  const std::string& message) override {
        if (!text.empty()) text += "; ";
        text += filename + (element.empty() ? "" : " (" + element + ")") + ": " + message;
    }
    std::string text;
};

/// The definitions one machine has registered. Members go in reverse order: the factory before the
/// pool it was made from, the pool before its database.
struct Registry {
    // By file name. Register rebuilds the members below from these definitions.
    std::map<std::string, pb::FileDescriptorProto> files;
    std::unique_ptr<pb::SimpleDescriptorDatabase> database;
    std::unique_ptr<Collector> errors;
    // Keeps raw pointers to the database and the collector, so both must outlive it. Types are
    // built from the database when they are first asked for.
    std::unique_ptr<pb::DescriptorPool> pool;
    std::unique_ptr<pb::DynamicMessageFactory> factory;
};

constexpr const char* RegistryName = "Vesk.pbc.registry";

// The slot is upvalue 1 of the running function, so this works only in functions that OpenPbc
// bound with luaL_setfuncs.
Registry& RegistryOf(lua_State* L) {
    return **static_cast<Registry**>(luaL_checkudata(L, lua_upvalueindex(1), RegistryName));
}

// The slot's __gc. A slot that is still null is fine, as deleting null does nothing, and clearing
// it makes a second run harmless.
int CollectRegistry(lua_State* L) {
    auto** slot = static_cast<Registry**>(luaL_checkudata(L, 1, RegistryName));
    delete *slot;
    *slot = nullptr;
    return 0;
}

std::string TypeName(lua_State* L, int index) {
    return Tessel::Lua::TypeNameAt(L, index);  // a native value by its class, not as "userdata"
}

// For a map's key or value the containing type is the generated entry type: a bad key in field
// `items` of p.M is reported as "p.M.ItemsEntry.key".
std::string FieldName(const Field* f) {
    return f->containing_type()->full_name() + "." + f->name();
}

// Table to message --------------------------------------------------------------------------------------

std::int64_t ToInteger(lua_State* L, int index, const Field* f) {
    int exact = 0;
    const lua_Integer v = lua_tointegerx(L, index, &exact);
    // lua_tointegerx also converts text, so the type is tested as well: 3 and 3.0 both give 3,
    // while 3.5 and "3" raise.
    if (!exact || lua_type(L, index) != LUA_TNUMBER)
        throw PbError(FieldName(f) + " expects an integer, not " +
                      (lua_type(L, index) == LUA_TNUMBER ? "a number without an integer value" : TypeName(L, index)));
    return v;
}

// Text is accepted because a Lua integer ends at 9223372036854775807. PushUnsigned64 hands out
// larger values as decimal text, and this takes them back.
std::uint64_t ToUnsigned64(lua_State* L, int index, const Field* f) {
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, index, &n);
        std::uint64_t v = 0;
        const auto [end, ec] = std::from_chars(s, s + n, v);
        // from_chars skips no blanks, takes no sign here and stops at the first character that is
        // no digit. So "12x" ends early and raises, "" and "-1" raise, and "18446744073709551616"
        // raises as one past the range.
        if (ec != std::errc() || end != s + n || n == 0)
            throw PbError(FieldName(f) + " expects an unsigned integer, not the text \"" + std::string(s, n) + "\"");
        return v;
    }
    const std::int64_t v = ToInteger(L, index, f);
    if (v < 0) throw PbError(FieldName(f) + " expects an unsigned integer, not " + std::to_string(v));
    return static_cast<std::uint64_t>(v);
}

// Compares by value before converting, so -1 for a uint32 field raises instead of turning into
// 4294967295.
template <class T>
T InRange(std::int64_t v, const Field* f) {
    if (!std::in_range<T>(v)) throw PbError(FieldName(f) + " cannot hold " + std::to_string(v));
    return static_cast<T>(v);
}

double ToNumber(lua_State* L, int index, const Field* f) {
    if (lua_type(L, index) != LUA_TNUMBER) throw PbError(FieldName(f) + " expects a number, not " + TypeName(L, index));
    return lua_tonumber(L, index);
}

// A number is refused, not converted: lua_tolstring would change it to text in place on the stack,
// and doing that to a table key confuses the lua_next loop that is walking the table. The explicit
// length keeps embedded zero bytes.
std::string ToText(lua_State* L, int index, const Field* f) {
    if (lua_type(L, index) != LUA_TSTRING) throw PbError(FieldName(f) + " expects a string, not " + TypeName(L, index));
    std::size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    return {s, n};
}

bool ToBool(lua_State* L, int index, const Field* f) {
    if (lua_type(L, index) != LUA_TBOOLEAN)
        throw PbError(FieldName(f) + " expects a boolean, not " + TypeName(L, index));
    return lua_toboolean(L, index) != 0;
}

/// The enumeration's number for a name or a number; an unknown number only where the enumeration is open.
int ToEnum(lua_State* L, int index, const Field* f) {
    const pb::EnumDescriptor* e = f->enum_type();
    if (lua_type(L, index) == LUA_TSTRING) {
        const std::string name = ToText(L, index, f);
        // Text is matched against value names only, so "3" does not stand for the number 3.
        if (const auto* v = e->FindValueByName(name)) return v->number();
        throw PbError(FieldName(f) + ": " + e->full_name() + " has no value " + name);
    }
    const int number = InRange<std::int32_t>(ToInteger(L, index, f), f);
    // The syntax of the file that defines the enumeration decides, not that of the file with the
    // field.
    if (!e->FindValueByNumber(number) && e->file()->syntax() != pb::FileDescriptor::SYNTAX_PROTO3)
        throw PbError(FieldName(f) + ": " + e->full_name() + " has no value " + std::to_string(number));
    return number;
}

void FillMessage(lua_State* L, int index, pb::Message& message, int depth);

void CheckTable(lua_State* L, int index, const Field* f, const char* what) {
    if (!lua_istable(L, index)) throw PbError(FieldName(f) + " expects " + what + ", not " + TypeName(L, index));
}

/// Sets (or, for a repeated field, adds) the value at `index`.
void StoreValue(lua_State* L, int index, pb::Message& message, const Field* f, int depth) {
    const pb::Reflection* r = message.GetReflection();
    // A repeated field arrives here one element at a time. The key and value of a map entry are
    // singular fields of that entry, so they are set.
    const bool add = f->is_repeated();
    switch (f->cpp_type()) {
        case Field::CPPTYPE_INT32: {
            const auto v = InRange<std::int32_t>(ToInteger(L, index, f), f);
            add ? r->AddInt32(&message, f, v) : r->SetInt32(&message, f, v);
            break;
        }
        case Field::CPPTYPE_INT64: {
            const std::int64_t v = ToInteger(L, index, f);
            add ? r->AddInt64(&message, f, v) : r->SetInt64(&message, f, v);
            break;
        }
        case Field::CPPTYPE_UINT32: {
            const auto v = InRange<std::uint32_t>(ToInteger(L, index, f), f);
            add ? r->AddUInt32(&message, f, v) : r->SetUInt32(&message, f, v);
            break;
        }
        case Field::CPPTYPE_UINT64: {
            const std::uint64_t v = ToUnsigned64(L, index, f);
            add ? r->AddUInt64(&message, f, v) : r->SetUInt64(&message, f, v);
            break;
        }
        case Field::CPPTYPE_DOUBLE: {
            const double v = ToNumber(L, index, f);
            add ? r->AddDouble(&message, f, v) : r->SetDouble(&message, f, v);
            break;
        }
        case Field::CPPTYPE_FLOAT: {
            const auto v = static_cast<float>(ToNumber(L, index, f));
            add ? r->AddFloat(&message, f, v) : r->SetFloat(&message, f, v);
            break;
        }
        case Field::CPPTYPE_BOOL: {
            const bool v = ToBool(L, index, f);
            add ? r->AddBool(&message, f, v) : r->SetBool(&message, f, v);
            break;
        }
        case Field::CPPTYPE_ENUM: {
            const int v = ToEnum(L, index, f);
            add ? r->AddEnumValue(&message, f, v) : r->SetEnumValue(&message, f, v);
            break;
        }
        // Covers both string and bytes fields. Bytes are stored as they stand; the UTF-8 test
        // below applies to proto3 strings alone.
        case Field::CPPTYPE_STRING: {
            std::string v = ToText(L, index, f);
            // proto3 strings are UTF-8 on the wire: readers refuse anything else.
            if (f->type() == Field::TYPE_STRING && f->file()->syntax() == pb::FileDescriptor::SYNTAX_PROTO3 &&
                Tessel::EncodeUtf8(Tessel::DecodeUtf8(v)) != v)
                throw PbError(FieldName(f) + " expects UTF-8 text");
            add ? r->AddString(&message, f, std::move(v)) : r->SetString(&message, f, std::move(v));
            break;
        }
        case Field::CPPTYPE_MESSAGE: {
            CheckTable(L, index, f, "a table");
            // MutableMessage marks a singular field as present even when the table is empty, so {}
            // is encoded as an empty message and not left out.
            pb::Message* child = add ? r->AddMessage(&message, f) : r->MutableMessage(&message, f);
            FillMessage(L, index, *child, depth + 1);
            break;
        }
    }
}

// Reflection shows a map as a repeated field of entry messages, so a pair becomes an added entry
// whose key and value are stored like ordinary fields. `index` must be absolute, because the
// pushes below would shift a relative one.
void FillMap(lua_State* L, int index, pb::Message& message, const Field* f, int depth) {
    CheckTable(L, index, f, "a table by key");
    const pb::Reflection* r = message.GetReflection();
    const Field* keyField = f->message_type()->map_key();
    const Field* valueField = f->message_type()->map_value();
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        pb::Message* entry = r->AddMessage(&message, f);
        StoreValue(L, lua_gettop(L) - 1, *entry, keyField, depth + 1);
        StoreValue(L, lua_gettop(L), *entry, valueField, depth + 1);
        // Drops the value and leaves the key, from which lua_next continues.
        lua_pop(L, 1);
    }
}

void FillMessage(lua_State* L, int index, pb::Message& message, int depth) {
    const pb::Descriptor* d = message.GetDescriptor();
    // This also ends the walk for a table that contains itself, which would otherwise recurse
    // without end.
    if (depth > MaxDepth) throw PbError(d->full_name() + ": the tables nest deeper than 100");
    // Lua guarantees a C function only a small number of free stack slots, and the recursion
    // leaves a key and a value on the stack at every level.
    luaL_checkstack(L, 8, "pbc: nested tables");
    // Made absolute before the first push, since lua_next needs the table at the same index on
    // every round.
    index = lua_absindex(L, index);
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        const int value = lua_gettop(L);
        // Tested before lua_tostring, which would convert a number key in place and upset
        // lua_next.
        if (lua_type(L, value - 1) != LUA_TSTRING)
            throw PbError(d->full_name() + ": a table key is a " + TypeName(L, value - 1) + ", not a field name");
        const std::string name = lua_tostring(L, value - 1);
        const Field* f = d->FindFieldByName(name);
        if (!f) throw PbError(d->full_name() + " has no field " + name);
        if (f->is_map()) {
            FillMap(L, value, message, f, depth);
        } else if (f->is_repeated()) {
            CheckTable(L, value, f, "a sequence");
            // Only indices 1 to the raw length are read: {10, 20, x = 1} stores 10 and 20 and
            // ignores x. A nil within that length is passed on to StoreValue, where the field's
            // type check raises.
            const auto n = static_cast<lua_Integer>(lua_rawlen(L, value));
            for (lua_Integer i = 1; i <= n; ++i) {
                lua_rawgeti(L, value, i);
                StoreValue(L, lua_gettop(L), message, f, depth);
                lua_pop(L, 1);
            }
        } else {
            StoreValue(L, value, message, f, depth);
        }
        lua_pop(L, 1);
    }
}

// Message to table --------------------------------------------------------------------------------------

void PushMessage(lua_State* L, const pb::Message& message, int depth);

// 9223372036854775807 is still pushed as an integer; 9223372036854775808 becomes text, because as
// a lua_Integer it would turn negative.
void PushUnsigned64(lua_State* L, std::uint64_t v) {
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<lua_Integer>::max())) {
        lua_pushinteger(L, static_cast<lua_Integer>(v));
    } else {
        const std::string text = std::to_string(v);
        lua_pushlstring(L, text.data(), text.size());
    }
}

// A number without a name stays a number, which ToEnum accepts back where the enumeration is open.
void PushEnum(lua_State* L, const Field* f, int number) {
    if (const auto* v = f->enum_type()->FindValueByNumber(number))
        lua_pushlstring(L, v->name().data(), v->name().size());
    else
        lua_pushinteger(L, number);
}

/// Pushes the field's value, or its element `i` when `i` is not negative.
void PushValue(lua_State* L, const pb::Message& message, const Field* f, int i, int depth) {
    const pb::Reflection* r = message.GetReflection();
    // -1 selects the singular getters, which map entries need for their key and value too.
    const bool at = i >= 0;
    switch (f->cpp_type()) {
        case Field::CPPTYPE_INT32:
            lua_pushinteger(L, at ? r->GetRepeatedInt32(message, f, i) : r->GetInt32(message, f));
            break;
        case Field::CPPTYPE_INT64:
            lua_pushinteger(L, at ? r->GetRepeatedInt64(message, f, i) : r->GetInt64(message, f));
            break;
        case Field::CPPTYPE_UINT32:
            lua_pushinteger(L, at ? r->GetRepeatedUInt32(message, f, i) : r->GetUInt32(message, f));
            break;
        case Field::CPPTYPE_UINT64:
            PushUnsigned64(L, at ? r->GetRepeatedUInt64(message, f, i) : r->GetUInt64(message, f));
            break;
        case Field::CPPTYPE_DOUBLE:
            lua_pushnumber(L, at ? r->GetRepeatedDouble(message, f, i) : r->GetDouble(message, f));
            break;
        case Field::CPPTYPE_FLOAT:
            lua_pushnumber(L, at ? r->GetRepeatedFloat(message, f, i) : r->GetFloat(message, f));
            break;
        case Field::CPPTYPE_BOOL:
            lua_pushboolean(L, at ? r->GetRepeatedBool(message, f, i) : r->GetBool(message, f));
            break;
        case Field::CPPTYPE_ENUM:
            PushEnum(L, f, at ? r->GetRepeatedEnumValue(message, f, i) : r->GetEnumValue(message, f));
            break;
        case Field::CPPTYPE_STRING: {
            // The getter may return a reference to this string instead of one inside the message,
            // so it must live until lua_pushlstring has copied the bytes.
            std::string scratch;
            const std::string& v = at ? r->GetRepeatedStringReference(message, f, i, &scratch)
                                      : r->GetStringReference(message, f, &scratch);
            lua_pushlstring(L, v.data(), v.size());
            break;
        }
        case Field::CPPTYPE_MESSAGE:
            PushMessage(L, at ? r->GetRepeatedMessage(message, f, i) : r->GetMessage(message, f), depth + 1);
            break;
    }
}

// Leaves exactly one new value, the table, on the stack when it returns normally. After a throw,
// unfinished tables stay there; that does no harm, since Fail returns the two values it pushes on
// top.
void PushMessage(lua_State* L, const pb::Message& message, int depth) {
    if (depth > MaxDepth) throw PbError(message.GetDescriptor()->full_name() + ": the message nests deeper than 100");
    luaL_checkstack(L, 8, "pbc: nested messages");
    const pb::Reflection* r = message.GetReflection();
    std::vector<const Field*> fields;
    // Lists only the fields that are present, so an empty repeated field or a proto3 number
    // without presence that holds 0 has no key in the table, and the script reads nil.
    r->ListFields(message, &fields);
    lua_createtable(L, 0, static_cast<int>(fields.size()));
    for (const Field* f : fields) {
        if (f->is_map()) {
            const int n = r->FieldSize(message, f);
            lua_createtable(L, 0, n);
            const Field* keyField = f->message_type()->map_key();
            const Field* valueField = f->message_type()->map_value();
            for (int i = 0; i < n; ++i) {
                const pb::Message& entry = r->GetRepeatedMessage(message, f, i);
                // The singular getters give the default for a key or value the sender left out, so
                // lua_rawset gets no nil key here.
                PushValue(L, entry, keyField, -1, depth + 1);
                PushValue(L, entry, valueField, -1, depth + 1);
                lua_rawset(L, -3);
            }
        } else if (f->is_repeated()) {
            const int n = r->FieldSize(message, f);
            lua_createtable(L, n, 0);
            for (int i = 0; i < n; ++i) {
                PushValue(L, message, f, i, depth);
                // Protobuf elements count from 0 and Lua sequences from 1: element 0 goes to index
                // 1.
                lua_rawseti(L, -2, i + 1);
            }
        } else {
            PushValue(L, message, f, -1, depth);
        }
        lua_setfield(L, -2, f->name().c_str());
    }
}

// The module's functions ------------------------------------------------------------------------------------

int Fail(lua_State* L, const std::string& message) {
    lua_pushnil(L);
    lua_pushlstring(L, message.data(), message.size());
    return 2;
}

// Takes full names with or without the leading dot: ".p.M" and "p.M" find the same type. A
// returned type implies that `factory` is set as well, since Register puts pool and factory in
// place together; Encode and Decode rely on that.
const pb::Descriptor* FindType(Registry& registry, std::string name) {
    if (!name.empty() && name.front() == '.') name.erase(0, 1);
    const pb::Descriptor* d = registry.pool ? registry.pool->FindMessageTypeByName(name) : nullptr;
    if (!d) throw PbError("no message type " + name + " is registered");
    return d;
}

// Adds a serialized FileDescriptorSet to what is registered and returns true. Files may import
// ones from earlier calls, and sending an identical file again changes nothing.
int Register(lua_State* L) {
    Registry& registry = RegistryOf(L);
    std::size_t n = 0;
    const char* bytes = luaL_checklstring(L, 1, &n);
    std::string error;
    try {
        pb::FileDescriptorSet set;
        // ParseFromArray takes the size as an int, so a longer input is refused before the cast
        // could change its value.
        if (n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
            !set.ParseFromArray(bytes, static_cast<int>(n)))
            throw PbError("the bytes are not a descriptor set");
        // A new registry is built beside the old one, which stays in place when anything fails.
        auto next = std::make_unique<Registry>();
        next->files = registry.files;
        std::vector<std::string> added;
        for (const auto& file : set.file()) {
            // emplace keeps the definition that is already there, so for a known name `it` points
            // to the earlier one, which must then serialize to the same bytes.
            auto [it, fresh] = next->files.emplace(file.name(), file);
            if (fresh) {
                added.push_back(file.name());
            } else if (it->second.SerializeAsString() != file.SerializeAsString()) {
                throw PbError("the file " + file.name() + " is registered already, with other definitions");
            }
        }
        next->database = std::make_unique<pb::SimpleDescriptorDatabase>();
        // All files go in, old and new, in name order. That order need not follow the imports,
        // because the pool fetches an import from the database by name. Add refuses a file whose
        // symbols clash with those of another.
        for (const auto& [name, file] : next->files)
            if (!next->database->Add(file)) throw PbError("the file " + name + " clashes with another");
        next->errors = std::make_unique<Collector>();
        next->pool = std::make_unique<pb::DescriptorPool>(next->database.get(), next->errors.get());
        // The pool builds nothing until asked, so asking for the added files brings out a missing
        // import or a bad definition now, not at the first Encode. Earlier files passed this step
        // when they were added.
        for (const auto& name : added)
            if (!next->pool->FindFileByName(name))
                throw PbError(next->errors->text.empty() ? "the file " + name + " does not build" : next->errors->text);
        next->factory = std::make_unique<pb::DynamicMessageFactory>(next->pool.get());
        // Nothing from here to the last swap can fail. Swapping the pointers keeps the objects at
        // their addresses, so the new pool's pointers to its database and collector stay valid;
        // the old set ends up in `next` and is destroyed with it, factory first.
        registry.files.swap(next->files);
        registry.database.swap(next->database);
        registry.errors.swap(next->errors);
        registry.pool.swap(next->pool);
        registry.factory.swap(next->factory);
        lua_pushboolean(L, 1);
        return 1;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return Fail(L, error);
}

// A wrong argument type raises a Lua error, as the checks stand outside the try block; faults in
// the table's contents give nil and a message.
int Encode(lua_State* L) {
    Registry& registry = RegistryOf(L);
    const std::string type = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    std::string error;
    try {
        const pb::Descriptor* d = FindType(registry, type);
        // The factory owns the prototype and the caller owns what New returns. The message dies
        // within this call, so none is left when Register later replaces the pool and factory.
        std::unique_ptr<pb::Message> message(registry.factory->GetPrototype(d)->New());
        FillMessage(L, 2, *message, 0);
        if (!message->IsInitialized())
            throw PbError(d->full_name() + " lacks required fields: " + message->InitializationErrorString());
        // Deterministic: map entries go in key order, so that equal tables give equal bytes.
        std::string bytes;
        {
            // Both streams must end before `bytes` is read: the coded stream gives back its unused
            // buffer space when destroyed, and until then the string can be longer than the
            // message.
            pb::io::StringOutputStream out(&bytes);
            pb::io::CodedOutputStream coded(&out);
            coded.SetSerializationDeterministic(true);
            // The partial form is enough because required fields were checked above.
            if (!message->SerializePartialToCodedStream(&coded))
                throw PbError(d->full_name() + " cannot be serialized");
        }
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 1;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return Fail(L, error);
}

// Takes a type name and the bytes. Empty bytes are a valid message with nothing set and give an
// empty table, unless the type has required fields.
int Decode(lua_State* L) {
    Registry& registry = RegistryOf(L);
    const std::string type = luaL_checkstring(L, 1);
    std::size_t n = 0;
    const char* bytes = luaL_checklstring(L, 2, &n);
    std::string error;
    try {
        const pb::Descriptor* d = FindType(registry, type);
        std::unique_ptr<pb::Message> message(registry.factory->GetPrototype(d)->New());
        if (n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
            !message->ParsePartialFromArray(bytes, static_cast<int>(n)))
            throw PbError("the bytes are not a valid " + d->full_name());
        if (!message->IsInitialized())
            throw PbError("the bytes lack required fields of " + d->full_name() + ": " +
                          message->InitializationErrorString());
        PushMessage(L, *message, 0);
        return 1;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return Fail(L, error);
}

/// The library's own complaints (a string that is no UTF-8, say) go to the game's log, not stderr. They
/// are about data from outside, which the script gets nil and a message for: a warning, not an error.
void LogToGame(pb::LogLevel, const char*, int, const std::string& message) {
    Base::VLogger::Warning("pbc: " + message);
}

}  // namespace

int OpenPbc(lua_State* L) {
    // The log handler is shared by the whole process, so the static sets it once, however many
    // machines open the library.
    static const bool logging = (pb::SetLogHandler(&LogToGame), true);
    (void)logging;
    // The slot stays null until its metatable is on. If Lua raises in between, there is no
    // registry to lose; once one exists, __gc deletes it.
    auto** slot = static_cast<Registry**>(lua_newuserdatauv(L, sizeof(Registry*), 0));
    *slot = nullptr;
    // Creates the metatable at the first opening in this Lua state; later ones find it under its
    // name and skip the setup.
    if (luaL_newmetatable(L, RegistryName)) {
        lua_pushcfunction(L, &CollectRegistry);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    *slot = new Registry();
    const luaL_Reg functions[] = {
        {"register", &Register}, {"encode", &Encode}, {"decode", &Decode}, {nullptr, nullptr}};
    luaL_newlibtable(L, functions);
    // The copied slot becomes the one upvalue that the three functions share, which keeps the
    // registry alive as long as any of them is reachable.
    lua_pushvalue(L, -2);
    luaL_setfuncs(L, functions, 1);
    return 1;
}

}  // namespace Vesk::VeskEngine::Utils
