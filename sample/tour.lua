-- The scripted tour that ./run plays where there is no display, and CI after every change: it
-- logs in, walks, rides, fights, chats, opens the panels, fetches the content level, changes map and
-- comes back, checking each step, and ends on a frame worth a screenshot. Each yield is one frame
-- (1/30 s with --fixed-step). A failed check ends the tour, and the player, with an error.
--
-- Its hands are the player's input: every press, drag and key goes in as a line of the player's
-- timed input (`hands`, the file's argument), reaches the game in the next frame as a finger or a
-- key of the device would, at the screen point where the widget is drawn, and the tour checks what
-- it did. Nothing here calls a widget's handler.

local hands = ...
assert(type(hands) == "function", "the player gives the tour its hands")

local Game = require "game.Game"
local World = require "game.World"
local Chat = require "game.Chat"
local Hud = require "game.Hud"
local ModelPanel = require "game.ModelPanel"
local ContentLevel = require "game.ContentLevel"
local UI = require "game.UI"
local Minimap = require "game.Minimap"
local Monsters = require "game.Monsters"
local Net = require "game.Net"

local function step(text)
    print("[tour] " .. text)
end

local function frames(n)
    for _ = 1, n do coroutine.yield() end
end

-- Waits for `done()`, up to `seconds` of the wall clock (the network's time, whatever the game's
-- fixed-step clock does); fails the tour after that.
local function waitFor(what, done, seconds)
    local deadline = os.time() + (seconds or 15)
    while not done() do
        if os.time() > deadline then error("the tour waited in vain for " .. what, 2) end
        coroutine.yield()
    end
end

-- Plays up to `n` frames until `done()`; fails the tour when it never is.
local function within(n, what, done)
    for _ = 1, n do
        if done() then return end
        coroutine.yield()
    end
    error("not within " .. n .. " frames: " .. what, 2)
end

local function distance(a, b)
    return Tessel.Vector3.Distance(a, b)
end

-- The finger: the mouse's, finger 0, whose position the interface also reads as the mouse's.
local function finger(kind, p)
    hands(string.format("%s 0 %.1f %.1f", kind, p.x, p.y))
end

local function tap(p)
    hands(string.format("tap %.1f %.1f", p.x, p.y))
end

-- Puts the finger down at `from`, moves it by `by` over `n` frames and leaves it down there.
local function drag(from, by, n)
    finger("down", from)
    coroutine.yield()
    for i = 1, n do
        finger("move", from + by * (i / n))
        coroutine.yield()
    end
    return from + by
end

-- A key held for `n` frames.
local function hold(key, n)
    hands("keydown " .. key)
    frames(n)
    hands("keyup " .. key)
end

-- Typing `text` on a keyboard: each character's key goes down, types it and comes up, one
-- character a frame; then Enter. (A line of input cannot type a space alone, so a space's text
-- goes with the character after it.)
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

-- Where an interface object is drawn: the screen point of its rectangle's centre, through the
-- canvas's camera.
local function drawn(path)
    local go = Tessel.SceneObject.Find(path)
    assert(go and go.activeInHierarchy, "nothing is drawn at " .. path)
    return UI.screenPoint(go:GetComponent("Tessel.RectTransform"))
end

-- Where the game's camera draws a point of the world.
local function seen(world)
    local p = Tessel.Camera.main:WorldToScreenPoint(world)
    assert(p.z > 0 and p.x > 0 and p.y > 0 and p.x < Tessel.Screen.width and p.y < Tessel.Screen.height,
        "the point is off the screen")
    return Tessel.Vector2(p.x, p.y)
end

-- Where the minimap draws a point of the world, by the map's camera data.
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

-- The avatar stands, and the camera that follows it has come to rest too, so that a point seen
-- now is still there when the finger comes down.
local function atRest()
    within(900, "the avatar at rest", function() return not moving() end)
    local last
    within(300, "the camera at rest", function()
        local now = Tessel.Camera.main.transform.position
        local still = last and distance(last, now) < 1e-4
        last = now
        return still
    end)
end

-- Taps a button of the display where it is drawn, as a finger does: its click sounds, and the
-- avatar, which the press does not reach, stays where it stands.
local function press(name)
    within(90, "the last click's sound over", function() return not UI.clickPlaying() end)
    local before = World.avatarPosition()
    tap(drawn("URoot/Canvas/Hud/" .. name))
    within(30, "the click's sound of " .. name, UI.clickPlaying)
    frames(5)
    return before
end

local function stayed(before, what)
    assert(distance(before, World.avatarPosition()) < 0.05 and not moving(), what .. " walked the avatar")
end

step("boot, update, log in and enter the meadow")
waitFor("the login and the first map", function() return Game.ready end, 60)
assert(Game.role and Game.role.name == Game.ACCOUNT and Game.role.level > 0, "the server's role")
assert(World.current() == "Meadow", "the first map")
-- Native code takes the string id 0 for "none": no path of the game's may have it.
local registered = Vesk.VeskEngine.Utils.StrForNH.GetAllStr()
assert(#registered > 1 and registered[1] == "", "a path of the game's has the string id 0: " .. tostring(registered[1]))

step("walk with the stick: a finger drags its thumb up")
atRest()
local before = World.avatarPosition()
local stick = drawn("URoot/Canvas/StickHook/DuckStick")
local thumb = Tessel.SceneObject.Find("URoot/Canvas/StickHook/DuckStick/duckStick/duckThumb")
    :GetComponent("Tessel.RectTransform")
local at = drag(stick, Tessel.Vector2(0, 70), 7)
frames(30)
local offset = thumb.anchoredPosition
assert(offset.y > 10 and math.abs(offset.x) < 1, "the stick's thumb follows the finger up")
local ring = Tessel.SceneObject.Find("URoot/Canvas/StickHook/DuckStick/duckStick"):GetComponent("Tessel.RectTransform")
assert(offset.magnitude + thumb.sizeDelta.x / 2 <= ring.sizeDelta.x / 2 + 0.5, "the thumb inside its ring")
finger("up", at)
frames(5)
assert(thumb.anchoredPosition.magnitude < 0.5, "the thumb back at the centre")
assert(World.avatarPosition().z - before.z > 1, "the stick walks the avatar up the screen")

step("walk with a held key")
atRest()
before = World.avatarPosition()
hold("d", 40)
frames(5)
assert(World.avatarPosition().x - before.x > 1, "D walks the avatar right")

step("ride, and walk by the path finder to a tap on the ground")
atRest()
stayed(press("Ride"), "the press on the mount button")
within(10, "mounted", World.riding)
before = World.avatarPosition()
tap(seen(before + Tessel.Vector3(4, 0, 6)))
within(90, "a path walked", function() return distance(before, World.avatarPosition()) > 2 end)
atRest()
press("Ride")
within(10, "dismounted", function() return not World.riding() end)

step("tap the minimap: the avatar walks to that place")
atRest()
before = World.avatarPosition()
tap(UI.screenPoint(Minimap.rect()))
within(90, "the minimap's walk", function() return distance(before, World.avatarPosition()) > 1 end)
atRest()

step("fight the monsters: a tap on one, Space and the sword")
-- The nearest monster that the camera shows, where it is drawn.
local function shownMonster()
    local best, bestD
    for _, p in ipairs(Monsters.positions()) do
        local at = Tessel.Camera.main:WorldToScreenPoint(p + Tessel.Vector3(0, 0.8, 0))
        local d = distance(World.avatarPosition(), p)
        if at.z > 0 and at.x > 0 and at.y > 0 and at.x < Tessel.Screen.width and at.y < Tessel.Screen.height
            and (not bestD or d < bestD) then
            best, bestD = Tessel.Vector2(at.x, at.y), d
        end
    end
    return assert(best, "a monster in sight")
end
local blows = Monsters.blows()
-- Monsters wander: a tap may come down where one was a moment ago, so a few tries.
for _ = 1, 4 do
    tap(shownMonster())
    for _ = 1, 300 do
        if Monsters.blows() > blows then break end
        coroutine.yield()
    end
    if Monsters.blows() > blows then break end
    atRest()
end
assert(Monsters.blows() > blows, "a blow at the tapped monster")
frames(15)
blows = Monsters.blows()
hands("key space")
within(60, "a blow by Space", function() return Monsters.blows() > blows end)
frames(15)
blows = Monsters.blows()
press("Attack")
within(600, "a blow by the sword", function() return Monsters.blows() > blows end)
atRest()

step("chat: say something, hear the guide, see the guide's head")
local heard = Chat.received()
stayed(press("Say"), "the press on the speech button")
waitFor("the guide's answer and head", function()
    return Chat.received() >= heard + 2 and #Chat.links() > 0 and Hud.speaker():showsDownloaded()
end)

step("type a line into the chat's field and press Enter; the world's keys wait meanwhile")
heard = Chat.received()
blows = Monsters.blows()
before = World.avatarPosition()
local field = Tessel.SceneObject.Find("URoot/Canvas/Hud/ChatPanel/Type"):GetComponent("Tessel.InputField")
tap(drawn("URoot/Canvas/Hud/ChatPanel/Type"))
within(10, "the field focused", function() return field.isFocused end)
typeLine("Where is the terrace? Ask a sword, said she #102")
waitFor("the typed line and its answer", function() return Chat.received() >= heard + 2 end)
assert(field.text == "", "the field empties once its line is sent")
stayed(before, "typing into the field")
assert(Monsters.blows() == blows, "the space typed into the field struck")
assert(not World.riding(), "the R typed into the field mounted")

step("click the guide's link: the avatar walks up the slope to the terrace")
local link
for _, area in ipairs(Chat.links()) do
    if not link and area.name:find("^link_walk:") then link = area end
end
assert(link, "the guide's link to the terrace")
tap(UI.screenPoint(link:GetComponent("Tessel.RectTransform")))
within(600, "the avatar on the terrace, up the slope", function() return World.avatarPosition().y > 1.2 end)
atRest()

step("the character panel, turned by a drag")
stayed(press("Character"), "the press on the bag button")
within(5, "the panel", ModelPanel.shown)
assert(ModelPanel.hasModel(), "the character panel with the avatar's copy")
local angle = ModelPanel.angle()
before = World.avatarPosition()
finger("up", drag(drawn("URoot/Canvas/Hud/ModelPanel/View"), Tessel.Vector2(120, 0), 20))
frames(2)
assert(math.abs(ModelPanel.angle() - angle) > 30, "the model turns under the drag")
stayed(before, "the drag across the model")
press("Character")
within(5, "the panel closed", function() return not ModelPanel.shown() end)

step("fetch the content level in the background")
press("Valley")
waitFor("content level 1", function() return ContentLevel.state() ~= "fetching" end, 60)
assert(ContentLevel.state() == "done", "content level 1 fetched")
waitFor("the downloaded postcard", ContentLevel.postcardShown)
frames(30)
press("Postcard")
within(10, "the postcard put away", function() return not ContentLevel.postcardShown() end)

-- Walks to the current map's stone by the minimap and waits, at rest, in the map beyond it.
local function overTheStone()
    atRest()
    local there = World.maps[World.current()].exit
    tap(onMinimap(World.maps[World.current()].portal))
    waitFor("the " .. there, function() return World.current() == there and World.ready() end, 60)
    frames(30)
    atRest()
end

-- Says a line with a link of the player's own in it and gives back where the chat shows the link.
local function ownLink(place)
    tap(drawn("URoot/Canvas/Hud/ChatPanel/Type"))
    within(10, "the field focused", function() return field.isFocused end)
    local heard = Chat.received()
    typeLine("Over here #L=walk:" .. place .. "#nthis way#n")
    -- the guide's answer too, which moves the line up
    waitFor("the line and its answer", function() return Chat.received() >= heard + 2 end)
    frames(2)
    local link
    waitFor("the line with the link to " .. place, function()
        local name = "link_walk:" .. place .. "_"   -- and the part of the link: it may wrap
        for _, area in ipairs(Chat.links()) do
            if not link and area.name:sub(1, #name) == name then link = area end
        end
        return link ~= nil
    end)
    return UI.screenPoint(link:GetComponent("Tessel.RectTransform"))
end

local notices = {}
local notice = Chat.notice
Chat.notice = function(text)
    notices[#notices + 1] = text
    notice(text)
end

step("through the portal to the grotto, walking to its stone by the minimap")
overTheStone()

step("a walk over the grotto's stepping stones cut short, by a tap and by a key: the avatar walks back to ground")
local finder = MMO.Game.PathFinder.PathFinder.Instance
local function onGround()
    return (finder:GetNearestPos(World.avatarPosition(), MMO.Game.PathFinder.PathFinder.GroundAreaMask, 0.05))
end
-- Sets out over the water toward the far bank and waits until the avatar is among the stones.
local function amongTheStones()
    atRest()
    tap(onMinimap(Tessel.Vector3(8, 0, 12)))
    within(300, "the avatar among the stones", function()
        local p = World.avatarPosition()
        return math.abs(p.x - 8) < 0.3 and p.z > 2 and p.z < 4.5
    end)
    assert(not onGround(), "the stones are off the walkable ground")
end
amongTheStones()
tap(onMinimap(Tessel.Vector3(8, 0, -4)))
within(300, "the walk back from the stones", function()
    return not moving() and onGround() and distance(World.avatarPosition(), Tessel.Vector3(8, 0, -4)) < 1
end)
amongTheStones()
-- A short press stops the walk where it is; a held key then takes the avatar out of the water.
hold("down", 8)
frames(5)
hold("down", 60)
atRest()
assert(onGround(), "a held key left the avatar in the water")

step("from the grotto, a link to a place of the meadow that no path reaches: over the stone, and the chat says so")
tap(ownLink("Meadow:500,0,500"))
waitFor("the meadow", function() return World.current() == "Meadow" and World.ready() end, 60)
within(60, "the notice", function() return notices[#notices] == "There is no way there from here" end)
overTheStone()

step("a link to the meadow's terrace, given up for a tap on the ground: crossing later leads nowhere else")
tap(ownLink("Meadow:14,1.5,14"))
within(30, "the walk to the stone", moving)
tap(seen(World.avatarPosition() + Tessel.Vector3(0, 0, 3)))
frames(5)
atRest()
assert(World.current() == "Grotto", "the tap on the ground did not stop the walk to the stone")
tap(onMinimap(World.maps.Grotto.portal))
waitFor("the meadow", function() return World.current() == "Meadow" and World.ready() end, 60)
before = World.avatarPosition()
frames(90)
stayed(before, "arriving by hand after the given-up link")

step("lose the game server's connection: the game takes it up again")
Net.close()
waitFor("the connection's loss", function() return not Net.connected() end)
waitFor("a new login", function() return Net.connected() end, 30)

step("a last look")
heard = Chat.received()
tap(drawn("URoot/Canvas/Hud/ChatPanel/Type"))
within(10, "the field focused", function() return field.isFocused end)
typeLine("Back in the meadow #102")
waitFor("the guide's next line", function() return Chat.received() >= heard + 2 end)
press("Character")
within(5, "the panel", ModelPanel.shown)
finger("up", drag(drawn("URoot/Canvas/Hud/ModelPanel/View"), Tessel.Vector2(60, 0), 12))
frames(40)
print("[tour] done")
