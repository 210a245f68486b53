/*
 * Runs Lua chunks against the published constant classes, so the tests see what scripts see: which
 * members can be written, how layer names turn into indices and masks, and what colour markup
 * comes out. A failed Lua assert fails the test through the fixture's Run, while ErrorOf hands
 * back the message of an expected error. One test goes round Lua and looks at the colour code
 * table from C++.
 */
#include "LuaFixture.h"
#include "base/ColorConst.h"

using Constants = LuaFixture;

// The "T" format of string.packsize is a size_t, 8 bytes in a 64-bit process, so the mode flag
// must agree with the process that runs it. GAME_VERSION takes a new value, while assigning
// GAME_PUBLISH must raise.
TEST_F(Constants, BuildFlagsAndVersions) {
    Run(R"lua(
        local G = Vesk.VeskEngine.Game.GameDefine
        assert(G.LOAD_ASSETBUNDLE and G.GAME_PUBLISH and G.TESSEL_ANDROID)
        assert(not (G.GAME_DEV_PUBLISH or G.TESSEL_EDITOR or G.TESSEL_IOS or G.TESSEL_STANDALONE))
        assert(G.TESSEL_X64MODE == (string.packsize("T") == 8))
        assert(G.GAME_VERSION == "undefine")
        G.GAME_VERSION = "1.2.3"
        assert(G.GAME_VERSION == "1.2.3")
        local kiln = G.KILN_VERSION
        assert(kiln:find("^Lua 5%.4") and G.KILN_VERSION == kiln)
        assert(not pcall(function() G.GAME_PUBLISH = false end))
    )lua");
}

// An unknown name has index -1, yet in a mask it sets bit 31: {"Nowhere"} gives -2147483648, and
// Default, bit 0, makes that -2147483647. A repeated name sets its bit once.
TEST_F(Constants, LayersComeFromTheEngineTable) {
    Run(R"lua(
        local L = Vesk.VeskEngine.Game.LayerType
        assert(L.Layer_Default_L == 0 and L.Layer_Ignore_Raycast_L == 2 and L.Layer_UI_L == 5)
        assert(L.Layer_Walkable == "Walkable" and L.Layer_Not_Walkable == "Not Walkable")
        for _, name in ipairs({"Map", "UIModel", "Role", "Walkable", "Not_Walkable", "NoCamera", "T4M"}) do
            local index = L["Layer_" .. name .. "_L"]
            assert(index >= 8 and index < 32, name)
            assert(L.GetLayer(L["Layer_" .. name]) == index and L.GetLayerName(index) == L["Layer_" .. name], name)
        end
        assert(L.GetLayer("Nowhere") == -1 and L.GetLayer("") == -1)
        assert(L.GetLayerName(3) == "" and L.GetLayerName(-1) == "" and L.GetLayerName(32) == "")

        assert(L.GetMask({}) == 0 and L.GetMask(nil) == 0)
        assert(L.GetMask({"Default"}) == 1)
        assert(L.GetMask({"UI", "Role", "UI"}) == (1 << 5) | (1 << L.Layer_Role_L))
        assert(L.GetMask({"Nowhere"}) == -2147483648 and L.GetMask({"Default", "Nowhere"}) == -2147483647)

        L.Layer_Role_L = 30
        assert(L.Layer_Role_L == 30)
    )lua");
}

// The template is the format and the source text only its argument, so "{1}" put into "[{0}]"
// comes out untouched, while a template that asks for argument 1 raises.
TEST_F(Constants, ColourMarkupAndCodes) {
    Run(R"lua(
        local C = Vesk.VeskEngine.Base.ColorConst
        local template = C.COLOR_START_PRE .. C.RED .. C.COLOR_START_END .. "{0}" .. C.COLOR_END
        assert(C.FormateColor("x", template) == "<color='#FF0000'>x</color>")
        assert(C.FormateColor("{1}", "[{0}]") == "[{1}]")  -- the source text is not a format
        assert(not pcall(C.FormateColor, "x", "{1}"))

        local codes, n = C.FaceKeyValue, 0
        for _ in pairs(codes) do n = n + 1 end
        assert(n == 17)
        assert(codes["#n"] == "</color>" and codes["#r"] == "\n" and codes["#GS"] == C.GREENSHALLOW)
    )lua");
}

TEST(ColorConst, CodeTableIsOneMapInItsOrder) {
    using Vesk::VeskEngine::Base::ColorConst;
    const auto& codes = ColorConst::FaceKeyValue();
    EXPECT_EQ(&codes, &ColorConst::FaceKeyValue());
    std::string order;
    for (const auto& entry : codes) order += entry.first;
    // Two-letter codes stand before the one-letter codes they begin with, such as #GS before #G;
    // replacing in this order cannot take #G out of #GS and leave a stray S.
    EXPECT_EQ(order, "#r#GS#RS#BL#BC#GD#GG#GR#GB#BR#W#Y#G#R#B#P#n");
}

TEST_F(Constants, BadArgumentsNameTheMember) {
    const struct {
        const char *code, *member;
    } cases[] = {
        {"L.GetMask('Default')", "GetMask"},
        {"L.GetMask({'Default', 3})", "GetMask"},
        {"L.GetLayerName(0/0)", "GetLayerName"},
        {"L.GetLayerName(1e300)", "GetLayerName"},
        {"L.GetLayer(nil)", "GetLayer"},
        {"L.Layer_Role_L = 'x'", "Layer_Role_L"},
        {"G.GAME_VERSION = nil", "GAME_VERSION"},
        {"C.FormateColor(nil, '{0}')", "FormateColor"},
        {"V.Assert(nil)", "Assert"},
        {"V.ArrayDebug(5)", "ArrayDebug"},
        {"V.SetShowStackState()", "SetShowStackState"},
    };
    for (const auto& c : cases) {
        // The locals have to be in the same chunk as the case, since a Lua local ends with its
        // chunk. A case that raises nothing fails too, because "no error" contains none of the
        // member names.
        const std::string error = ErrorOf(
            "local L, G = Vesk.VeskEngine.Game.LayerType, Vesk.VeskEngine.Game.GameDefine\n"
            "local C, V = Vesk.VeskEngine.Base.ColorConst, Vesk.VeskEngine.Base.VLogger\n" +
            std::string(c.code));
        EXPECT_NE(error.find(c.member), std::string::npos) << c.code << ": " << error;
    }
}
