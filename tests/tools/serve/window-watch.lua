-- Beside the game in a real window: touches nothing, and logs what the game shows and does, so that
-- the window's test (window-session.py), which plays with a real mouse and keyboard, can read what
-- each of its moves did. Every change of state is one line "[watch] state k=v ..."; where the
-- widgets and the things of the world are drawn is one line "[watch] at name=x,y ..." (screen
-- pixels from the lower left, as the game counts them). The file ends, and the player quits, once
-- the file named by VESK_WATCH_DONE exists.

local Game = require "game.Game"
local World = require "game.World"
local Chat = require "game.Chat"
local ModelPanel = require "game.ModelPanel"
local ContentLevel = require "game.ContentLevel"
local Minimap = require "game.Minimap"
local Monsters = require "game.Monsters"
local Net = require "game.Net"
local UI = require "game.UI"

local done = os.getenv("VESK_WATCH_DONE")

local said = {}   -- the chat's lines as they came: speaker and text
Net.listen(Net.CHAT_LINE, function(line) said[#said + 1] = line.speaker .. ": " .. line.text end)

local function rect(path)
    local go = Tessel.SceneObject.Find(path)
    return go and go.activeInHierarchy and go:GetComponent("Tessel.RectTransform") or nil
end

local function point(p)
    return p and string.format("%d,%d", math.floor(p.x + 0.5), math.floor(p.y + 0.5)) or "-"
end

local function widget(path)
    local r = rect(path)
    return r and point(UI.screenPoint(r)) or "-"
end

-- A widget's box on the screen, {left, bottom, right, top} in pixels, or nil when it is not drawn.
local function box(path)
    local r = rect(path)
    if not r then return nil end
    local c = r:GetWorldCorners()
    local camera = UI.camera()
    local lo = camera and camera:WorldToScreenPoint(c[1]) or c[1]
    local hi = camera and camera:WorldToScreenPoint(c[3]) or c[3]
    return { lo.x, lo.y, hi.x, hi.y }
end

-- The widgets that each need room of their own: none may be drawn over another.
local OWN_ROOM = { "StickHook/DuckStick", "Hud/PlayerCard", "Hud/Minimap", "Hud/ChatPanel/View",
    "Hud/ChatPanel/Type", "Hud/ChatPanel/Smile", "Hud/ChatPanel/SpeakerName", "Hud/Attack", "Hud/Ride",
    "Hud/Character", "Hud/Say", "Hud/Valley", "Hud/ModelPanel", "Hud/Postcard" }

-- The pairs of those drawn over each other now, "a+b,...", or "-".
local function overlaps()
    local boxes, found = {}, {}
    for _, name in ipairs(OWN_ROOM) do
        local b = box("URoot/Canvas/" .. name)
        if b then boxes[#boxes + 1] = { name = name:match("[^/]+$"), box = b } end
    end
    for i = 1, #boxes do
        for j = i + 1, #boxes do
            local a, b = boxes[i].box, boxes[j].box
            local wide = math.min(a[3], b[3]) - math.max(a[1], b[1])
            local high = math.min(a[4], b[4]) - math.max(a[2], b[2])
            if wide > 0.5 and high > 0.5 then
                found[#found + 1] = boxes[i].name .. "+" .. boxes[j].name
            end
        end
    end
    return #found > 0 and table.concat(found, ",") or "-"
end

-- Whether what the chat's field shows lies on one row of its text box, with the caret inside the
-- field: "-" while it is not focused.
local function fieldFits(field)
    if not (field and field.isFocused) then return "-" end
    local path = "URoot/Canvas/Hud/ChatPanel/Type"
    local text, caret, outer = field.textComponent, box(path .. "/Type Input Caret"), box(path)
    if not (caret and outer) then return "false" end
    local inside = caret[1] >= outer[1] - 0.5 and caret[3] <= outer[3] + 0.5 and caret[2] >= outer[2] - 0.5
        and caret[4] <= outer[4] + 0.5
    local rect = text.sceneObject:GetComponent("Tessel.RectTransform")
    return tostring(inside and text.preferredWidth <= rect.rect.width + 0.5
        and text.preferredHeight < 2 * text.fontSize)
end

-- A point of the world as the game's camera draws it: "-" when it is behind the camera or off the
-- screen.
local function seen(world)
    local camera = Tessel.Camera.main
    if not camera then return "-" end
    local p = camera:WorldToScreenPoint(world)
    if p.z <= 0 or p.x < 0 or p.y < 0 or p.x > Tessel.Screen.width or p.y > Tessel.Screen.height then return "-" end
    return point(p)
end

-- Where the minimap draws a point of the world, by the map's camera data.
local function onMinimap(world)
    local data = World.minimap()
    if not data then return "-" end
    local pixel = data.pixelOf(world)
    local r = Minimap.rect()
    local size = r.sizeDelta
    local at = r.transform:TransformPoint(Tessel.Vector3((pixel.x / data.width - 0.5) * size.x,
        (pixel.y / data.height - 0.5) * size.y, 0))
    return point(UI.camera():WorldToScreenPoint(at))
end

-- The nearest monster that the camera shows, where it is drawn.
local function nearestMonster()
    local best, bestD = "-", nil
    local at = World.avatarPosition()
    for _, p in ipairs(Monsters.positions()) do
        local d = Tessel.Vector3.Distance(at, p)
        local shown = seen(p + Tessel.Vector3(0, 0.8, 0))
        if shown ~= "-" and (not bestD or d < bestD) then best, bestD = shown, d end
    end
    return best
end

local lastCamera
local function state()
    local camera = Tessel.Camera.main and Tessel.Camera.main.transform.position
    local settled = camera ~= nil and lastCamera ~= nil and Tessel.Vector3.Distance(camera, lastCamera) < 1e-4
    lastCamera = camera
    local pos = World.avatarPosition()
    local view = World.avatar()
    local field = Tessel.SceneObject.Find("URoot/Canvas/Hud/ChatPanel/Type")
    field = field and field:GetComponent("Tessel.InputField")
    local thumb = rect("URoot/Canvas/StickHook/DuckStick/duckStick/duckThumb")
    local ring = rect("URoot/Canvas/StickHook/DuckStick/duckStick")
    return table.concat({
        "ready=" .. tostring(Game.ready == true and World.ready()),
        "map=" .. tostring(World.current()),
        string.format("pos=%.2f,%.2f,%.2f", pos.x, pos.y, pos.z),
        "moving=" .. tostring(view ~= nil and view.moving),
        -- the camera that follows the avatar has come to rest: what it shows stays where it is
        "settled=" .. tostring(settled),
        "riding=" .. tostring(World.riding()),
        "blows=" .. Monsters.blows(),
        "chat=" .. #said,
        "links=" .. #Chat.links(),
        -- the chat's view left empty above its lines, in canvas units
        string.format("chatgap=%.0f", Chat.gapAtTop()),
        "panel=" .. tostring(ModelPanel.shown() == true),
        string.format("angle=%.1f", ModelPanel.angle()),
        "focused=" .. tostring(field ~= nil and field.isFocused),
        "fieldlen=" .. (field and utf8.len(field.text) or "-"),
        "fieldfits=" .. fieldFits(field),
        "overlaps=" .. overlaps(),
        "thumb=" .. (thumb and point(thumb.anchoredPosition) or "-"),
        -- how far the thumb's edge lies inside the ring's (negative: out of it)
        "inring=" .. (thumb and ring and string.format("%.0f", (ring.sizeDelta.x - thumb.sizeDelta.x) / 2
            - thumb.anchoredPosition.magnitude) or "-"),
        "level=" .. ContentLevel.state(),
        "postcard=" .. tostring(ContentLevel.postcardShown() == true),
    }, " ")
end

local function places()
    local links = Chat.links()
    local link = "-"
    for _, area in ipairs(links) do
        if link == "-" and area.name:find("^link_walk:") then
            link = point(UI.screenPoint(area:GetComponent("Tessel.RectTransform")))
        end
    end
    local hud = "URoot/Canvas/Hud/"
    return table.concat({
        "stick=" .. widget("URoot/Canvas/StickHook/DuckStick"),
        "sword=" .. widget(hud .. "Attack"),
        "mount=" .. widget(hud .. "Ride"),
        "speech=" .. widget(hud .. "Say"),
        "arrow=" .. widget(hud .. "Valley"),
        "bag=" .. widget(hud .. "Character"),
        "field=" .. widget(hud .. "ChatPanel/Type"),
        "smile=" .. widget(hud .. "ChatPanel/Smile"),
        "caret=" .. widget(hud .. "ChatPanel/Type/Type Input Caret"),
        "model=" .. widget(hud .. "ModelPanel/View"),
        "minimap=" .. (Game.ready and point(UI.screenPoint(Minimap.rect())) or "-"),
        "postcard=" .. widget(hud .. "Postcard"),
        -- the current map's stone, as the minimap shows it
        "portal=" .. (Game.ready and World.current() and onMinimap(World.maps[World.current()].portal) or "-"),
        "link=" .. link,
        -- Ground a few steps ahead of the avatar, up the screen, clear of the panels.
        "ground=" .. (Game.ready and seen(World.avatarPosition() + Tessel.Vector3(0, 0, 5)) or "-"),
        "monster=" .. (Game.ready and nearestMonster() or "-"),
        "screen=" .. Tessel.Screen.width .. "x" .. Tessel.Screen.height,
    }, " ")
end

local lastState, lastPlaces, lastSaid = nil, nil, 0
while not (done and io.open(done)) do
    if Game.ready then
        local s, p = state(), places()
        if s ~= lastState then print("[watch] state " .. s) lastState = s end
        if p ~= lastPlaces then print("[watch] at " .. p) lastPlaces = p end
        for i = lastSaid + 1, #said do print("[watch] said " .. said[i]) end
        lastSaid = #said
    end
    coroutine.yield()
end
print("[watch] done")
