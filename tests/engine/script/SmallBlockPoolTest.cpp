#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lualib.h>

#include <cstring>
#include <vector>

#include "engine/script/SmallBlockPool.h"

using namespace Tessel;

TEST(SmallBlockPool, BlocksKeepTheirBytesAcrossEverySizeChange) {
    SmallBlockPool pool;
    // Within a size class, across classes, small to large and back, and freed.
    const std::vector<std::size_t> sizes{1, 7, 16, 17, 40, 256, 257, 4000, 300, 24, 250, 1};
    void* block = SmallBlockPool::Allocate(&pool, nullptr, LUA_TTABLE, sizes[0]);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, sizes[0]);
    for (std::size_t i = 1; i < sizes.size(); ++i) {
        const std::size_t kept = std::min(sizes[i - 1], sizes[i]);
        void* moved = SmallBlockPool::Allocate(&pool, block, sizes[i - 1], sizes[i]);
        ASSERT_NE(moved, nullptr) << sizes[i];
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(moved) % SmallBlockPool::Grain, 0u);
        for (std::size_t b = 0; b < kept; ++b)
            ASSERT_EQ(static_cast<unsigned char*>(moved)[b], static_cast<unsigned char>(i)) << sizes[i] << " " << b;
        std::memset(moved, static_cast<int>(i + 1), sizes[i]);
        block = moved;
    }
    EXPECT_EQ(SmallBlockPool::Allocate(&pool, block, sizes.back(), 0), nullptr);

    // Live blocks never overlap, and a freed block is what the next one of its class gets.
    std::vector<char*> live;
    for (int i = 0; i < 5000; ++i) {
        auto* b = static_cast<char*>(SmallBlockPool::Allocate(&pool, nullptr, LUA_TUSERDATA, 48));
        std::memset(b, i & 0xff, 48);
        live.push_back(b);
    }
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(live[static_cast<std::size_t>(i)][47], static_cast<char>(i & 0xff));
    char* last = live.back();
    SmallBlockPool::Allocate(&pool, last, 48, 0);
    EXPECT_EQ(SmallBlockPool::Allocate(&pool, nullptr, LUA_TUSERDATA, 40), last);
}

TEST(SmallBlockPool, AStateOnItReusesWhatItsCollectorFrees) {
    SmallBlockPool pool;
    lua_State* L = lua_newstate(&SmallBlockPool::Allocate, &pool);
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    lua_gc(L, LUA_GCGEN, 0, 0);
    // A million short-lived small objects, as a script's vectors are, and a long string that grows.
    const char* script = R"lua(
        local keep, text = {}, ""
        for i = 1, 1000000 do
            local t = {x = i, y = i, z = i}
            if i % 1000 == 0 then keep[#keep + 1] = t ; text = text .. "abc" end
        end
        return #keep, #text
    )lua";
    ASSERT_EQ(luaL_dostring(L, script), LUA_OK) << lua_tostring(L, -1);
    EXPECT_EQ(lua_tointeger(L, -2), 1000);
    EXPECT_EQ(lua_tointeger(L, -1), 3000);
    // A million tables of some 100 bytes would be 100 MB; what the pool holds stays near the live set.
    EXPECT_LT(pool.reservedBytes(), 16u << 20);
    lua_close(L);
}
