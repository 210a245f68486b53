-- A long session of the sample, played through the player's input as a player plays it: rounds of
-- walking by keys and the stick, riding and walking to a tap, fighting, chatting with links,
-- turning the model in the bag's panel and, every third round, crossing to the grotto and back
-- (whoever judges the samples compares rounds at the same place in that cycle).
-- Nothing here calls a widget's handler: every press, drag and key goes in as a line of input.
--
-- After each round, at rest in the meadow, it collects the Lua heap in full, prints
-- `collectgarbage("count")` and leaves it in the global `session` (`round`, `kb`) for whoever runs
-- it to read: one record, so that the session's own bookkeeping does not grow. VESK_SESSION_ROUNDS
-- says how many rounds to play (12 when unset); with VESK_SESSION_WALK set it also takes a census
-- of the heap after the first and the last round and prints the tables whose entries grew most
-- between the two.

local hands = ...
assert(type(hands) == "function", "the player gives the session its hands")

local Game = require "game.Game"
local World = require "game.World"
local Chat = require "game.Chat"
local ModelPanel = require "game.ModelPanel"
local UI = require "game.UI"
local Minimap = require "game.Minimap"
local Monsters = require "game.Monsters"

session = {
    rounds = math.tointeger(tonumber(os.getenv("VESK_SESSION_ROUNDS") or "")) or 12,
    walk = os.getenv("VESK_SESSION_WALK") ~= nil,
    crossings = 0,
}

local function frames(n)
    for _ = 1, n do coroutine.yield() end
end

local function waitFor(what, done, seconds)
    local deadline = os.time() + (seconds or 30)
    while not done() do
        if os.time() > deadline then error("the session waited in vain for " .. what, 2) end
        coroutine.yield()
    end
end

-- Plays up to `n` frames until `done()`; says whether it came.
local function within(n, done)
    for _ = 1, n do
        if done() then return true end
        coroutine.yield()
    end
    return done()
end

local function distance(a, b) return Tessel.Vector3.Distance(a, b) end

local function finger(kind, p) hands(string.format("%s 0 %.1f %.1f", kind, p.x, p.y)) end
local function tap(p) hands(string.format("tap %.1f %.1f", p.x, p.y)) end

local function drag(from, by, n)
    finger("down", from)
    coroutine.yield()
    for i = 1, n do
        finger("move", from + by * (i / n))
        coroutine.yield()
    end
    finger("up", from + by)
    coroutine.yield()
end

local function hold(key, n)
    hands("keydown " .. key)
    frames(n)
    hands("keyup " .. key)
end

local function typeLine(text)
    local space = ""
    for c in text:gmatch(utf8.charpattern) do
        local key = c == " " and "space" or (c:match("^%w$") and c:lower())
        if key then hands("keydown " .. key) end
        if c == " " then
            space = space .. c
        else
            hands("text " .. space .. c)
            space = ""
        end
        if key then hands("keyup " .. key) end
    end
    hands("key return")
end

local function drawn(path)
    local go = Tessel.SceneObject.Find(path)
    assert(go and go.activeInHierarchy, "nothing is drawn at " .. path)
    return UI.screenPoint(go:GetComponent("Tessel.RectTransform"))
end

local function onScreen(p)
    return p.z > 0 and p.x > 0 and p.y > 0 and p.x < Tessel.Screen.width and p.y < Tessel.Screen.height
end

local function onMinimap(world)
    local data = assert(World.minimap(), "a minimap")
    local pixel = data.pixelOf(world)
    local rect = Minimap.rect()
    local size = rect.sizeDelta
    local at = rect.transform:TransformPoint(Tessel.Vector3((pixel.x / data.width - 0.5) * size.x,
        (pixel.y / data.height - 0.5) * size.y, 0))
    local p = UI.camera():WorldToScreenPoint(at)
    return Tessel.Vector2(p.x, p.y)
end

local function moving()
    local view = World.avatar()
    return view ~= nil and view.moving
end

local function atRest()
    within(900, function() return not moving() end)
    local last
    within(300, function()
        local now = Tessel.Camera.main.transform.position
        local still = last and distance(last, now) < 1e-4
        last = now
        return still
    end)
end

local function press(name)
    within(90, function() return not UI.clickPlaying() end)
    tap(drawn("URoot/Canvas/Hud/" .. name))
    frames(8)
end

local function shownMonster()
    local best, bestD
    for _, p in ipairs(Monsters.positions()) do
        local at = Tessel.Camera.main:WorldToScreenPoint(p + Tessel.Vector3(0, 0.8, 0))
        local d = distance(World.avatarPosition(), p)
        if onScreen(at) and (not bestD or d < bestD) then best, bestD = Tessel.Vector2(at.x, at.y), d end
    end
    return best
end

local keys = { "w", "a", "s", "d", "up", "down", "left", "right" }
local places = { "6,0,2", "-4,0,-2", "10,0,4", "2,0,-8" }

