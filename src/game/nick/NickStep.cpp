/*
 * Guards lookups into a number's animation script and describes the script's fields to the type
 * registry, so that scripts can build and fill one.
 */
#include "game/nick/NickStep.h"

#include <stdexcept>
#include <string>

#include "engine/reflect/ClassBuilder.h"

namespace MMO::NickUI {

void NickStep::Check(std::int32_t index) const {
    const auto i = static_cast<std::size_t>(index);
    // The list sizes decide, not `step`, and the short circuit keeps scale[i] unread until i is
    // known to be in range.
    if (index < 0 || i >= time.size() || i >= speed.size() || i >= scale.size() || scale[i].size() < 3)
        throw std::out_of_range("NickStep: phase " + std::to_string(index) + " is not in the script");
}

void DescribeNickStep(Tessel::TypeRegistry& types) {
    using S = NickStep;
    types.Class<S>("MMO.NickUI.NickStep")
        .Constructor<>()
        .Field<&S::step>("step")
        .Field<&S::time>("time")
        .Field<&S::speed>("speed")
        .Field<&S::scale>("scale")
        .Field<&S::fadeTime>("fadeTime");
}

}  // namespace MMO::NickUI
