// The scripts' protocol buffers on arbitrary bytes: decoding a message of every kind of field either
// gives nil and a message or a table, and a table re-encodes to bytes that decode and encode to the
// very same bytes again.
#include <google/protobuf/descriptor.pb.h>
#include <lauxlib.h>
#include <lualib.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "luahost/LuaLibraries.h"

namespace {

namespace pb = google::protobuf;

// The type name is needed only for enumerations and messages; its leading dot makes it fully
// qualified, as in ".fz.E".
void AddField(pb::DescriptorProto& m, const char* name, int number, pb::FieldDescriptorProto::Type type,
              bool repeated = false, const char* typeName = nullptr) {
    auto* f = m.add_field();
    f->set_name(name);
    f->set_number(number);
    f->set_type(type);
    f->set_label(repeated ? pb::FieldDescriptorProto::LABEL_REPEATED : pb::FieldDescriptorProto::LABEL_OPTIONAL);
    if (typeName) f->set_type_name(typeName);
}

/// fz.M: every scalar kind, an enumeration, a nested and repeated message, a repeated scalar and two maps.
std::string DescriptorSet() {
    using T = pb::FieldDescriptorProto;
    pb::FileDescriptorSet set;
    auto* file = set.add_file();
    file->set_name("fuzz.proto");
    file->set_package("fz");
    file->set_syntax("proto3");
    auto* e = file->add_enum_type();
    e->set_name("E");
    // No number is set, so it is 0, which proto3 requires of the first value of an enumeration.
    e->add_value()->set_name("E_ZERO");
    auto* one = e->add_value();
    one->set_name("E_ONE");
    one->set_number(1);
    auto* m = file->add_message_type();
    m->set_name("M");
    const T::Type scalars[] = {T::TYPE_INT32,  T::TYPE_INT64,   T::TYPE_UINT32,  T::TYPE_UINT64,   T::TYPE_SINT32,
                               T::TYPE_SINT64, T::TYPE_FIXED32, T::TYPE_FIXED64, T::TYPE_SFIXED32, T::TYPE_SFIXED64,
                               T::TYPE_FLOAT,  T::TYPE_DOUBLE,  T::TYPE_BOOL,    T::TYPE_STRING,   T::TYPE_BYTES};
    int number = 1;
    // Name and number go together, s1 to s15, so the fields after the loop start at 16. Inserting
    // a scalar shifts the later numbers and changes what stored inputs mean.
    for (const auto type : scalars) AddField(*m, ("s" + std::to_string(number)).c_str(), number, type), ++number;
    AddField(*m, "e", number++, T::TYPE_ENUM, false, ".fz.E");
    AddField(*m, "es", number++, T::TYPE_ENUM, true, ".fz.E");
    // A field of the message's own type lets the input nest messages as deep as its bytes go.
    AddField(*m, "child", number++, T::TYPE_MESSAGE, false, ".fz.M");
    AddField(*m, "children", number++, T::TYPE_MESSAGE, true, ".fz.M");
    AddField(*m, "longs", number++, T::TYPE_SINT64, true);
    // The cast gives both tuples the same type, without which the braced list could not be looped
    // over.
    for (const auto& [name, key, value, valueType] :
         {std::tuple{"byName", T::TYPE_STRING, T::TYPE_MESSAGE, ".fz.M"},
          std::tuple{"byNumber", T::TYPE_UINT64, T::TYPE_BYTES, static_cast<const char*>(nullptr)}}) {
        // The entry type of map field "byName" must be called "ByNameEntry".
        std::string entryName = std::string(name) + "Entry";
        entryName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(entryName[0])));
        auto* entry = m->add_nested_type();
        entry->set_name(entryName);
        // On the wire a map is a repeated message with the key as field 1 and the value as field
        // 2; this option marks the entry type as such.
        entry->mutable_options()->set_map_entry(true);
        AddField(*entry, "key", 1, key);
        AddField(*entry, "value", 2, value, false, valueType);
        AddField(*m, name, number++, T::TYPE_MESSAGE, true, (".fz.M." + entryName).c_str());
    }
    return set.SerializeAsString();
}

// One Lua state is built on first use and shared by all inputs, so each call must leave its stack
// as it found it.
lua_State* Machine() {
    static lua_State* L = [] {
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        luaL_requiref(state, "pbc", &Vesk::VeskEngine::Utils::OpenPbc, 1);
        lua_pop(state, 1);
        const std::string set = DescriptorSet();
        // Pushed with its length, because serialized bytes may contain zeros.
        lua_pushlstring(state, set.data(), set.size());
        lua_setglobal(state, "set");
        // Check compares the first encoding with the second, not with the input, since different
        // bytes can spell the same message, for example with fields in another order. Bytes that
        // decode to nil pass; a failed assert raises, which the caller sees as an error from the
        // protected call.
        if (luaL_dostring(state, R"(
                assert(pbc.register(set))
                function Check(bytes)
                    local t = pbc.decode("fz.M", bytes)
                    if t == nil then return true end
                    local once = assert(pbc.encode("fz.M", t))
                    local twice = assert(pbc.encode("fz.M", assert(pbc.decode("fz.M", once))))
                    return once == twice
                end
            )") != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(state, -1));
            std::abort();
        }
        return state;
    }();
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lua_State* L = Machine();
    lua_getglobal(L, "Check");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    // There are two ways to fail: a raised error leaves its message on the stack, while a false
    // result has no string form, so the fixed text is printed instead.
    if (lua_pcall(L, 1, 1, 0) != LUA_OK || !lua_toboolean(L, -1)) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1) ? lua_tostring(L, -1) : "the bytes changed on the way");
        std::abort();
    }
    // Drops Check's result; otherwise the shared stack would grow with every input.
    lua_pop(L, 1);
    return 0;
}
