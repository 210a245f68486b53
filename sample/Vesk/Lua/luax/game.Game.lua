-- The game's state between frames, and its one line of output a second.

local VLogger = Vesk.VeskEngine.Base.VLogger
local PBFileManager = Vesk.VeskEngine.Game.PBFileManager

local Game = { frames = 0, started = false }

function Game.log(text)
    print("[game] " .. text)
end

function Game.readProtocols()
    local login = PBFileManager.Instance:GetPBBytes("login")
    return { login = login }
end

function Game.start()
    Game.started = true
    Game.startFrame = Game.frames
    Game.log("StartGame " .. Vesk.VeskEngine.Game.GameDefine.GAME_VERSION)
    if Game.ui then Game.ui.show("欢迎来到游戏") end
    if Game.world then Game.world.start() end
end

function Game.update(time, deltaTime)
    Game.frames = Game.frames + 1
    if Game.world and Game.started then Game.world.update(deltaTime) end
    -- The scripts own the loading screen from StartGame on: it goes a second after the game is up.
    if Game.startFrame and Game.frames == Game.startFrame + 30 then
        Vesk.VeskEngine.UI.GameLoadingView.Instance:SetActive(false, true)
    end
    if Game.frames % 30 == 0 then
        VLogger.Warning("运行中 " .. Game.frames)
    end
end

function Game.stop()
    Game.log("DestroyGame")
    Game.started = false
    if Game.world then Game.world.stop() end
    if Game.ui then Game.ui.hide() end
end

return Game
