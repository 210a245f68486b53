#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/OrderedMap.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Base {

/// Rich-text colour markup. A colour tag is COLOR_START_PRE + colour + COLOR_START_END, the text,
/// then COLOR_END; the colours carry their single quotes. Main thread only.
struct ColorConst {
    static constexpr std::string_view COLOR_START_PRE = "<color=";
    static constexpr std::string_view COLOR_START_END = ">";
    static constexpr std::string_view COLOR_END = "</color>";
    static constexpr std::string_view WHITE = "'#FFFFFF'";
    static constexpr std::string_view YELLOW = "'#FFFF00'";
    static constexpr std::string_view RED = "'#FF0000'";
    static constexpr std::string_view BLUE = "'#1E90FF'";
    static constexpr std::string_view BLUECHAT = "'#8CE3BE'";
    static constexpr std::string_view GREEN = "'#00CC1D'";
    static constexpr std::string_view PURPLE = "'#FF83FA'";
    static constexpr std::string_view GREENSHALLOW = "'#52ff8b'";
    static constexpr std::string_view REDSHALLOW = "'#ff9d93'";
    static constexpr std::string_view BLACK = "'#000000'";
    static constexpr std::string_view GREENDEEP = "'#6E8A7F'";
    static constexpr std::string_view GREENGREEN = "'#61ad9a'";
    static constexpr std::string_view GRAY = "'#696969'";
    static constexpr std::string_view GRAYBLACK = "'#636E7F'";
    static constexpr std::string_view BROWN = "'#8B4513'";

    /// `colorStr` as a composite format with `srcStr` as {0}; raises on a bad format.
    static std::string FormateColor(const std::string& srcStr, const std::string& colorStr);

    /// The short "#" codes and what each stands for, in the order a replacer tries them; built on
    /// first use, then always the same map. Some codes are prefixes of others ("#G" of "#GS").
    static const Tessel::OrderedMap<std::string, std::string>& FaceKeyValue();
};

void DescribeColorConst(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
