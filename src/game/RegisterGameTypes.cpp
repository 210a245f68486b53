#include "game/RegisterGameTypes.h"

namespace MMO {

void RegisterGameTypes(Tessel::TypeRegistry& types) {
    static_cast<void>(types);
}

}  // namespace MMO
