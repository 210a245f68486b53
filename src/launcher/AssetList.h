#pragma once

#include <vector>

#include "engine/reflect/Object.h"
#include "engine/scene/Component.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::Plugins::Components {

/// A list of assets kept on a template: the launcher's start data carries one whose entries are
/// the templates of the start-up objects. Empty entries are allowed and skipped by readers.
class AssetList : public Tessel::Component {
public:
    std::vector<Tessel::Ref<Tessel::Object>> list;
};

void DescribeAssetList(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Components
