-- The character panel: the avatar's model, drawn by a camera of its own into a texture that a raw
-- image shows, with a soft backdrop. Dragging across the picture turns the model.

local UI = require "game.UI"
local UIModel = Vesk.VeskEngine.UI.UIModel
local LayerType = Vesk.VeskEngine.Game.LayerType

local ModelPanel = {}

local W, H = 250, 300
local panel, slot, model, turn
local world
local lastX
local yaw = 0   -- kept here: an angle read back from a rotation wraps

-- Every object of a tree on one layer, so that only the panel's camera sees the copy.
local function setLayer(go, layer)
    go.layer = layer
    local t = go.transform
    for i = 0, t.childCount - 1 do setLayer(t:GetChild(i).sceneObject, layer) end
end

function ModelPanel.build(parent, theWorld)
    world = theWorld
    local go = UI.panel(parent, "ModelPanel", { 0, 0.5 }, { W, H }, { 16, 56 })
    panel = go
    UI.text(go, "Title", "Aster", 24, { 0.5, 1 }, { W, 36 }, { 0, -10 })
    local view = UI.rect(go, "View", { 0.5, 0.5 }, { W - 28, H - 70 }, { 0, -14 })
    local picture = view:AddComponent("Tessel.RawImage")
    slot = UIModel(0, nil, 1, 0, 256, 320, Tessel.RenderTextureFormat.ARGB32)
    slot:SetRawImage(picture)
    slot:SetBgColor(0.19, 0.25, 0.40)
    slot:SetSizeAndPosition(1.25, Tessel.Vector3(0, 1.0, -4))
    turn = Tessel.SceneObject("Turn")
    turn.transform:SetParent(slot:GetUIModelRoot().transform, false)
    turn.layer = LayerType.Layer_UIModel_L
    -- A drag turns the model by its width on the screen.
    local drag = view:AddComponent("Vesk.VeskEngine.UI.UGoodsButton")
    drag.onBeginDrag = function(p) lastX = p.x end
    drag.onDrag = function(p)
        if lastX then ModelPanel.turn(p.x - lastX) end
        lastX = p.x
    end
    drag.onEndDrag = function() lastX = nil end
    go:SetActive(false)
    return go
end

-- Turns the model by a drag of `dx` screen units.
function ModelPanel.turn(dx)
    yaw = yaw - dx * 0.6
    turn.transform.localEulerAngles = Tessel.Vector3(0, yaw, 0)
end

function ModelPanel.angle()
    return yaw
end

-- Shows the panel with a copy of the avatar as it is dressed now.
function ModelPanel.show(on)
    panel:SetActive(on)
    slot:SetActive(on)
    if on and not model then
        local view = world.avatar()
        if view then
            model = Tessel.SceneObject.Instantiate(view.gameObject, turn.transform, false)
            model.transform.localPosition = Tessel.Vector3(0, 0, 0)
            model.transform.localEulerAngles = Tessel.Vector3(0, 180, 0)
            setLayer(model, LayerType.Layer_UIModel_L)
        end
    end
end

function ModelPanel.shown()
    return panel and panel.activeSelf
end

return ModelPanel
