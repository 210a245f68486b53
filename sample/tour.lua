-- The short tour that ./run plays where there is no display: the boot, the loading screen going
-- once the game is up, and a few seconds of the running game. Each yield is one frame.

local function frames(n)
    for _ = 1, n do coroutine.yield() end
end

frames(60)
local canvas = Tessel.SceneObject.Find("URoot/Canvas")
assert(canvas, "the start data brought no interface canvas")
print("[tour] the game runs: " .. Vesk.VeskEngine.Game.GameDefine.GAME_VERSION)
frames(30)
