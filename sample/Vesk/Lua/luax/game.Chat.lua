-- The chat panel: the last lines of the conversation in the chat's markup, with colours, faces and
-- links (docs/richtext.md). A line comes from the game server; a click on a link runs the action
-- its data names ("walk:x,y,z", "walk:Map:x,y,z", "level:n"), which the game gives when it builds
-- the panel.

local UI = require "game.UI"
local Net = require "game.Net"
local W = Vesk.VeskEngine.UI.UMultiImageText

local Chat = {}

local LINES = 4
local WIDTH, HEIGHT = 500, 140
local lines = {}       -- the line widgets, oldest first
local view             -- the rectangle that the lines show through
local actions = {}     -- link kind -> function(argument)
local onSpeaker        -- told of each line's speaker and head image id
local received = 0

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
    -- The lines scroll up through a view that clips them: the oldest one shown may be cut at the
    -- top, and what is left of it still shows.
    local viewGo, viewRect = UI.rect(panel, "View", { 0.5, 0.5 }, { WIDTH, HEIGHT })
    viewGo:AddComponent("Tessel.RectMask2D")
    view = viewRect
    for i = 1, LINES do
        local go, rect = UI.rect(viewGo, "Line" .. i, { 0, 0 }, { WIDTH - 16, 36 })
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
    -- It sits beside the field above the panel, clear of the lines.
    local face = UI.image(panel, "Smile", "Icon_FaceIcon", "1010001", { 1, 1 }, { 40, 40 }, { -6, 45 })
    face.sceneObject:AddComponent("Vesk.VeskEngine.UI.UButton").onClick = function()
        UI.click()
        Chat.say("#101")
    end
    -- A field to type a line into, over the panel's right corner: the end of an edit sends it.
    local box = UI.image(panel, "Type", UI.COMMON, "bar_bg", { 1, 1 }, { 300, 34 }, { -52, 42 })
    local typed = UI.text(box.sceneObject, "Text", "", 19, { 0.5, 0.5 }, { 280, 30 }, nil, Tessel.TextAnchor.MiddleLeft)
    local hint = UI.text(box.sceneObject, "Hint", "Say something…", 19, { 0.5, 0.5 }, { 280, 30 }, nil,
        Tessel.TextAnchor.MiddleLeft)
    hint.color = Tessel.Color(0.99, 0.95, 0.86, 0.45)
    local field = box.sceneObject:AddComponent("Tessel.InputField")
    -- The caret and the selection in light tones, to show on the dark bar.
    field.caretColor = UI.CREAM
    field.selectionColor = Tessel.Color(0.5, 0.75, 1, 0.4)
    field.textComponent = typed
    field.placeholder = hint
    field.characterLimit = 60
    field.onEndEdit:AddListener(function(text)
        if text == "" then return end
        UI.click()
        Chat.say(text)
        field.text = ""
    end)
    Net.listen(Net.CHAT_LINE, Chat.add)
    return panel
end

-- Lays the lines out from the bottom of the view up, each as high as its text, the newest at the
-- bottom. A line that reaches above the view shows the part of it that is inside; the lines
-- above it are out of sight. The widget puts its text's top left corner at the anchor, which it
-- keeps at the view's centre.
local function layout()
    local left, y = -WIDTH / 2 + 4, -HEIGHT / 2
    for i = #lines, 1, -1 do
        local line = lines[i]
        local shown = line.msg ~= nil and y < HEIGHT / 2
        line.go:SetActive(shown)
        if shown then
            local h = math.max(26, line.widget.preferredHeight)
            line.rect.anchoredPosition = Tessel.Vector2(left, y + h)
            y = y + h + 6
        end
    end
end

-- The room left empty between the top of the view and the first line shown, in canvas units:
-- 0 when a line is cut at the top or none reaches it.
function Chat.gapAtTop()
    local top
    for _, line in ipairs(lines) do
        if line.go.activeSelf then
            local y = line.rect.anchoredPosition.y
            if not top or y > top then top = y end
        end
    end
    if not top then return 0 end
    return math.max(0, HEIGHT / 2 - top)
end

local function show(msg)
    local first = table.remove(lines, 1)
    lines[#lines + 1] = first
    first.msg = msg
    first.widget:setMsg(msg)
    layout()
end

-- Shows a line; the oldest one makes room. `line` is a game.ChatLine.
function Chat.add(line)
    received = received + 1
    local own = line.speaker == Chat.me
    show((own and "#M" or "#G") .. line.speaker .. "#n  " .. line.text)
    if onSpeaker then onSpeaker(line.speaker, line.head) end
end

-- Shows a line of the game's own to this player alone, in the warnings' colour; nothing is sent.
function Chat.notice(text)
    show("#Y" .. text .. " #n")   -- the space: a face token at its end keeps its own form
end

-- How many lines have come so far.
function Chat.received()
    return received
end

-- Says something to everyone, through the server.
function Chat.say(text)
    Net.send(Net.CHAT, { text = text })
end

-- The hit areas of the links shown now, newest line first, each with its centre in the view: for
-- the tour, which taps one.
function Chat.links()
    local found = {}
    local corners = view and view:GetWorldCorners()
    local function inView(rect)
        local c = rect:GetWorldCorners()
        local centre = (c[1] + c[3]) * 0.5
        return centre.x >= corners[1].x and centre.x <= corners[3].x and centre.y >= corners[1].y
            and centre.y <= corners[3].y
    end
    for i = #lines, 1, -1 do
        local t = lines[i].go.transform
        if lines[i].go.activeSelf then
            for c = 0, t.childCount - 1 do
                local child = t:GetChild(c)
                local go = child.sceneObject
                if go.activeSelf and go.name:find("^link_") and inView(go:GetComponent("Tessel.RectTransform")) then
                    found[#found + 1] = go
                end
            end
        end
    end
    return found
end

return Chat
