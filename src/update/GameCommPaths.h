#pragma once

#include <array>
#include <string_view>

namespace Vesk::VeskEngine::Base {

/// The game's well-known relative paths and temporary-download suffixes; the one place they are
/// defined. Callers put them under the variant prefix (GetBVPath) or the map prefix (GetBVMapPath)
/// where their comment says so.
struct GameCommPaths {
    static constexpr std::string_view GameVersionFilePath = "GameVersion.ab";  // variant
    static constexpr std::string_view GameVersionPkgFilePath = "GameVersion_{0}.ab";
    static constexpr std::string_view GameVersionFilePath_local = "GameVersion_local.txt";  // variant
    static constexpr std::string_view ExtraVersionFilePath = "ExtraVersion.ab";
    static constexpr std::string_view ExtraVersionFilePath_local = "ExtraVersion_local.txt";
    static constexpr std::string_view FontFilePath = "Vesk/Font/FZY4JW.ab";                                  // map
    static constexpr std::string_view FirstLoadViewFilePath = "Vesk/UI/Module/FirstLoad/UFirstLoadView.ab";  // map
    static constexpr std::string_view LuaListFilePath = "Vesk/Lua/lua.ab";
    static constexpr std::string_view LuaListFileXPath = "Vesk/Lua/luax.ab";
    static constexpr std::string_view FontFileResPath = "Vesk/Font/FZY4JW";                                  // map
    static constexpr std::string_view FirstLoadViewFileResPath = "Vesk/UI/Module/FirstLoad/UFirstLoadView";  // map
    static constexpr std::string_view ABVarListFileResPath = "abVarList";                                    // variant
    static constexpr std::string_view ABDepListFileResPath = "abDepList";                                    // variant
    static constexpr std::string_view ShaderListFileResPath = "Vesk/Shaders/ShaderList";
    static constexpr std::string_view DependedGCAtlasResPath = "Vesk/UI/Atlas/Global_Common";  // map
    static constexpr std::string_view DependedGMAtlasResPath = "Vesk/UI/Atlas/Global_Main";    // map
    static constexpr std::string_view AtlasBasePath = "Vesk/UI/Atlas/";
    static constexpr std::array<std::string_view, 3> PrepareAtlasNames = {"Global_Common", "Global_Main",
                                                                          "Icon_PreSprite"};
    static constexpr std::string_view LuaListPrePath = "Vesk/Lua/";
    static constexpr std::string_view LuaListFileResPath = "Vesk/Lua/lua";    // builds with 4-byte pointers
    static constexpr std::string_view LuaListFileXResPath = "Vesk/Lua/luax";  // builds with 8-byte pointers
    static constexpr std::string_view PBListPrePath = "Vesk/PB/";
    static constexpr std::string_view PBListFileResPath = "Vesk/PB/pb";
    static constexpr std::string_view LoadingTipsDataFileResPath = "Vesk/Xml/SysLoading_tips";
    static constexpr std::string_view LuaFilePrePath = "/Resources/Vesk/Lua/";
    static constexpr std::string_view LuaDEFileKey = "de";
    static constexpr std::string_view PBFilePrePath = "/Resources/Vesk/PB/";
    static constexpr std::string_view PBDEFileKey = "de";
    /// ".dlt1": the bundle loaders; ".dlt3": the threaded downloader; the others are reserved.
    static constexpr std::array<std::string_view, 5> DownloadTMPSuffixs = {".dlt1", ".dlt2", ".dlt3", ".dlt4", ".dlt5"};
    static constexpr std::string_view DownloadTMPSuffixSearchPattern = "*.dlt?";
};

}  // namespace Vesk::VeskEngine::Base
