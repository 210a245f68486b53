-- A round portrait: a built-in head ("head_icon_2", a sprite of the head atlas) or a player's
-- uploaded head, fetched over HTTP into the disk cache by its image id and shown through the head
-- mask. The head manager must be started once (Portrait.start) and ticked once a frame.

local UI = require "game.UI"
local LoadHeadMgr = Vesk.VeskEngine.UI.LoadHeadMgr

local Portrait = {}
Portrait.__index = Portrait

function Portrait.start()
    LoadHeadMgr.InitResFile()
    LoadHeadMgr.InitMaskMat()
end

function Portrait.update()
    LoadHeadMgr.Update()
end

-- The URL of an uploaded head: the setting "headImageUrl" then the image id and its size tag.
function Portrait.url(imageId)
    return LoadHeadMgr.UPLOAD_IMAGE_URL_HEAD .. imageId .. "~118x118.png"
end

function Portrait.new(parent, name, anchor, size, offset)
    local go = UI.rect(parent, name, anchor, { size, size }, offset)
    local inner = size - 12
    local icon = UI.image(go, "Icon", "Icon_PreSprite", "PreSprite_default", { 0.5, 0.5 }, { inner, inner })
    -- The built-in heads are square pictures: the same mask rounds them.
    icon.material = nil
    local customGo = UI.rect(go, "Custom", { 0.5, 0.5 }, { inner, inner })
    local custom = customGo:AddComponent("Tessel.RawImage")
    UI.image(go, "Rim", UI.COMMON, "round_frame", { 0.5, 0.5 }, { size, size })
    local head = go:AddComponent("Vesk.VeskEngine.UI.HeadTexture")
    head:Init(icon, custom)
    head:SetAtlas("Icon_HeadIcon", nil, nil)
    return setmetatable({ go = go, head = head, custom = custom }, Portrait)
end

-- `head` is a built-in head's sprite name or an uploaded head's image id.
function Portrait:show(head)
    if head:find("^head") then
        self.head:SetHead(head)
    else
        self.head:SetHead(Portrait.url(head))
    end
end

-- True once an uploaded head shows.
function Portrait:showsDownloaded()
    return self.custom.sceneObject.activeSelf and self.custom.texture ~= nil
end

return Portrait
