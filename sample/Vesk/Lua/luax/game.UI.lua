-- A greeting on the interface canvas that the start data brings.

local UI = {}
local greeting

function UI.show(text)
    local canvas = Tessel.SceneObject.Find("URoot/Canvas")
    if not canvas then return end
    local label = Tessel.SceneObject("Greeting")
    greeting = label
    label.transform:SetParent(canvas.transform, false)
    local rect = label:AddComponent("Tessel.RectTransform")
    rect.sizeDelta = Tessel.Vector2(900, 60)
    local t = label:AddComponent("Tessel.Text")
    t.text = text
    t.fontSize = 40
    t.alignment = 4
end

function UI.hide()
    if greeting then Tessel.SceneObject.Destroy(greeting) end
    greeting = nil
end

return UI
