-- The scripts' start-up: the host requires this module, then calls StepInit once a frame until it
-- returns 1 or more, and afterwards drives the game through the globals defined here.

local Game = require "game.Game"

local steps = {
    function() Game.net = require "game.Net" end,
    function() Game.log("读取协议定义") Game.readProtocols() end,
    function() Game.hud = require "game.Hud" end,
    function() Game.world = require "game.World" end,
}

function StepInit(step)
    local run = steps[step]
    if run then run() end
    return step / #steps
end

function StartGame()
    Game.start()
end

function Update(time, unscaledTime, deltaTime, unscaledDeltaTime)
    Game.update(time, deltaTime)
end

function FixedUpdate(fixedDeltaTime) end

function LateUpdate() end

function OnLowMemoryProc()
    Game.log("内存不足")
end

function OnApplicationFocusProc(focus) end

function OnApplicationPauseProc(pause)
    Game.log(pause and "暂停" or "继续")
end

function ExitGame()
    Game.log("退出游戏")
    NativeExit = true
end

function DestroyGame()
    Game.stop()
end
