-- The minimap: the current map's picture with the avatar's arrow and a dot per monster, placed by
-- the map's camera data (World.minimap). A tap on the picture walks the avatar there.

local UI = require "game.UI"
local LoadTextureItem = Vesk.VeskEngine.Game.LoadTextureItem

local Minimap = {}

local SIZE = 196
local picture, arrow, dots, panel
local shown            -- the name of the map whose picture is shown
local loader
local world

local function place(rect, pixel, data)
    rect.anchoredPosition = Tessel.Vector2(pixel.x / data.width * SIZE, pixel.y / data.height * SIZE)
end

function Minimap.build(parent, theWorld)
    world = theWorld
    panel = UI.image(parent, "Minimap", UI.COMMON, "frame", { 1, 1 }, { SIZE + 16, SIZE + 16 }, { -16, -16 })
    local area = UI.rect(panel.sceneObject, "Area", { 0.5, 0.5 }, { SIZE, SIZE })
    picture = area:AddComponent("Tessel.RawImage")
    picture.color = Tessel.Color(1, 1, 1, 0)
    dots = {}
    arrow = UI.image(area, "Self", UI.COMMON, "map_self", { 0, 0 }, { 26, 26 })
    arrow.rectTransform.pivot = Tessel.Vector2(0.5, 0.5)
    UI.text(panel.sceneObject, "Name", "", 18, { 0.5, 0 }, { SIZE, 26 }, { 0, -28 })
    -- A tap walks the avatar to the ground under that point of the picture: the point where the
    -- finger, or the mouse, let go.
    local tap = area:AddComponent("Tessel.EventTrigger")
    tap.onClick = function(event) Minimap.tap(event.position) end
    return panel
end

-- Walks to the world point under a screen point of the picture.
function Minimap.tap(screenPoint)
    local data = world.minimap()
    if not data then return end
    local at = picture.rectTransform:ScreenPointToLocalPoint(screenPoint, UI.camera())
    if not at then return end
    local x, y = (at.x / SIZE + 0.5) * data.width, (at.y / SIZE + 0.5) * data.height
    local hit, ground = data.groundAt(math.floor(x), math.floor(y))
    if hit then
        UI.click()
        return world.walkTo(ground)
    end
    return false
end

local function showPicture(data)
    shown = data.name
    picture.color = Tessel.Color(1, 1, 1, 0)
    panel.sceneObject.transform:Find("Name").sceneObject:GetComponent("Tessel.Text").text = data.name
    if loader then loader:Dispose() end
    loader = LoadTextureItem(data.image, function(texture)
        picture.texture = texture
        picture.color = Tessel.Color(1, 1, 1, 1)
    end, nil, nil)
    loader:StartLoad()
end

-- Gives back the picture the minimap holds: the loader keeps a reference on it, which nothing
-- else would give back once the game is torn down.
function Minimap.destroy()
    if loader then loader:Dispose() end
    loader, shown = nil, nil
end

-- The picture's rectangle, for the tour that taps it.
function Minimap.rect()
    return picture.rectTransform
end

function Minimap.update()
    local data = world.minimap()
    if not data then return end
    if data.name ~= shown then showPicture(data) end
    place(arrow.rectTransform, data.avatar(), data)
    local monsters = data.monsters()
    for i, pixel in ipairs(monsters) do
        dots[i] = dots[i] or UI.image(arrow.sceneObject.transform.parent.sceneObject, "Foe" .. i, UI.COMMON, "map_foe",
            { 0, 0 }, { 14, 14 })
        dots[i].sceneObject:SetActive(true)
        dots[i].rectTransform.pivot = Tessel.Vector2(0.5, 0.5)
        place(dots[i].rectTransform, pixel, data)
    end
    for i = #monsters + 1, #dots do dots[i].sceneObject:SetActive(false) end
    arrow.transform:SetAsLastSibling()
end

return Minimap
