/*
 * Fills the given registry with the asset classes by passing it to the describe function of one
 * class after another.
 */
#include "engine/assets/RegisterAssetsTypes.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"

namespace Tessel {

void RegisterAssetsTypes(TypeRegistry& types) {
    DescribeTextAsset(types);
    DescribeTemplate(types);
    DescribeBundle(types);
    DescribeAssets(types);
    DescribeBundleCache(types);
}

}  // namespace Tessel
