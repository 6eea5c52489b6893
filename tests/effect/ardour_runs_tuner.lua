-- A headless Ardour session on the Dummy backend, whose capture ports
-- deliver a sine at -18 dBFS: a bus with Tuner as its first plug-in takes
-- that input for one second. Tuner passes its input through, so the bus
-- meter (after the plug-ins) must show the sine's level.
ARDOUR.config():set_hide_dummy_backend(false)
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "Dummy backend not available")
backend:set_device_name("Sine Wave")

local session = create_session(os.getenv("TUNER_WORK") .. "/session", "session", 48000)
assert(session, "Session not created")
local bus = session:new_audio_route(1, 1, nil, 1, "tuned", ARDOUR.PresentationInfo.Flag.AudioBus,
                                    ARDOUR.PresentationInfo.max_order):front()

local plugin = ARDOUR.LuaAPI.new_plugin(session, "Tuner", ARDOUR.PluginType.LXVST, "")
assert(not plugin:isnil(), "Tuner not instantiated")
assert(bus:add_processor_by_index(plugin, 0, nil, true) == 0, "Tuner not added to the bus")
plugin:activate()
print("TUNER INSTANTIATED " .. plugin:to_insert():plugin(0):name())

bus:input():audio(0):disconnect_all()
assert(bus:input():audio(0):connect("system:capture_1") == 0, "Bus input not connected")
ARDOUR.LuaAPI.usleep(1000000)
print(string.format("TUNER BUS PEAK %.1f dBFS", bus:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)))
