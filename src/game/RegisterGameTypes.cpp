#include "game/RegisterGameTypes.h"

#include "game/flag/JumpFlag.h"
#include "game/flag/MoveFlag.h"
#include "game/flag/WarningPro.h"
#include "game/nick/NickDefine.h"
#include "game/nick/NickMgr.h"
#include "game/nick/NickOne.h"
#include "game/nick/NickPad.h"
#include "game/nick/NickStep.h"
#include "game/sc/SCVUtil.h"

namespace MMO {

void RegisterGameTypes(Tessel::TypeRegistry& types) {
    NickUI::DescribeNickStep(types);
    NickUI::DescribeNickDefine(types);
    NickUI::DescribeBaseNickPad(types);
    NickUI::DescribeNickPad(types);
    NickUI::DescribeNickOne(types);
    NickUI::DescribeNickMgr(types);
    SC::DescribeSCVUtil(types);
    SC::Flag::DescribeWarningPro(types);
    SC::Flag::DescribeMoveFlag(types);
    SC::Flag::DescribeJumpFlag(types);
}

}  // namespace MMO
