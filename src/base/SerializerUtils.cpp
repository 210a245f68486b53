#include "base/SerializerUtils.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "base/VLogger.h"
#include "engine/foundation/Format.h"
#include "engine/foundation/SafeFile.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/reflect/LuaStack.h"
#include "platform/FileUtils.h"

namespace Tessel::Lua {

/// Scripts hand over a string, a sequence of strings, or a table of strings to sequences (an empty
/// table is an empty map); a map's keys are written in sorted order so that equal tables give
/// equal bytes.
template <>
struct Stack<Vesk::VeskEngine::Game::BinaryGraph> {
    using Graph = Vesk::VeskEngine::Game::BinaryGraph;

    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING || lua_istable(L, i); }

    static Graph Get(lua_State* L, int i) {
        if (lua_type(L, i) == LUA_TSTRING) return Stack<std::string>::Get(L, i);
        if (!lua_istable(L, i)) throw ArgumentMismatch(i, "string or table");
        i = lua_absindex(L, i);
        if (luaL_len(L, i) > 0) {
            try {
                return Stack<std::vector<std::string>>::Get(L, i);
            } catch (const ArgumentMismatch&) {
                throw ArgumentMismatch(i, "table of strings, or of strings to tables of strings");
            }
        }
        std::vector<std::pair<std::string, std::vector<std::string>>> entries;
        lua_pushnil(L);
        while (lua_next(L, i) != 0) {
            if (lua_type(L, -2) != LUA_TSTRING || !lua_istable(L, -1)) {
                lua_pop(L, 2);
                throw ArgumentMismatch(i, "table of strings to tables of strings");
            }
            try {
                entries.emplace_back(Stack<std::string>::Get(L, -2), Stack<std::vector<std::string>>::Get(L, -1));
            } catch (const ArgumentMismatch&) {
                lua_pop(L, 2);
                throw ArgumentMismatch(i, "table of strings to tables of strings");
            }
            lua_pop(L, 1);
        }
        std::sort(entries.begin(), entries.end());
        Vesk::VeskEngine::Game::TextListMap map;
        for (auto& [key, list] : entries) map.insert_or_assign(key, std::move(list));
        return map;
    }

    static void Push(lua_State* L, const Graph& graph) {
        if (auto* text = std::get_if<std::string>(&graph)) return Stack<std::string>::Push(L, *text);
        if (auto* list = std::get_if<std::vector<std::string>>(&graph))
            return Stack<std::vector<std::string>>::Push(L, *list);
        const auto& map = std::get<Vesk::VeskEngine::Game::TextListMap>(graph);
        lua_createtable(L, 0, static_cast<int>(std::min<std::size_t>(map.size(), 1 << 24)));
        for (const auto& [key, list] : map) {
            Stack<std::string>::Push(L, key);
            Stack<std::vector<std::string>>::Push(L, list);
            lua_rawset(L, -3);
        }
    }
};

}  // namespace Tessel::Lua

namespace Vesk::VeskEngine::Game {

using Base::VLogger;

std::optional<BinaryGraph> SerializerUtils::BinaryDerialize(Tessel::ByteSpan bytes) {
    try {
        return ReadBinaryGraph(bytes);
    } catch (const std::exception& e) {
        VLogger::Error(Tessel::Format("-binaryDeserialize() 基于二进制反序列化失败:{0}", {e.what()}));
        return std::nullopt;
    }
}

std::optional<Tessel::Bytes> SerializerUtils::BinarySerialize(const std::optional<BinaryGraph>& obj) {
    if (!obj) {
        VLogger::Error("空对象不可进行序列化");
        return std::nullopt;
    }
    try {
        Tessel::Bytes bytes = WriteBinaryGraph(*obj);
        VLogger::Info("序列化对象成功");
        return bytes;
    } catch (const std::exception& e) {
        VLogger::Error(std::string("序列化对象失败；错误信息：") + e.what());
        return std::nullopt;
    }
}

void SerializerUtils::SaveFile(const std::optional<BinaryGraph>& obj, const std::string& savePath) {
    if (!obj) {
        VLogger::Error(Tessel::Format("空对象不可进行序列化，指定的保存路径为：{0}", {savePath}));
        return;
    }
    SaveFileWithoutLock(*obj, savePath);
}

void SerializerUtils::SaveFileWithoutLock(const BinaryGraph& obj, const std::string& savePath) {
    const auto dir = std::filesystem::path(savePath).parent_path();
    if (!dir.empty() && !std::filesystem::exists(dir)) std::filesystem::create_directories(dir);
    std::string error;
    try {
        if (Tessel::ReplaceFile(savePath, WriteBinaryGraph(obj), &error)) {
            VLogger::Info(Tessel::Format("保存对象成功，保存路径：{0}", {savePath}));
            return;
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    VLogger::Error(Tessel::Format("序列化对象失败，指定的保存路径为：{0}；错误信息：{1}", {savePath, error}));
}

std::optional<BinaryGraph> SerializerUtils::LoadFile(const std::string& path) {
    if (!Plugins::Utils::FileUtils::IsFileExists(path)) return std::nullopt;
    std::string error;
    const auto bytes = Tessel::ReadWholeFile(path, &error);
    if (!bytes) {
        VLogger::Error(Tessel::Format("读取失败，指定的路径为：{0}；错误信息：{1}", {path, error}));
        return std::nullopt;
    }
    try {
        return ReadBinaryGraph(*bytes);
    } catch (const std::exception& e) {
        VLogger::Error(Tessel::Format("反序列化失败，指定的路径为：{0}；错误信息：{1}", {path, e.what()}));
        return std::nullopt;
    }
}

namespace {

std::optional<Tessel::Bytes> ScriptSerialize(const std::optional<BinaryGraph>& obj) {
    return SerializerUtils::BinarySerialize(obj);
}

void ScriptSaveFile(const std::optional<BinaryGraph>& obj, const std::string& savePath) {
    SerializerUtils::SaveFile(obj, savePath);
}

std::optional<BinaryGraph> ScriptDeserialize(const Tessel::Bytes& bytes) {
    return SerializerUtils::BinaryDerialize(bytes);
}

}  // namespace

void DescribeSerializerUtils(Tessel::TypeRegistry& types) {
    types.Class<SerializerUtils>("Vesk.VeskEngine.Game.SerializerUtils")
        .Function<&ScriptDeserialize>("BinaryDerialize")
        .Function<&ScriptSerialize>("BinarySerialize")
        .Function<&ScriptSaveFile>("SaveFile")
        .Function<&SerializerUtils::LoadFile>("LoadFile");
}

}  // namespace Vesk::VeskEngine::Game
