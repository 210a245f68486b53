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

/// What scripts read as FaceKeyValue: a table from code to text, made at each read.
struct FaceCodes {};

}  // namespace

}  // namespace Vesk::VeskEngine::Base

namespace Tessel::Lua {

template <>
struct Stack<Vesk::VeskEngine::Base::FaceCodes> {
    static void Push(lua_State* L, Vesk::VeskEngine::Base::FaceCodes) {
        const auto& codes = Vesk::VeskEngine::Base::ColorConst::FaceKeyValue();
        lua_createtable(L, 0, static_cast<int>(codes.size()));
        for (const auto& [code, text] : codes) {
            lua_pushlstring(L, code.data(), code.size());
            lua_pushlstring(L, text.data(), text.size());
            lua_rawset(L, -3);
        }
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
