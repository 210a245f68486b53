-- The ids under which native code knows the game's resource and shader paths. The registry gives
-- every registration a new id and never frees one, and the pooled loader keeps a record, with its
-- own load of the resource, for each id: so each path is registered once and its id kept, however
-- many characters use it.

local StrForNH = Vesk.VeskEngine.Utils.StrForNH

local ids = {}   -- path -> id

return function(path)
    local id = ids[path]
    if not id then
        id = StrForNH.AddStr(path)
        ids[path] = id
    end
    return id
end
