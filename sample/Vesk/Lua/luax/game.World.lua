-- The world: which map is entered, the avatar in it, its monsters, and what the interface may ask
-- of them. Maps come through one MapItem, which keeps the town (the meadow) loaded while the
-- grotto is current and the grotto, hidden, once the avatar is back: a second trip only switches
-- scenes.

local Game = Vesk.VeskEngine.Game
local Avatar = require "game.Avatar"
local Monsters = require "game.Monsters"
local Controls = require "game.Controls"
local Sounds = require "game.Sounds"

local World = {}

-- Each map is a scene bundle and its companions, named after it (docs/content.md, Maps). `light`
-- is the baked light of its ground and `image` the picture that the minimap shows; `spawn` is
-- where the avatar stands on arrival, `portal` the stone that leads to `exit`, and `obstacle` the
-- map's own obstacle, which the map item hides when it loads.
local function Map(name, fields)
    local base = "Vesk/World/Maps/" .. name
    local map = {
        name = name,
        scene = base,
        nav = base .. "Nav",
        link = base .. "Link",
        minimap = base .. "Mini",
        light = base .. "Light",
        image = base .. "Map",
        imageSize = 256,
    }
    for k, v in pairs(fields) do map[k] = v end
    return map
end

World.maps = {
    Meadow = Map("Meadow", {
        spawn = Tessel.Vector3(4, 0, -6),
        portal = Tessel.Vector3(-20.7, 0, 17.5),
        exit = "Grotto",
        arrive = Tessel.Vector3(-20.5, 0, 11),
        obstacle = "Crates",
    }),
    Grotto = Map("Grotto", {
        spawn = Tessel.Vector3(0, 0, -7.5),
        portal = Tessel.Vector3(0, 0, -13),
        exit = "Meadow",
        arrive = Tessel.Vector3(0, 0, -7.5),
        obstacle = "Rubble",
    }),
}

local mapItem, request
local current, loading
local light
local onEntered = {}
local portalArmed = false

function World.current() return current and current.name end
function World.loading() return loading ~= nil end
function World.ready() return current ~= nil and loading == nil and Avatar.ready() end

-- Lights the map's ground once its light map is there: the renderers get their light-map places
-- back from the map's captured table, since a scene loaded from a bundle carries none.
local function Light(map)
    if light then light:Dispose() end
    light = Game.LoadTextureItem(map.light, function(texture)
        Tessel.LightmapSettings.SetLightmaps({ texture })
        local root = Tessel.SceneObject.Find(map.name)
        local info = root and root:GetComponent("Vesk.VeskEngine.Game.LightMapRenderInfo")
        if info then info:RestoreSettings(root.transform) end
    end, nil, nil)
    light:StartLoad()
end

local function Entered(ok)
    local waiting = onEntered
    onEntered = {}
    for _, done in ipairs(waiting) do done(ok) end
end

local function Arrived(map, at)
    current, loading = map, nil
    Light(map)
    -- Shown, the obstacle carves the navigation, and paths go round it.
    mapItem:SetObstacleState(map.obstacle, true)
    Avatar.place(at or map.spawn)
    Monsters.spawn(map.name)
    Sounds.ambient(map.name)
    portalArmed = false
    -- What the map left behind, its monsters' models among them, once nothing shows it (game.Game).
    Game.ResCtrl.UnloadUnusedAssets()
    Entered(true)
end

