// Requiring the game's scripts: 1,000 modules from the scrambled script bundle, through the script
// bundle manager (lookup, inflate, unscramble, release after the start-up), against the same
// sources handed to the same loader from memory.

#include <string>
#include <unordered_map>

#include "engine/assets/Bundle.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Console.h"
#include "engine/script/ScriptMachine.h"
#include "luahost/LuaFileManager.h"
#include "pack/ScrambledBundle.h"
#include "support/Figures.h"

using namespace VeskBench;
using Vesk::VeskEngine::Game::LuaFileManager;
using Vesk::VeskEngine::Game::TextBundleSource;

namespace {

constexpr int Modules = 1000;

std::string ModuleName(int i) {
    return "game.module" + std::to_string(i);
}

/// A module of about a kilobyte and a half: a table of functions, as game scripts are.
std::string Source(int i) {
    std::string s = "local M = {}\nlocal base = " + std::to_string(i) + "\n";
    for (int f = 0; f < 12; ++f)
        s += "function M.f" + std::to_string(f) +
             "(a, b)\n    local t = { a, b, base }\n    if a > b then return a - b" + " else return t[3] + " +
             std::to_string(f) + " end\nend\n";
    return s + "return M\n";
}

const std::unordered_map<std::string, Tessel::Bytes>& Sources() {
    static const auto sources = [] {
        std::unordered_map<std::string, Tessel::Bytes> map;
        for (int i = 0; i < Modules; ++i) map.emplace(ModuleName(i), Tessel::ToBytes(Source(i)));
        return map;
    }();
    return sources;
}

/// Loads the packed bundle into the manager, once.
void LoadBundle() {
    static bool loaded = false;
    if (loaded) return;
    std::vector<VeskPack::SourceFile> files;
    for (const auto& [name, bytes] : Sources()) files.push_back({name + ".lua", bytes});
    const auto packed = VeskPack::PackScrambledBundle("Vesk/Lua/luax.ab", std::move(files));
    TextBundleSource::SetLoader(
        TextBundleSource::Loader::FromLambda([&packed](const std::string&, TextBundleSource::OnLoaded onLoaded) {
            onLoaded(Tessel::Bundle::LoadFromMemory(packed.bytes));
        }));
    LuaFileManager::Instance()->Init({});
    loaded = true;
}

constexpr const char* RequireAll = R"(
    for i = 0, 999 do package.loaded["game.module" .. i] = nil end
    for i = 0, 999 do require("game.module" .. i) end
)";

void FromBundle(benchmark::State& state) {
    LoadBundle();
    Tessel::ScriptMachine lua;
    lua.AddLoader(Tessel::ScriptMachine::Loader::FromLambda(
        [](const std::string& module, std::string&) { return LuaFileManager::Instance()->GetLuaBytes(module); }));
    const auto run = lua.Load(RequireAll, "=bench");
    for (auto _ : state) {
        run.Call();
        LuaFileManager::Instance()->RemoveUsedLuaBytes();
        // Released assets are freed at the end of the frame, as after the game's start-up; with no
        // frame at all every round's would stay, and each round would grow the heap anew.
        Tessel::Object::FlushDestroyed();
    }
}

void FromMemory(benchmark::State& state) {
    Tessel::ScriptMachine lua;
    lua.AddLoader(Tessel::ScriptMachine::Loader::FromLambda(
        [](const std::string& module, std::string&) -> std::optional<Tessel::Bytes> {
            const auto it = Sources().find(module);
            if (it == Sources().end()) return std::nullopt;
            return it->second;
        }));
    const auto run = lua.Load(RequireAll, "=bench");
    for (auto _ : state) run.Call();
}

}  // namespace

int main(int argc, char** argv) {
    Tessel::Console::Instance().SetEcho(false);
    Ratio("res.scripts", 1.5, FromBundle, FromMemory);
    return Main(argc, argv);
}
