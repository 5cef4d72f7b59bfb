-- Loads a session and exports its session range from the master bus with the given export preset.
-- Prints first what Ardour loaded: the channels of each track's regions ("region TRACK CHANNELS")
-- and the latency of each plug-in insert ("latency NAME SAMPLES").
-- Usage: luasession export_session.lua FOLDER NAME PRESET_UUID OUT_FOLDER OUT_NAME
local folder, name, preset, out_folder, out_name = arg[1], arg[2], arg[3], arg[4], arg[5]

local function fail(message)
  print("FAIL: " .. message)
  os.exit(1)
end

AudioEngine:set_backend("None (Dummy)", "", "")
if not load_session(folder, name) then fail("cannot load the session") end

for route in Session:get_routes():iter() do
  local track = route:to_track()
  if not track:isnil() then
    for region in track:playlist():region_list():iter() do
      print(string.format("region %s %d", route:name(), region:to_audioregion():n_channels()))
    end
  end
  local i = 0
  while true do
    local proc = route:nth_plugin(i)
    if proc:isnil() then break end
    print(string.format("latency %s %d", proc:name(), proc:signal_latency()))
    i = i + 1
  end
end

local export = Session:simple_export()
if not export:set_preset(preset) then fail("no export preset " .. preset) end
export:set_folder(out_folder)
export:set_name(out_name)
if not export:check_outputs() then fail("nothing to export from the master bus") end
if not export:run_export() then fail("the export failed") end
print("exported")
close_session()
