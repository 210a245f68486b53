#pragma once

#include <optional>
#include <string>

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Game {

/// The build's flags as scripts and native code test them: a release publication for Android.
/// The game version is filled in by the boot code. Main thread only.
struct GameDefine {
    static constexpr bool LOAD_ASSETBUNDLE = true;
    static constexpr bool GAME_PUBLISH = true;
    static constexpr bool GAME_PUBLISH_NOTSHOWDEBUG = false;
    static constexpr bool GAME_DEV_PUBLISH = false;
    static constexpr bool GAME_BETA_PUBLISH = false;
    static constexpr bool GAME_TEST_PUBLISH = false;
    static constexpr bool GAME_STABLE_PUBLISH = false;
    static constexpr bool TESSEL_EDITOR = false;
    static constexpr bool TESSEL_IOS = false;
    static constexpr bool TESSEL_ANDROID = true;
    static constexpr bool TESSEL_STANDALONE = false;
    static constexpr bool RUDAZO = false;
    static constexpr bool DEBUG_NOTAUTO_DLC = false;

    /// Whether this is a 64-bit process.
    static bool TESSEL_X64MODE() { return sizeof(void*) == 8; }

    /// The scripting runtime's display name, "unknow" when it gives none; asked once.
    static const std::string& KILN_VERSION();

    static const std::string& GAME_VERSION() { return _version; }
    static void set_GAME_VERSION(std::string version) { _version = std::move(version); }

private:
    static inline std::optional<std::string> _kiln_version;
    static inline std::string _version = "undefine";
};

void DescribeGameDefine(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
