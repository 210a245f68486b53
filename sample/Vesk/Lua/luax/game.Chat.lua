-- The chat panel: the last lines of the conversation in the chat's markup, with colours, faces and
-- links (docs/richtext.md). A line comes from the game server; a click on a link runs the action
-- its data names ("walk:x,z", "level:n"), which the game gives when it builds the panel.

local UI = require "game.UI"
local Net = require "game.Net"
local W = Vesk.VeskEngine.UI.UMultiImageText

local Chat = {}

local LINES = 5
local WIDTH, HEIGHT = 500, 214
local lines = {}       -- the line widgets, oldest first
local actions = {}     -- link kind -> function(argument)
local onSpeaker        -- told of each line's speaker and head image id

-- The markup's tables: the colour keys the server's lines use, and the images by id.
local function initMarkup()
    W.InitColorValue({
        ["#G"] = "#f5c76b",   -- names, in the interface's gold
        ["#L"] = "#7fd8ff",   -- links
        ["#Y"] = "#ffe27a",   -- warnings
        ["#M"] = "#8fe3c6",   -- the player's own lines
        C_S_P = "<color=", C_S_E = ">",
    })
    W.InitFaceValue({ ["12"] = "icon_gold" })
end

local function onLink(data)
    UI.click()
    local kind, argument = data:match("^(%a+):(.*)$")
    local action = kind and actions[kind]
    if action then action(argument) end
end

-- Builds the panel; `linkActions` maps a link's kind to what it does, `speaker(name, head)` hears
-- of every line.
function Chat.build(parent, linkActions, speaker)
    initMarkup()
    actions = linkActions
    onSpeaker = speaker
    local panel = UI.panel(parent, "ChatPanel", { 0, 0 }, { WIDTH + 20, HEIGHT + 20 }, { 290, 16 })
    for i = 1, LINES do
        local go, rect = UI.rect(panel, "Line" .. i, { 0, 0 }, { WIDTH - 16, 36 })
        local text = go:AddComponent("Tessel.Text")
        text.fontSize = 20
        text.color = UI.CREAM
        text.alignment = Tessel.TextAnchor.UpperLeft
        local widget = go:AddComponent("Vesk.VeskEngine.UI.UMultiImageBehavior")
        widget:Init()
        widget:AddLinkCallback(onLink)
        widget:setDefindLineCount(2)
        lines[i] = { go = go, rect = rect, widget = widget, msg = nil }
    end
    -- The face button sends a smile; showing it also loads the faces' atlas before the first line.
    local face = UI.image(panel, "Smile", "Icon_FaceIcon", "1010001", { 1, 1 }, { 44, 44 }, { -10, -10 })
    face.sceneObject:AddComponent("Vesk.VeskEngine.UI.UButton").onClick = function()
        UI.click()
        Chat.say("#101")
    end
    Net.listen(Net.CHAT_LINE, Chat.add)
    return panel
end

-- Lays the lines out from the bottom of the panel up, each as high as its text. The widget puts
-- its text's top left corner at the anchor, which it keeps at the panel's centre.
local function layout()
    local left, y = -WIDTH / 2 + 4, -HEIGHT / 2
    for i = #lines, 1, -1 do
        local line = lines[i]
        line.go:SetActive(line.msg ~= nil)
        if line.msg then
            local h = math.max(26, line.widget.preferredHeight)
            if y + h > HEIGHT / 2 then
                line.go:SetActive(false)   -- no room left: the panel shows the newest lines
            else
                line.rect.anchoredPosition = Tessel.Vector2(left, y + h)
                y = y + h + 6
            end
        end
    end
end

-- Shows a line; the oldest one makes room. `line` is a game.ChatLine.
function Chat.add(line)
    local first = table.remove(lines, 1)
    lines[#lines + 1] = first
    local own = line.speaker == Chat.me
    first.msg = (own and "#M" or "#G") .. line.speaker .. "#n  " .. line.text
    first.widget:setMsg(first.msg)
    layout()
    if onSpeaker then onSpeaker(line.speaker, line.head) end
end

-- Says something to everyone, through the server.
function Chat.say(text)
    Net.send(Net.CHAT, { text = text })
end

-- The hit areas of the links shown now, newest line first: for the tour, which taps one.
function Chat.links()
    local found = {}
    for i = #lines, 1, -1 do
        local t = lines[i].go.transform
        for c = 0, t.childCount - 1 do
            local child = t:GetChild(c)
            if child.sceneObject.activeSelf and child.sceneObject.name:find("^link_") then
                found[#found + 1] = child.sceneObject
            end
        end
    end
    return found
end

return Chat
