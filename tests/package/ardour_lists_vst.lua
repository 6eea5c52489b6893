-- A headless Ardour session on the Dummy backend lists the Linux VST
-- plug-ins it knows, one line each: "LXVST NAME PATH". Ardour knows a
-- plug-in when it lies in one of its VST folders and its scanner has
-- described it in the cache.
ARDOUR.config():set_hide_dummy_backend(false)
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "Dummy backend not available")
local session = create_session(os.getenv("SCAN_WORK") .. "/session", "session", 48000)
assert(session, "Session not created")
for plugin in ARDOUR.LuaAPI.list_plugins():iter() do
    if plugin.type == ARDOUR.PluginType.LXVST then
        print("LXVST " .. plugin.name .. " " .. plugin.path)
    end
end
