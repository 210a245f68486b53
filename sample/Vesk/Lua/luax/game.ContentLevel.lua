-- Content level 1, fetched in the background while the game goes on: the postcards of the valley
-- beyond the map. A bar shows the download's progress; once it is done, the first postcard shows
-- in a small frame, loaded like any bundle the device keeps, until the player taps it away.

local UI = require "game.UI"
local DLC = Vesk.VeskEngine.Base.DLCUpdaterVIP
local LoadTextureItem = Vesk.VeskEngine.Game.LoadTextureItem
local VLogger = Vesk.VeskEngine.Base.VLogger

local ContentLevel = {}

local LEVEL = 1
local POSTCARD = "Vesk/UI/Valley/Postcard1"
local bar, fill, label, card, loader
local state = "idle"   -- "fetching", "done" or "failed"

function ContentLevel.build(parent)
    bar = UI.image(parent, "LevelBar", UI.COMMON, "bar_bg", { 0.5, 1 }, { 360, 22 }, { 0, -24 })
    fill = UI.image(bar.sceneObject, "Fill", UI.COMMON, "bar_fill", { 0, 0.5 }, { 0, 22 })
    label = UI.text(bar.sceneObject, "Label", "", 18, { 0.5, 0 }, { 420, 26 }, { 0, -28 })
    bar.sceneObject:SetActive(false)
    card = UI.panel(parent, "Postcard", { 0.5, 1 }, { 300, 186 }, { 0, -84 })
    local picture = UI.rect(card, "Picture", { 0.5, 0.5 }, { 272, 153 })
    picture:AddComponent("Tessel.RawImage")
    UI.text(card, "Close", "Tap to close", 13, { 0.5, 0 }, { 272, 16 }, { 0, 0 })
    -- A tap on the postcard puts it away, with the bar above it.
    card:AddComponent("Vesk.VeskEngine.UI.UButton").onClick = function()
        UI.click()
        ContentLevel.hidePostcard()
    end
    card:SetActive(false)
end

local function showProgress(text, fraction)
    fill.rectTransform.sizeDelta = Tessel.Vector2(360 * math.max(0, math.min(1, fraction)), 22)
    label.text = "Valley " .. text
end

local function showPostcard()
    if loader then loader:Dispose() end
    loader = LoadTextureItem(POSTCARD, function(texture)
        local raw = card.transform:Find("Picture").sceneObject:GetComponent("Tessel.RawImage")
        raw.texture = texture
        card:SetActive(true)
    end, nil, nil)
    loader:StartLoad()
end

-- Starts the download, or shows the postcard when the level is on the device already.
function ContentLevel.fetch()
    if state == "fetching" then return end
    if DLC.GetCurrentDLC() >= LEVEL then
        state = "done"
        showPostcard()
        return
    end
    state = "fetching"
    bar.sceneObject:SetActive(true)
    showProgress("0%", 0)
    DLC.speedLimit = 512   -- KB a second: a background download leaves the game its bandwidth
    DLC.DownloadDLC(LEVEL, function(bytes)
        VLogger.Info("content level " .. LEVEL .. ": " .. bytes .. " bytes to fetch")
    end, function(code)
        if code == 0 then
            state = "done"
            label.text = "The valley is here"
            showPostcard()
        else
            state = "failed"
            label.text = "The valley could not be fetched (" .. code .. ")"
            VLogger.Warning("content level " .. LEVEL .. " ended with " .. code)
        end
    end, showProgress)
end

function ContentLevel.state()
    return state
end

function ContentLevel.postcardShown()
    local raw = card.transform:Find("Picture").sceneObject:GetComponent("Tessel.RawImage")
    return card.activeSelf and raw.texture ~= nil
end

function ContentLevel.hidePostcard()
    card:SetActive(false)
    bar.sceneObject:SetActive(false)
end

-- Gives back the postcard's reference when the game is torn down.
function ContentLevel.destroy()
    if loader then loader:Dispose() end
    loader = nil
end

return ContentLevel
