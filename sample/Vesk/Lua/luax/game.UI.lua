-- Small builders for the interface: every panel of the sample is made of these, on the canvas that
-- the start data brings. Sizes are in the canvas's units (1280 x 720, scaled to the screen).

local USpriteMgr = Vesk.VeskEngine.UI.USpriteMgr
local UButton = "Vesk.VeskEngine.UI.UButton"

local UI = {}

UI.COMMON = "Global_Common"
UI.ICONS = "Global_Main"
UI.WHITE = Tessel.Color(1, 1, 1, 1)
UI.CREAM = Tessel.Color(0.99, 0.95, 0.86, 1)
UI.GOLD = Tessel.Color(0.96, 0.78, 0.42, 1)

function UI.canvas()
    return Tessel.SceneObject.Find("URoot/Canvas")
end

-- The camera that draws the canvas (none for an overlay canvas): screen points become canvas
-- points through it.
function UI.camera()
    local canvas = UI.canvas():GetComponent("Tessel.Canvas")
    return canvas.renderMode ~= Tessel.RenderMode.ScreenSpaceOverlay and canvas.worldCamera or nil
end

-- The screen point of a rectangle's centre, as a finger would touch it.
function UI.screenPoint(rect)
    local corners = rect:GetWorldCorners()
    local centre = (corners[1] + corners[3]) * 0.5
    local camera = UI.camera()
    local p = camera and camera:WorldToScreenPoint(centre) or centre
    return Tessel.Vector2(p.x, p.y)
end

-- A child object with a rectangle. `anchor` is {x, y} in 0..1 of the parent, and the rectangle's
-- pivot sits there too, so that {1, 0} puts a panel in the bottom right corner.
function UI.rect(parent, name, anchor, size, offset)
    local go = Tessel.SceneObject(name)
    local rect = go:AddComponent("Tessel.RectTransform")
    rect:SetParent(parent.transform, false)
    go.layer = parent.layer
    local a = Tessel.Vector2(anchor[1], anchor[2])
    rect.anchorMin, rect.anchorMax, rect.pivot = a, a, a
    rect.sizeDelta = Tessel.Vector2(size[1], size[2])
    rect.anchoredPosition = Tessel.Vector2(offset and offset[1] or 0, offset and offset[2] or 0)
    return go, rect
end

-- Stretches a rectangle over its parent, less `inset` on every side.
function UI.fill(rect, inset)
    inset = inset or 0
    rect.anchorMin, rect.anchorMax = Tessel.Vector2(0, 0), Tessel.Vector2(1, 1)
    rect.pivot = Tessel.Vector2(0.5, 0.5)
    rect.sizeDelta = Tessel.Vector2(-2 * inset, -2 * inset)
    rect.anchoredPosition = Tessel.Vector2(0, 0)
end

-- An image showing a sprite of an atlas. The atlas manager loads the atlas when it is not loaded
-- yet and shows the placeholder meanwhile.
function UI.image(parent, name, atlas, sprite, anchor, size, offset)
    local go = UI.rect(parent, name, anchor, size, offset)
    local image = go:AddComponent("Tessel.Image")
    UI.setSprite(image, atlas, sprite)
    return image
end

function UI.setSprite(image, atlas, sprite)
    USpriteMgr.Instance:SetImageSprite(atlas, sprite, image, "Icon_PreSprite", "PreSprite_default")
end

-- A dark glass panel to put things on.
function UI.panel(parent, name, anchor, size, offset)
    local image = UI.image(parent, name, UI.COMMON, "panel", anchor, size, offset)
    return image.sceneObject, image
end

function UI.text(parent, name, content, fontSize, anchor, size, offset, alignment)
    local go = UI.rect(parent, name, anchor, size, offset)
    local text = go:AddComponent("Tessel.Text")
    text.fontSize = fontSize
    text.alignment = alignment or Tessel.TextAnchor.MiddleCenter
    text.color = UI.CREAM
    text.text = content
    -- A label takes no presses: they go to what lies under it.
    text.raycastTarget = false
    return text
end

-- A round icon button. `onClick` runs on a click, after the interface's click sound.
function UI.iconButton(parent, name, icon, anchor, size, offset, onClick)
    local image = UI.image(parent, name, UI.ICONS, icon, anchor, size, offset)
    local button = image.sceneObject:AddComponent(UButton)
    button.onClick = function()
        UI.click()
        onClick()
    end
    return button, image
end

-- The sound of the interface's actions, on a channel of its own so that it never cuts off the
-- world's sounds. The channel is made at the first click, once the game's audio is up.
local clickChannel

function UI.click()
    if not clickChannel then
        local Game = Vesk.VeskEngine.Game
        clickChannel = Game.AudioItem(Game.ChannelType.SoundFx)
        clickChannel.volume = 0.7
    end
    clickChannel:Play("Vesk/UI/Sound/Click")
end

function UI.clickPlaying()
    return clickChannel ~= nil and (clickChannel.isPlaying or clickChannel.isLoading)
end

return UI
