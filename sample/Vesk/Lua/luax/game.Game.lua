-- The game's course: log in, enter the world, build the display; and the frame's work from then on.

local VLogger = Vesk.VeskEngine.Base.VLogger
local Task = require "game.Task"

local Game = { frames = 0, started = false }

-- A bundle is unloaded keeping the assets it loaded, and the resource cache lets an item go once
-- nobody has asked for it for a while: the next load of that item loads its meshes, materials and
-- clips anew, and the old ones stay until the engine is asked to unload what nothing uses. The
-- game asks once this many seconds of play, and after each change of map (game.World).
local SWEEP_EVERY = 60
local sinceSweep = 0

Game.ACCOUNT = "Aster"

function Game.log(text)
    print("[game] " .. text)
end

-- Registers the protocol definitions with the protocol buffer library.
function Game.readProtocols()
    Game.net.loadProtocols({ "login", "chat" })
end

-- Logs in, then enters the first map with the display over it. A failed login leaves the
-- loading screen up with the reason.
local function play()
    local reply, why = Game.net.login(Game.ACCOUNT)
    local loading = Vesk.VeskEngine.UI.GameLoadingView.Instance
    if not reply or reply.code ~= nil and reply.code ~= 0 or not reply.roles or #reply.roles == 0 then
        VLogger.Warning("no login: " .. tostring(why or (reply and reply.code)))
        loading:SetNotice("The game server is not there")
        return
    end
    Game.role = reply.roles[1]
    Game.log("logged in as " .. Game.role.name .. ", level " .. Game.role.level)
    if Game.world then Game.world.start() end
    Game.hud.build(Game.world, Game.role)
    -- The scripts own the loading screen from StartGame on: it goes once the first map stands.
    Task.waitUntil(function() return not Game.world or Game.world.ready() end, 20)
    loading:SetActive(false, true)
    Game.ready = true
end

-- A lost connection is taken up again every few seconds; the world and the display stay.
local function reconnect()
    while Game.started do
        Task.seconds(3)
        local reply = Game.net.login(Game.ACCOUNT)
        if reply and reply.roles and #reply.roles > 0 then
            Game.log("logged in again")
            return
        end
    end
end

function Game.start()
    Game.started = true
    Game.log("StartGame " .. Vesk.VeskEngine.Game.GameDefine.GAME_VERSION)
    Game.hud.start()
    Game.net.onClosed = function() Task.spawn(reconnect) end
    Task.spawn(play)
end

function Game.update(time, deltaTime)
    Game.frames = Game.frames + 1
    Game.net.update()
    Task.update()
    if Game.world and Game.role then Game.world.update(deltaTime) end
    Game.hud.update()
    sinceSweep = sinceSweep + deltaTime
    if sinceSweep >= SWEEP_EVERY then
        sinceSweep = 0
        Vesk.VeskEngine.Game.ResCtrl.UnloadUnusedAssets()
    end
end

function Game.stop()
    Game.log("DestroyGame")
    Game.started = false
    if Game.world then Game.world.stop() end
    Game.hud.destroy()
    Game.net.close()
end

return Game
