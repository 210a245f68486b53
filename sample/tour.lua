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

local function distance(a, b)
    return Tessel.Vector3.Distance(a, b)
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
World.ride(true)
frames(10)
assert(World.riding(), "mounted")
before = World.avatarPosition()
World.walkTo(before + Tessel.Vector3(6, 0, 4))
frames(60)
assert(distance(before, World.avatarPosition()) > 2, "a path walked")
World.ride(false)
frames(10)

step("fight the monsters")
local struck = 0
for _ = 1, 12 do
    if World.attackNearest() then struck = struck + 1 end
    frames(24)
end
assert(struck > 0, "a monster in reach")

step("chat: say something, hear the guide, see the guide's head")
Chat.say("Hello, Brookvale! #101")
waitFor("the guide's answer and head", function() return #Chat.links() > 0 and Hud.speaker():showsDownloaded() end)

step("click the guide's link: the avatar walks to the well")
local link = Chat.links()[1]
local listener = Vesk.VeskEngine.UI.UEventListener.Get(link)
before = World.avatarPosition()
listener.onClick(link)
frames(45)
assert(distance(before, World.avatarPosition()) > 1, "the link's walk")

step("the character panel, turned by a drag")
ModelPanel.show(true)
frames(5)
local angle = ModelPanel.angle()
for _ = 1, 20 do
    ModelPanel.turn(-6)
    coroutine.yield()
end
assert(math.abs(ModelPanel.angle() - angle) > 30, "the model turns")
ModelPanel.show(false)

step("fetch the content level in the background")
ContentLevel.fetch()
waitFor("content level 1", function() return ContentLevel.state() ~= "fetching" end, 60)
assert(ContentLevel.state() == "done", "content level 1 fetched")
frames(30)
ContentLevel.hidePostcard()

step("through the portal to the grotto, and back")
World.changeMap()
waitFor("the grotto", function() return World.current() == "Grotto" and World.ready() end, 30)
frames(30)
World.changeMap()
waitFor("the meadow again", function() return World.current() == "Meadow" and World.ready() end, 30)

step("a last look")
Chat.say("Back in the meadow #102")
waitFor("the guide's next line", function() return #Chat.links() > 0 end)
ModelPanel.show(true)
for _ = 1, 10 do
    ModelPanel.turn(-4)
    coroutine.yield()
end
frames(40)
print("[tour] done")
