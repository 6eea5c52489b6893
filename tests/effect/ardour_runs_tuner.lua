-- A headless Ardour session on the Dummy backend, whose capture ports
-- deliver a sine at -18 dBFS: a bus with the tuner (TUNER_NAME) as its first
-- plug-in takes that input for one second. The tuner passes its input
-- through, so the bus meter (after the plug-ins) must show the sine's level.
-- With TUNER_PARAMETER set, the plug-in's first parameter is set to it, and
-- the session is saved, closed and loaded again to read it back.
ARDOUR.config():set_hide_dummy_backend(false)
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "Dummy backend not available")
backend:set_device_name("Sine Wave")

local name = os.getenv("TUNER_NAME")
local parameter = tonumber(os.getenv("TUNER_PARAMETER") or "")
local folder = os.getenv("TUNER_WORK") .. "/session"
local session = create_session(folder, "session", 48000)
assert(session, "Session not created")
local bus = session:new_audio_route(1, 1, nil, 1, "tuned", ARDOUR.PresentationInfo.Flag.AudioBus,
                                    ARDOUR.PresentationInfo.max_order):front()

local plugin = ARDOUR.LuaAPI.new_plugin(session, name, ARDOUR.PluginType.LXVST, "")
assert(not plugin:isnil(), name .. " not instantiated")
assert(bus:add_processor_by_index(plugin, 0, nil, true) == 0, name .. " not added to the bus")
plugin:activate()
print("TUNER INSTANTIATED " .. plugin:to_insert():plugin(0):name())

bus:input():audio(0):disconnect_all()
assert(bus:input():audio(0):connect("system:capture_1") == 0, "Bus input not connected")
ARDOUR.LuaAPI.usleep(1000000)
print(string.format("TUNER BUS PEAK %.1f dBFS", bus:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)))

if parameter then
    assert(ARDOUR.LuaAPI.set_processor_param(plugin, 0, parameter), "parameter not set")
    session:save_state("", false, false, false, false, false)
    close_session()
    session = load_session(folder, "session")
    assert(session, "Session not loaded again")
    local restored = session:route_by_name("tuned"):nth_plugin(0)
    assert(not restored:isnil(), name .. " missing from the loaded session")
    local value, ok = ARDOUR.LuaAPI.get_processor_param(restored, 0, true)
    print(string.format("TUNER RESTORED PARAMETER %.6f", value))
end