local function walkAbout(round)
    atRest()
    hold(keys[round % #keys + 1], 20 + round % 3 * 10)
    atRest()
    drag(drawn("URoot/Canvas/StickHook/DuckStick"), Tessel.Vector2(round % 2 == 0 and 70 or -70, 40), 7)
    atRest()
end

local function rideAndTap(round)
    press("Ride")
    within(10, World.riding)
    local target = World.avatarPosition() + Tessel.Vector3(round % 2 == 0 and 4 or -4, 0, 3)
    local at = Tessel.Camera.main:WorldToScreenPoint(target)
    if onScreen(at) then tap(Tessel.Vector2(at.x, at.y)) end
    frames(20)
    atRest()
    press("Ride")
    within(10, function() return not World.riding() end)
end

local function fight()
    atRest()
    local m = shownMonster()
    if m then tap(m) end
    frames(90)
    hands("key space")
    frames(20)
    press("Attack")
    frames(60)
    atRest()
end

local function chat(round)
    local field = Tessel.SceneObject.Find("URoot/Canvas/Hud/ChatPanel/Type"):GetComponent("Tessel.InputField")
    local heard = Chat.received()
    press("Say")
    waitFor("the guide's answer", function() return Chat.received() >= heard + 2 end)
    heard = Chat.received()
    tap(drawn("URoot/Canvas/Hud/ChatPanel/Type"))
    within(10, function() return field.isFocused end)
    typeLine("Round " .. round .. " #L=walk:" .. places[round % #places + 1] .. "#nover there#n #102")
    waitFor("the line and its answer", function() return Chat.received() >= heard + 2 end)
    frames(2)
    -- A link of the newest lines, the player's own or the guide's: each walks somewhere.
    local link = Chat.links()[1]
    if link then
        tap(UI.screenPoint(link:GetComponent("Tessel.RectTransform")))
        frames(10)
        atRest()
    end
end

local function bag()
    press("Character")
    if within(10, ModelPanel.shown) then
        drag(drawn("URoot/Canvas/Hud/ModelPanel/View"), Tessel.Vector2(100, 0), 12)
        frames(5)
        press("Character")
        within(10, function() return not ModelPanel.shown() end)
    end
end

local function overTheStone()
    atRest()
    local there = World.maps[World.current()].exit
    tap(onMinimap(World.maps[World.current()].portal))
    waitFor("the " .. there, function() return World.current() == there and World.ready() end, 60)
    session.crossings = session.crossings + 1
    frames(30)
    atRest()
end

-- The tables reachable from the registry (and so from the globals and the loaded modules), each
-- under the first path it is found by, with its number of entries.
local function census()
    local seen, sizes = {}, {}
    local function visit(value, path, depth)
        local t = type(value)
        if (t ~= "table" and t ~= "function" and t ~= "userdata" and t ~= "thread") or seen[value] then return end
        seen[value] = true
        if depth > 40 then return end
        if t == "table" then
            local n = 0
            for k, v in next, value do
                n = n + 1
                local name = type(k) == "string" and k or (type(k) == "number" and "[" .. k .. "]") or "<" .. type(k) .. ">"
                visit(k, path .. ".<key>", depth + 1)
                visit(v, path .. "." .. name, depth + 1)
            end
            sizes[path] = n
            visit(getmetatable(value), path .. ".<meta>", depth + 1)
        elseif t == "function" then
            for i = 1, 255 do
                local name, v = debug.getupvalue(value, i)
                if not name then break end
                visit(v, path .. ".^" .. name, depth + 1)
            end
        elseif t == "userdata" then
            visit(getmetatable(value), path .. ".<meta>", depth + 1)
            visit(debug.getuservalue(value), path .. ".<user>", depth + 1)
        end
    end
    visit(debug.getregistry(), "R", 0)
    return sizes
end

local function report(before, after)
    local grown = {}
    for path, n in pairs(after) do
        local was = before[path] or 0
        if n > was then grown[#grown + 1] = { path = path, by = n - was, n = n } end
    end
    table.sort(grown, function(a, b) return a.by > b.by end)
    local tables = 0
    for _ in pairs(after) do tables = tables + 1 end
    print(string.format("[session] census: %d tables reachable", tables))
    for i = 1, math.min(25, #grown) do
        print(string.format("[session]   +%d %s (%d)", grown[i].by, grown[i].path, grown[i].n))
    end
end

local function sample(round)
    -- Counted with every monster whole: one fading out or marking the ground holds objects of its
    -- own, and how many do at this moment depends on how long the round took.
    within(900, Monsters.settled)
    local uncollected = collectgarbage("count")
    collectgarbage("collect")
    collectgarbage("collect")
    local kb = collectgarbage("count")
    session.round, session.kb = round, kb
    print(string.format("[session] round %d: %.1f KB of Lua memory (%.1f KB before the collection); %d blows, "
        .. "%d chat lines, %d map changes, %d frames", round, kb, uncollected, Monsters.blows(), Chat.received(),
        session.crossings, Tessel.Clock.frameCount))
end

waitFor("the login and the first map", function() return Game.ready end, 60)
atRest()
sample(0)
local first
for round = 1, session.rounds do
    walkAbout(round)
    rideAndTap(round)
    fight()
    chat(round)
    bag()
    if round % 3 == 0 then
        overTheStone()
        fight()
        overTheStone()
    end
    if World.current() ~= "Meadow" then overTheStone() end
    atRest()
    sample(round)
    if session.walk and (round == 1 or round == session.rounds) then
        collectgarbage("collect")
        local sizes = census()
        if first then report(first, sizes) else first = sizes end
    end
end
frames(2)  -- so that whoever reads the samples sees the last one before the player quits
print("[session] done")
