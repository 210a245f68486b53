/*
 * Adds the host classes to one type registry by calling their describe functions in a fixed order.
 */
#include "luahost/RegisterLuahostTypes.h"

#include "luahost/FileUtils_ex.h"
#include "luahost/HttpRequest.h"
#include "luahost/LuaFile.h"
#include "luahost/LuaFileManager.h"
#include "luahost/LuaMD5.h"
#include "luahost/PBFileManager.h"
#include "luahost/RegexUtils.h"
#include "luahost/StrForNH.h"

namespace Vesk::VeskEngine::Utils {

// Declared here for the calls below; the definitions must sit in this same namespace with this
// signature, or the program does not link.
void DescribeFPS(Tessel::TypeRegistry& types);
void DescribeGoPro(Tessel::TypeRegistry& types);

void RegisterLuahostTypes(Tessel::TypeRegistry& types) {
    DescribeFPS(types);
    DescribeGoPro(types);
    Game::DescribeLuaFileManager(types);
    Game::DescribePBFileManager(types);
    DescribeLuaFile(types);
    DescribeStrForNH(types);
    DescribeFileUtils_ex(types);
    DescribeHttpRequest(types);
    DescribeRegexUtils(types);
    DescribeLuaMD5(types);
}

}  // namespace Vesk::VeskEngine::Utils
