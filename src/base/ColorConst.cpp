#include "base/ColorConst.h"

#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"

namespace Vesk::VeskEngine::Base {

std::string ColorConst::FormateColor(const std::string& srcStr, const std::string& colorStr) {
    return Tessel::Format(colorStr, {srcStr});
}

const Tessel::OrderedMap<std::string, std::string>& ColorConst::FaceKeyValue() {
    static const Tessel::OrderedMap<std::string, std::string> faceKeyValue{
        {"#r", "\n"},
        {"#GS", std::string(GREENSHALLOW)},
        {"#RS", std::string(REDSHALLOW)},
        {"#BL", std::string(BLACK)},
        {"#BC", std::string(BLUECHAT)},
        {"#GD", std::string(GREENDEEP)},
        {"#GG", std::string(GREENGREEN)},
        {"#GR", std::string(GRAY)},
        {"#GB", std::string(GRAYBLACK)},
        {"#BR", std::string(BROWN)},
        {"#W", std::string(WHITE)},
        {"#Y", std::string(YELLOW)},
        {"#G", std::string(GREEN)},
        {"#R", std::string(RED)},
        {"#B", std::string(BLUE)},
        {"#P", std::string(PURPLE)},
        {"#n", std::string(COLOR_END)},
    };
    return faceKeyValue;
}

namespace {

/// What scripts read as FaceKeyValue: one table per machine, made at the first read. Its pairs()
/// walks the codes in the table's order, so that a script replacing them meets "#GS" before "#G".
struct FaceCodes {};

}  // namespace

}  // namespace Vesk::VeskEngine::Base

namespace Tessel::Lua {

template <>
struct Stack<Vesk::VeskEngine::Base::FaceCodes> {
    static void Push(lua_State* L, Vesk::VeskEngine::Base::FaceCodes) {
        static const char cacheKey = 0;
        if (lua_rawgetp(L, LUA_REGISTRYINDEX, &cacheKey) == LUA_TTABLE) return;
        lua_pop(L, 1);
        const auto& codes = Codes();
        lua_createtable(L, 0, static_cast<int>(codes.size()));
        for (const auto& [code, text] : codes) {
            lua_pushlstring(L, code.data(), code.size());
            lua_pushlstring(L, text.data(), text.size());
            lua_rawset(L, -3);
        }
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, Pairs);
        lua_setfield(L, -2, "__pairs");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &cacheKey);
    }

private:
    static const OrderedMap<std::string, std::string>& Codes() {
        return Vesk::VeskEngine::Base::ColorConst::FaceKeyValue();
    }

    static int Pairs(lua_State* L) {
        luaL_checktype(L, 1, LUA_TTABLE);
        lua_pushcfunction(L, Next);
        lua_pushvalue(L, 1);
        lua_pushnil(L);
        return 3;
    }

    /// The code after the given one (the first after nil) that the table still holds.
    static int Next(lua_State* L) {
        luaL_checktype(L, 1, LUA_TTABLE);  // a script may call it with anything
        const auto& codes = Codes();
        auto it = codes.begin();
        if (!lua_isnil(L, 2)) {
            std::size_t length = 0;
            const char* key = lua_tolstring(L, 2, &length);
            const std::string_view code = key ? std::string_view(key, length) : std::string_view();
            while (it != codes.end() && it->first != code) ++it;
            if (it != codes.end()) ++it;
        }
        for (; it != codes.end(); ++it) {
            lua_pushlstring(L, it->first.data(), it->first.size());
            lua_pushvalue(L, -1);
            if (lua_rawget(L, 1) != LUA_TNIL) return 2;
            lua_pop(L, 2);
        }
        return 0;
    }
};

}  // namespace Tessel::Lua

namespace Vesk::VeskEngine::Base {

void DescribeColorConst(Tessel::TypeRegistry& types) {
    using C = ColorConst;
    types.Class<C>("Vesk.VeskEngine.Base.ColorConst")
        .Constant<&C::COLOR_START_PRE>("COLOR_START_PRE")
        .Constant<&C::COLOR_START_END>("COLOR_START_END")
        .Constant<&C::COLOR_END>("COLOR_END")
        .Constant<&C::WHITE>("WHITE")
        .Constant<&C::YELLOW>("YELLOW")
        .Constant<&C::RED>("RED")
        .Constant<&C::BLUE>("BLUE")
        .Constant<&C::BLUECHAT>("BLUECHAT")
        .Constant<&C::GREEN>("GREEN")
        .Constant<&C::PURPLE>("PURPLE")
        .Constant<&C::GREENSHALLOW>("GREENSHALLOW")
        .Constant<&C::REDSHALLOW>("REDSHALLOW")
        .Constant<&C::BLACK>("BLACK")
        .Constant<&C::GREENDEEP>("GREENDEEP")
        .Constant<&C::GREENGREEN>("GREENGREEN")
        .Constant<&C::GRAY>("GRAY")
        .Constant<&C::GRAYBLACK>("GRAYBLACK")
        .Constant<&C::BROWN>("BROWN")
        .Function<&C::FormateColor>("FormateColor")
        .StaticProperty<[] { return FaceCodes{}; }>("FaceKeyValue");
}

}  // namespace Vesk::VeskEngine::Base