-- Loads `name` in place of the current map; `done(ok)` is called once it stands.
function World.enter(name, done, at)
    local map = assert(World.maps[name], "no map named " .. tostring(name))
    if done then onEntered[#onEntered + 1] = done end
    if loading then return end
    loading = map
    mapItem = mapItem or Game.MapItem()
    Monsters.clear()
    local md = Game.MapData()
    request = md
    md.MapPath, md.NavMeshPath, md.NavMeshLinkPath, md.MinimapPath = map.scene, map.nav, map.link, map.minimap
    -- The town stays loaded while the other map is current, and that map stays, hidden, while
    -- the town is: either way back is a switch of scenes.
    md.CachePath = World.maps.Meadow.scene
    md.AfterLoadActive = true
    md.CallBack = function()
        if mapItem.Done then
            Arrived(map, at)
        else
            loading = nil
            Vesk.VeskEngine.Base.VLogger.Warning("the map " .. map.name .. " did not load")
            Entered(false)
        end
    end
    mapItem:StartLoad(md)
end

-- Through the portal of the current map to the map it leads to, arriving beside that map's own.
function World.changeMap(name, done)
    local target = World.maps[name or (current and current.exit)]
    World.enter(target.name, done, target.arrive)
end

-- Walks the avatar to the current map's portal, over the water by the navigation link in the
-- meadow; stepping on it changes the map. False when no path starts.
function World.toPortal()
    return current ~= nil and Avatar.walkTo(current.portal)
end

function World.avatar() return Avatar.view() end
function World.avatarPosition() return Avatar.position() end

-- What the minimap panel needs: the picture's resource path and size, and the two projections
-- between the world and the picture's pixels (from its lower left), by the map's camera data.
function World.minimap()
    if not current or loading then return nil end
    local map, size = current, current.imageSize
    return {
        name = map.name,
        image = map.image,
        width = size,
        height = size,
        pixelOf = function(pos) return mapItem:GetOnScreenPos(pos, size, size) end,
        groundAt = function(x, y) return mapItem:RayFromMatrix4x4(x, y, size, size) end,
        avatar = function() return mapItem:GetOnScreenPos(Avatar.position(), size, size) end,
        monsters = function()
            local pixels = {}
            for _, p in ipairs(Monsters.positions()) do pixels[#pixels + 1] = mapItem:GetOnScreenPos(p, size, size) end
            return pixels
        end,
    }
end

-- Walks the avatar along the path finder's path to the nearest walkable point of `point`.
function World.walkTo(point, done)
    return Avatar.walkTo(point, done)
end

-- Walks the avatar to `point` of the map named `mapName` (the current map when nil). In the other
-- map it walks to the stone there first, which takes it over, and goes on once it has arrived.
-- True when the walk has started; false and the reason, for the player, when it cannot. A reason
-- found once over there goes to `tell(reason)`, when given.
function World.walkToIn(mapName, point, tell)
    if not current or loading then return false, "Wait until the map has loaded" end
    local map = mapName and World.maps[mapName]
    if mapName and not map then return false, "There is no place called " .. mapName end
    if not map or map == current then
        if Avatar.walkTo(point) then return true end
        return false, "There is no way there from here"
    end
    if current.exit ~= map.name then return false, "The way to " .. map.name .. " is not from here" end
    -- The stone takes the avatar over on the way (or, when it stood on it already, at the end of
    -- the walk); once there, it goes on. Any walk or fight started since, this kind included,
    -- takes the place of this one.
    local mine
    local goOn = function(ok)
        if not (ok and mine == Avatar.moves() and current == map) then return end
        if not Avatar.walkTo(point) and tell then tell("There is no way there from here") end
    end
    local walking = Avatar.walkTo(current.portal, function()
        if mine == Avatar.moves() and current ~= map then World.changeMap(map.name) end
    end)
    if not walking then return false, "There is no way to the stone from here" end
    mine = Avatar.moves()
    onEntered[#onEntered + 1] = goOn
    return true
end

-- Attacks the nearest living monster in reach; the monster, or nil when none is near enough.
function World.attackNearest()
    local target = Monsters.nearest(Avatar.position(), 12)
    if target then World.fight(target) end
    return target
end

-- A monster by its collider's id (a tap picks one): walked to and struck. False when no living
-- monster has that id.
function World.attack(id)
    local target = Monsters.byId(id)
    if not target then return false end
    World.fight(target)
    return true
end

-- Strikes `target` where it stands, walking up to it first when it is out of reach.
function World.fight(target)
    local strike = function()
        Avatar.attack(target.view, function() Monsters.hit(target, 18 + math.random(0, 14)) end)
    end
    local from, at = Avatar.position(), target.view.pos
    if Tessel.Vector3.Distance(from, at) <= 2.2 then
        strike()
    else
        -- Up to arm's length, on the side the avatar comes from.
        Avatar.walkTo(at + (from - at).normalized * 1.5, function() if target.view then strike() end end)
    end
end

function World.ride(on) Avatar.ride(on) end
function World.riding() return Avatar.riding() end

function World.start()
    Sounds.start()
    Monsters.start()
    Avatar.start()
    Controls.start(World)
    World.enter("Meadow")
end

function World.update(dt)
    Controls.update(dt)
    Avatar.update(dt)
    Monsters.update(dt, Avatar)
    if current and not loading and Avatar.ready() then
        local pos = Avatar.position()
        local d = Tessel.Vector3.Distance(pos, current.portal)
        -- The portal takes the avatar once it steps on the stone after having been away from it.
        if d > 4 then portalArmed = true end
        if portalArmed and d < 1.2 then World.changeMap(current.exit) end
    end
end

function World.stop()
    Controls.stop()
    Monsters.clear()
    Avatar.stop()
    Sounds.stop()
    if light then light:Dispose() light = nil end
    -- Without a map to keep, the map item unloads both scenes: the scripts that come after a
    -- restart load their own.
    if request then request.CachePath = "" end
    if mapItem then mapItem:Dispose() end
    mapItem, request, current, loading = nil, nil, nil, nil
end

return World
