#include "ui/RegisterUiTypes.h"

namespace Vesk::VeskEngine::UI {

void DescribeUButton(Tessel::TypeRegistry& types);
void DescribeUGoodsButton(Tessel::TypeRegistry& types);
void DescribeUEventListener(Tessel::TypeRegistry& types);
void DescribeCanvasDepth(Tessel::TypeRegistry& types);
void DescribeLoadHeadMgr(Tessel::TypeRegistry& types);

void RegisterUiTypes(Tessel::TypeRegistry& types) {
    DescribeUButton(types);
    DescribeUGoodsButton(types);
    DescribeUEventListener(types);
    DescribeCanvasDepth(types);
    DescribeLoadHeadMgr(types);
}

}  // namespace Vesk::VeskEngine::UI
