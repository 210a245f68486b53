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
    -- Between the player's card and the stick's touch area, clear of both.
    local go = UI.panel(parent, "ModelPanel", { 0, 0.5 }, { W, H }, { 16, 76 })
    panel = go
    UI.text(go, "Title", "Aster", 24, { 0.5, 1 }, { W, 36 }, { 0, -10 })
    local view = UI.rect(go, "View", { 0.5, 0.5 }, { W - 28, H - 70 }, { 0, -14 })
    local picture = view:AddComponent("Tessel.RawImage")
    slot = UIModel(0, nil, 1, 0, 256, 320, Tessel.RenderTextureFormat.ARGB32)
    slot:SetRawImage(picture)
    slot:SetBgColor(Tessel.Color(0.19, 0.25, 0.40, 0))   -- clear: the panel's glass shows behind
    slot:SetSizeAndPosition(1.4, Tessel.Vector3(0, 2.05, -4))
    -- The panel's camera draws before the interface's, so that the picture it shows is this
    -- frame's and not the last one's.
    slot:GetCamera().depth = 0.5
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

-- A copy of the avatar as it is dressed now, standing at ease on the panel's layer.
local function copyAvatar()
    if model then Tessel.SceneObject.Destroy(model) end
    model = nil
    local view = world.avatar()
    if not view then return end
    model = Tessel.SceneObject.Instantiate(view.gameObject, turn.transform, false)
    model.transform.localPosition = Tessel.Vector3(0, 0, 0)
    model.transform.localEulerAngles = Tessel.Vector3(0, 180, 0)
    setLayer(model, LayerType.Layer_UIModel_L)
    local body = model.transform:Find("Hero(Clone)")
    local animator = body and body.sceneObject:GetComponent("Tessel.Animator")
    if animator then
        animator:SetFloat("speed", 0)
        animator:Play("stand")
    end
end

-- Shows or hides the panel; each showing takes a fresh copy of the avatar, facing the player.
function ModelPanel.show(on)
    panel:SetActive(on)
    slot:SetActive(on)
    if on then
        copyAvatar()
        yaw = 0
        ModelPanel.turn(0)
    end
end

function ModelPanel.hasModel()
    return model ~= nil
end

function ModelPanel.shown()
    return panel and panel.activeSelf
end

-- Lets go of the slot's camera and picture, which belong to no scene and outlive the scripts.
function ModelPanel.destroy()
    if slot then slot:Destroy() end
    slot, model, turn, panel = nil, nil, nil, nil
end

return ModelPanel
