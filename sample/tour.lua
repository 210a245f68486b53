-- The scripted tour that ./run plays where there is no display, and CI after every change: it
-- logs in, walks, rides, fights, chats, opens the panels, fetches the content level, changes map and
-- comes back, checking each step, and ends on a frame worth a screenshot. Each yield is one frame
-- (1/30 s with --fixed-step). A failed check ends the tour, and the player, with an error.

local Game = require "game.Game"
local World = require "game.World"
local Chat = require "game.Chat"
local Hud = require "game.Hud"
local ModelPanel = require "game.ModelPanel"
local ContentLevel = require "game.ContentLevel"
local UI = require "game.UI"
local Minimap = require "game.Minimap"
local Net = require "game.Net"
local Input = Tessel.Input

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

-- Presses a button of the display as a click does: its handler runs, with the click's sound.
local function press(name)
    local go = Tessel.SceneObject.Find("URoot/Canvas/Hud/" .. name)
    assert(go, "no button " .. name)
    go:GetComponent("Vesk.VeskEngine.UI.UButton").onClick()
    assert(UI.clickPlaying(), "the click's sound")
end

step("boot, update, log in and enter the meadow")
waitFor("the login and the first map", function() return Game.ready end, 60)
assert(Game.role and Game.role.name == Game.ACCOUNT and Game.role.level > 0, "the server's role")
assert(World.current() == "Meadow", "the first map")

step("walk with the stick, driven by its axes as by a finger")
local before = World.avatarPosition()
Input.SetAxis("Vertical", 1)
frames(40)
Input.SetAxis("Vertical", 0)
frames(5)
assert(distance(before, World.avatarPosition()) > 1, "the stick moves the avatar")

step("ride and walk by the path finder")
press("Ride")
frames(10)
assert(World.riding(), "mounted")
before = World.avatarPosition()
World.walkTo(before + Tessel.Vector3(6, 0, 4))
frames(60)
assert(distance(before, World.avatarPosition()) > 2, "a path walked")
press("Ride")
frames(10)
assert(not World.riding(), "dismounted")

step("tap the minimap: the avatar walks to that place")
before = World.avatarPosition()
assert(Minimap.tap(UI.screenPoint(Minimap.rect())), "a path to the minimap's centre")
frames(60)
assert(distance(before, World.avatarPosition()) > 1, "the minimap's walk")

step("fight the monsters")
local struck = 0
for _ = 1, 12 do
    if World.attackNearest() then struck = struck + 1 end
    frames(24)
end
press("Attack")
assert(struck > 0, "a monster in reach")

step("chat: say something, hear the guide, see the guide's head")
local heard = Chat.received()
press("Say")
waitFor("the guide's answer and head", function()
    return Chat.received() >= heard + 2 and #Chat.links() > 0 and Hud.speaker():showsDownloaded()
end)

step("type a line and end the edit, as Enter does")
heard = Chat.received()
local field = Tessel.SceneObject.Find("URoot/Canvas/Hud/ChatPanel/Type"):GetComponent("Tessel.InputField")
field.text = "Where is the terrace? #102"
field.onEndEdit:Invoke(field.text)
waitFor("the typed line and its answer", function() return Chat.received() >= heard + 2 end)
assert(field.text == "", "the field empties once its line is sent")

step("click the guide's link: the avatar walks up the slope to the terrace")
local link
for _, area in ipairs(Chat.links()) do
    if not link and area.name:find("^link_walk:") then link = area end
end
assert(link, "the guide's link to the terrace")
local listener = Vesk.VeskEngine.UI.UEventListener.Get(link)
listener.onClick(link)
within(600, "the avatar on the terrace, up the slope", function() return World.avatarPosition().y > 1.2 end)

step("the character panel, turned by a drag")
press("Character")
frames(5)
assert(ModelPanel.shown() and ModelPanel.hasModel(), "the character panel with the avatar's copy")
local angle = ModelPanel.angle()
local drag = Tessel.SceneObject.Find("URoot/Canvas/Hud/ModelPanel/View"):GetComponent("Vesk.VeskEngine.UI.UGoodsButton")
drag.onBeginDrag(Tessel.Vector2(200, 300))
for i = 1, 20 do
    drag.onDrag(Tessel.Vector2(200 - 6 * i, 300))
    coroutine.yield()
end
drag.onEndDrag(Tessel.Vector2(80, 300))
assert(math.abs(ModelPanel.angle() - angle) > 30, "the model turns under the drag")
press("Character")

step("fetch the content level in the background")
press("Valley")
waitFor("content level 1", function() return ContentLevel.state() ~= "fetching" end, 60)
assert(ContentLevel.state() == "done", "content level 1 fetched")
waitFor("the downloaded postcard", ContentLevel.postcardShown)
frames(30)
ContentLevel.hidePostcard()

step("through the portal to the grotto, and back")
World.changeMap()
waitFor("the grotto", function() return World.current() == "Grotto" and World.ready() end, 30)
frames(30)
World.changeMap()
waitFor("the meadow again", function() return World.current() == "Meadow" and World.ready() end, 30)

step("lose the game server's connection: the game takes it up again")
Net.close()
waitFor("the connection's loss", function() return not Net.connected() end)
waitFor("a new login", function() return Net.connected() end, 30)

step("a last look")
heard = Chat.received()
Chat.say("Back in the meadow #102")
waitFor("the guide's next line", function() return Chat.received() >= heard + 2 end)
press("Character")
for _ = 1, 12 do
    ModelPanel.turn(-5)
    coroutine.yield()
end
frames(40)
print("[tour] done")
