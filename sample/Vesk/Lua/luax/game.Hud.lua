-- The heads-up display: the player's card, the minimap, the chat with the last speaker's head,
-- the action buttons, the character panel and the content level's bar, laid out on the canvas.
-- The on-screen stick belongs to the controls (game.Controls), which steer the avatar with it.

local UI = require "game.UI"
local Chat = require "game.Chat"
local Minimap = require "game.Minimap"
local ModelPanel = require "game.ModelPanel"
local ContentLevel = require "game.ContentLevel"
local Portrait = require "game.Portrait"

local Hud = {}

local root
local speaker, speakerName

local function playerCard(parent, role)
    local card = UI.panel(parent, "PlayerCard", { 0, 1 }, { 300, 112 }, { 16, -16 })
    Hud.me = Portrait.new(card, "Head", { 0, 0.5 }, 92, { 12, 0 })
    Hud.me:show("head_icon_1")
    UI.text(card, "Name", role.name, 28, { 0, 1 }, { 180, 40 }, { 112, -18 }, Tessel.TextAnchor.MiddleLeft)
    UI.text(card, "Level", "Level " .. role.level, 20, { 0, 0 }, { 180, 30 }, { 112, 22 }, Tessel.TextAnchor.MiddleLeft)
end

local function actionButtons(parent, world)
    UI.iconButton(parent, "Attack", "icon_attack", { 1, 0 }, { 112, 112 }, { -40, 40 }, world.attackNearest)
    UI.iconButton(parent, "Ride", "icon_ride", { 1, 0 }, { 76, 76 }, { -170, 36 },
        function() world.ride(not world.riding()) end)
    UI.iconButton(parent, "Character", "icon_bag", { 1, 0 }, { 76, 76 }, { -40, 170 },
        function() ModelPanel.show(not ModelPanel.shown()) end)
    UI.iconButton(parent, "Say", "icon_chat", { 1, 0 }, { 76, 76 }, { -152, 140 },
        function() Chat.say("Hello, Brookvale! #101") end)
    UI.iconButton(parent, "Valley", "icon_level", { 1, 0 }, { 76, 76 }, { -250, 36 }, ContentLevel.fetch)
end

-- Before the first frame of the game: the head images' manager.
function Hud.start()
    Portrait.start()
end

-- Builds the display once the player is logged in as `role` (a game.Role).
function Hud.build(world, role)
    local canvas = UI.canvas()
    local rect
    root, rect = UI.rect(canvas, "Hud", { 0, 0 }, { 0, 0 })
    UI.fill(rect)
    playerCard(root, role)
    Minimap.build(root, world)
    local chat = Chat.build(root, {
        -- "walk:x,y,z": to the ground nearest that point of the current map; "walk:Map:x,y,z": of
        -- that map, over the stone between the maps first when the avatar is in the other one
        walk = function(at)
            local map, point = at:match("^(%a+):(.*)$")
            local x, y, z = (point or at):match("^(-?[%d.]+),(-?[%d.]+),(-?[%d.]+)$")
            if not x then return end
            local ok, why = world.walkToIn(map, Tessel.Vector3(tonumber(x), tonumber(y), tonumber(z)), Chat.notice)
            if not ok then Chat.notice(why) end
        end,
        level = function() ContentLevel.fetch() end,
    }, function(name, head)
        if head and head ~= "" then
            speaker:show(head)
            speaker.go:SetActive(true)
            speakerName.text = name
        end
    end)
    Chat.me = role.name
    speaker = Portrait.new(chat, "Speaker", { 0, 1 }, 64, { 0, 58 })
    speaker.go:SetActive(false)   -- until someone with a head speaks
    -- Beside the head, up to the chat's field.
    speakerName = UI.text(chat, "SpeakerName", "", 20, { 0, 1 }, { 94, 30 }, { 72, 34 }, Tessel.TextAnchor.MiddleLeft)
    actionButtons(root, world)
    ModelPanel.build(root, world)
    ContentLevel.build(root)
end

function Hud.update()
    Portrait.update()
    if root then Minimap.update() end
end

function Hud.destroy()
    ModelPanel.destroy()
    Minimap.destroy()
    ContentLevel.destroy()
    if root then Tessel.SceneObject.Destroy(root) end
    root = nil
end

Hud.speaker = function() return speaker end
return Hud
