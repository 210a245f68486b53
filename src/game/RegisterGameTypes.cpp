/*
 * Calls the describe functions of the character and name plate types one after another on a single
 * registry; it keeps no state of its own.
 */
#include "game/RegisterGameTypes.h"

#include "game/flag/AnimFlag.h"
#include "game/flag/AvatarFlag.h"
#include "game/flag/BurnPro.h"
#include "game/flag/DisappearPro.h"
#include "game/flag/JumpFlag.h"
#include "game/flag/MoveFlag.h"
#include "game/flag/StateFlagUtil.h"
#include "game/flag/WarningPro.h"
#include "game/nick/NickDefine.h"
#include "game/nick/NickMgr.h"
#include "game/nick/NickOne.h"
#include "game/nick/NickPad.h"
#include "game/nick/NickStep.h"
#include "game/sc/Larva.h"
#include "game/sc/OB.h"
#include "game/sc/SCDefine.h"
#include "game/sc/SCV.h"
#include "game/sc/SCVMgr.h"
#include "game/sc/SCVUtil.h"
#include "game/sc/Zealot.h"

namespace MMO {

void RegisterGameTypes(Tessel::TypeRegistry& types) {
    // A type is registered here only through its line in this list; defining a describe function
    // is not enough. Nothing is caught, so one that throws leaves the types after it undescribed
    // and passes the exception to the caller.
    SC::DescribeSCDefine(types);
    SC::DescribeOB(types);
    SC::Flag::DescribeStateFlagUtil(types);
    SC::Flag::DescribeAnimFlag(types);
    SC::Flag::DescribeAvatarInfo(types);
    SC::Flag::DescribeAvatarFlag(types);
    SC::Flag::DescribeDisappearPro(types);
    SC::Flag::DescribeBurnPro(types);
    SC::DescribeSCV(types);
    SC::DescribeZealot(types);
    SC::DescribeLarva(types);
    SC::DescribeSCVMgr(types);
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
