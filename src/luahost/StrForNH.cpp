/*
 * Keeps registered texts in a list that only grows and uses each text's position as its id, so a
 * lookup is a bounds check and an index.
 */
#include "luahost/StrForNH.h"

#include <limits>

#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"

namespace Vesk::VeskEngine::Utils {

std::int32_t StrForNH::AddStr(const std::string& str) {
    // Keeps the cast below in range, as ids are 32-bit signed.
    if (_strList.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw Tessel::Error("the string registry is full");
    _strList.push_back(str);
    return static_cast<std::int32_t>(_strList.size() - 1);
}

// The reference is good until the next AddStr, which may move the strings.
const std::string& StrForNH::GetStr(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _strList.size())
        throw Tessel::IndexError("no text has the id " + std::to_string(index));
    return _strList[static_cast<std::size_t>(index)];
}

void DescribeStrForNH(Tessel::TypeRegistry& types) {
    types.Class<StrForNH>("Vesk.VeskEngine.Utils.StrForNH")
        .Function<&StrForNH::AddStr>("AddStr")
        .Function<&StrForNH::GetStr>("GetStr")
        .Function<&StrForNH::GetAllStr>("GetAllStr");
}

}  // namespace Vesk::VeskEngine::Utils
