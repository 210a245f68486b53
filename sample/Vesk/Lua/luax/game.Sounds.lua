-- Sound: one channel for the map's ambient loop and a few for effects, so that a step does not cut
-- off the blow before it.

local AudioItem = Vesk.VeskEngine.Game.AudioItem
local ChannelType = Vesk.VeskEngine.Game.ChannelType

local Sounds = {}

local ambient
local effects = {}
local nextEffect = 1
local Base = "Vesk/World/Sound/"

function Sounds.start()
    AudioItem.Init()
    ambient = AudioItem(ChannelType.Music)
    ambient.loop = true
    ambient.volume = 0.5
    for i = 1, 3 do effects[i] = AudioItem(ChannelType.SoundFx) end
end

-- Plays the effect `name` on the channel that has waited longest.
function Sounds.play(name)
    local channel = effects[nextEffect]
    if not channel then return end
    nextEffect = nextEffect % #effects + 1
    channel:Play(Base .. name)
end

function Sounds.ambient(mapName)
    if ambient then ambient:Play(Base .. mapName .. "Air") end
end

function Sounds.playing()
    local n = 0
    for _, c in ipairs(effects) do if c.isPlaying then n = n + 1 end end
    if ambient and ambient.isPlaying then n = n + 1 end
    return n
end

function Sounds.stop()
    for _, c in ipairs(effects) do c:Dispose() end
    effects = {}
    if ambient then ambient:Dispose() ambient = nil end
end

return Sounds
