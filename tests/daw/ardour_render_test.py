#!/usr/bin/env python3
"""VESKA in a real DAW: renders a 7.1.4 mix through the plug-in (VST3 or LV2) in Ardour's headless
session, exports it and compares the export with veska-render's rendering of the same mix.

Every loudspeaker channel of the mix carries its own burst in its own time slot, so the export
shows slot by slot whether Ardour handed that channel to the plug-in and whether the plug-in
rendered it as veska-render does. The two renderings are aligned by cross-correlation; after
Ardour's latency compensation they must line up to the sample.

    ardour_render_test.py --format vst3|lv2 --bundle PATH --veska-render PATH --data DIR
                          [--runs N] [--gdb] [--keep] [--work DIR]

--runs (or $VESKA_DAW_RUNS) repeats the Ardour part (session, export, comparison) N times and
counts the runs in which Ardour crashed; --gdb runs Ardour under gdb and prints the backtrace of
a crash. Ardour runs with its own HOME and XDG folders inside the work folder, so the machine's
configuration stays out of the test; the plug-in reads the data set from $VESKA_DATA_DIR.
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # keeps the source tree clean when ctest runs this
import wavfile  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SETUPS_FILE = os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources", "speaker_setups.yml")
ARDOUR_LIB = "/usr/lib/ardour7"
LUASESSION = os.path.join(ARDOUR_LIB, "luasession")
VST3_SCANNER = os.path.join(ARDOUR_LIB, "ardour-vst3-scanner")

RATE = 48000
SETUP = "7_1_4"
LEAD = RATE // 10            # silence before the first burst
SLOT = RATE // 2             # one channel per slot: its burst, then room for the room tail to decay
BURST = RATE * 15 // 100     # burst length
RAMP = RATE // 200           # raised-cosine fade in and out of each burst
BURST_RMS_DB = -20.0
LFE_TONE_HZ = 50.0           # the LFE path is low-passed: its burst is a low tone, not noise
SESSION = "veska"

# Both renderings come from the same engine over the same data and parameters; the host block size
# does not change the result (veska-render at blocks of 512, 1000 and 8192 agrees to -127 dB), so
# what may differ is the order of floating-point sums: residuals near -130 dB. A real fault is far
# larger: a channel that does not arrive loses its slot (tens of dB), a wrong setup or channel order
# renders the burst from another direction (the ear levels move by decibels), a parameter that
# differs (gain, ambience, headphone filter) or a one-sample misalignment leaves a residual well
# above -60 dB, and a latency that is reported wrongly shows up as an offset.
LEVEL_TOLERANCE_DB = 0.5
RESIDUAL_LIMIT_DB = -60.0
# Maximum offset looked for between the renderings: twice the largest internal block.
MAX_OFFSET = 16384
# A lateral loudspeaker is at least this much louder in the ear on its side (checks the reference).
EAR_BALANCE_MIN_DB = 1.0

# Ardour's own 32-bit float WAV format (no normalising, no trimming, at the session rate), which
# the preset below names.
FORMAT_ID = "20b4ab09-6452-4cb3-bd66-b921cdbd2942"
PRESET_ID = "158505a5-f0a1-429f-8c1c-f725544e7234"

EXPORT_PRESET = f"""<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="{PRESET_ID}" name="VESKA test float WAV">
  <ExportFormat id="{FORMAT_ID}"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
"""


class Failure(Exception):
    pass


def read_setups(path):
    """The setups of the setup text in order: [(name, [(label, azimuth, elevation, is_lfe)])]."""
    setups = []
    for line in open(path, encoding="utf-8"):
        named = re.match(r'\s*- name: "?([^"]+)"?\s*$', line)
        speaker = re.match(r'\s*- \{ label: "([^"]+)", azimuth: (-?\d+), elevation: (-?\d+) \}', line)
        if named:
            setups.append((named.group(1), []))
        elif speaker:
            setups[-1][1].append((speaker.group(1), int(speaker.group(2)), int(speaker.group(3)), False))
        elif re.match(r"\s*- lfe\s*$", line):
            setups[-1][1].append(("LFE", 0, 0, True))
    return setups


def db(ratio):
    return 10.0 * math.log10(ratio) if ratio > 0 else -math.inf


def energy(samples, start, end):
    return sum(x * x for x in samples[max(0, start):max(0, end)])


# ---- the mix ---------------------------------------------------------------------------------

def make_mix(speakers):
    """One burst per channel, channel c in slot c: deterministic noise, or a tone on the LFE."""
    frames = LEAD + SLOT * len(speakers) + SLOT
    amplitude = 10.0 ** (BURST_RMS_DB / 20.0)
    seed = 12345
    channels = []
    for c, (_, _, _, is_lfe) in enumerate(speakers):
        samples = [0.0] * frames
        start = LEAD + c * SLOT
        for n in range(BURST):
            if is_lfe:
                value = math.sqrt(2.0) * math.sin(2.0 * math.pi * LFE_TONE_HZ * n / RATE)
            else:
                # A linear congruential generator: uniform noise, the same on every machine.
                seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                value = math.sqrt(3.0) * (2.0 * seed / 0x7FFFFFFF - 1.0)
            fade = min(1.0, n / RAMP, (BURST - 1 - n) / RAMP)
            samples[start + n] = amplitude * value * (0.5 - 0.5 * math.cos(math.pi * fade))
        channels.append(samples)
    return channels


# ---- Ardour ----------------------------------------------------------------------------------

# The plug-in's preferences at their defaults but for the latency limit.
PREFERENCES = """<?xml version="1.0" encoding="UTF-8"?>
<Preferences>
  <scaleFactor Value="1.0"/>
  <tooltipsEnabled Value="1"/>
  <roomViewEnabled Value="0"/>
  <lfeLevelEnabled Value="0"/>
  <itdScaleFactor Value="100"/>
  <headCircumference Value="61.0"/>
  <intertragusDistance Value="15.5"/>
  <unitChoice Value="metric"/>
  <latency Value="{latency}"/>
</Preferences>
"""


def ardour_environment(work, data, latency=None):
    env = dict(os.environ)
    home = os.path.join(work, "home")
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "VESKA_DATA_DIR": data,
        "ARDOUR_DLL_PATH": ARDOUR_LIB,
        "ARDOUR_DATA_PATH": "/usr/share/ardour7",
        "ARDOUR_CONFIG_PATH": "/etc/ardour7",
        "LD_LIBRARY_PATH": ARDOUR_LIB + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else ""),
    })
    env.pop("LV2_PATH", None)
    env.pop("DISPLAY", None)
    export_dir = os.path.join(env["XDG_CONFIG_HOME"], "ardour7", "export")
    os.makedirs(export_dir, exist_ok=True)
    with open(os.path.join(export_dir, "veska-test.preset"), "w") as f:
        f.write(EXPORT_PRESET)
    if latency is not None:
        preferences = os.path.join(env["XDG_CONFIG_HOME"], "Veltran", "VESKA")
        os.makedirs(preferences, exist_ok=True)
        with open(os.path.join(preferences, "preferences.xml"), "w") as f:
            f.write(PREFERENCES.format(latency=latency))
    return env


def install_plugin(kind, bundle, env):
    """Copies the bundle where Ardour looks; for VST3 writes the scan cache Ardour reads headless."""
    folder = os.path.join(env["HOME"], ".lv2" if kind == "lv2" else ".vst3")
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, os.path.basename(os.path.normpath(bundle)))
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(bundle, target)
    if kind == "vst3":
        scan = subprocess.run([VST3_SCANNER, "-f", target], env=env, capture_output=True, text=True, timeout=120)
        if scan.returncode != 0:
            raise Failure(f"the VST3 scanner failed ({scan.returncode}):\n{scan.stdout}{scan.stderr}")
        print(scan.stdout.strip())


def run_ardour(script, args, env, gdb, timeout=600):
    """Runs a Lua script in the headless session. Returns (output, crash or None)."""
    command = [LUASESSION, os.path.join(HERE, script)] + args
    if gdb:
        command = ["gdb", "-q", "-batch", "-return-child-result", "-ex", "set pagination off", "-ex", "run",
                   "-ex", "bt", "-ex", "thread apply all bt 16", "--args"] + command
    try:
        result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired as e:
        return (e.stdout or "") + (e.stderr or ""), f"no end after {timeout} s"
    output = result.stdout + result.stderr
    signal = re.search(r"received signal (SIG\w+)", output)
    if signal:
        return output, signal.group(1)
    if result.returncode < 0:
        return output, f"signal {-result.returncode}"
    if result.returncode != 0 or "FAIL:" in output:
        raise Failure(f"{script} failed ({result.returncode}):\n{output}")
    return output, None


def add_mix_to_session(session_dir, mix):
    """Writes the mix as one mono source per channel and places one 12-channel region of them at
    the session start, on the track's playlist; the session range spans the mix."""
    # Ardour names the interchange folder after the session folder.
    audio_dir = os.path.join(session_dir, "interchange", os.path.basename(session_dir), "audiofiles")
    names = []
    for c, samples in enumerate(mix):
        names.append(f"mix-{c + 1}.wav")
        wavfile.write_float(os.path.join(audio_dir, names[-1]), RATE, [samples])

    path = os.path.join(session_dir, SESSION + ".ardour")
    tree = ET.parse(path)
    root = tree.getroot()
    next_id = int(root.get("id-counter")) + 1

    def new_id():
        nonlocal next_id
        next_id += 1
        return str(next_id - 1)

    # Ardour 7 writes audio times as superclock ticks, "a<ticks>", and a length as "<length>@<position>".
    superclock = int(root.find("TempoMap").get("superclocks-per-second"))
    end = f"a{len(mix[0]) * superclock // RATE}"
    source_ids = []
    for name in names:
        source_ids.append(new_id())
        ET.SubElement(root.find("Sources"), "Source", {
            "name": name, "type": "audio", "flags": "", "id": source_ids[-1], "captured-for": "",
            "channel": "0", "origin": "", "gain": "1"})

    def region(whole_file):
        attributes = {"name": "mix", "type": "audio", "id": new_id(), "start": "a0", "length": end + "@a0",
                      "position": "a0", "whole-file": "1" if whole_file else "0", "channels": str(len(names))}
        for c, source in enumerate(source_ids):
            attributes[f"source-{c}"] = source
            attributes[f"master-source-{c}"] = source
        return attributes

    ET.SubElement(root.find("Regions"), "Region", region(True))
    track = next(r for r in root.find("Routes") if r.get("name") == "Mix")
    playlist = next(p for p in root.find("Playlists") if p.get("id") == track.get("audio-playlist"))
    ET.SubElement(playlist, "Region", region(False))
    ET.SubElement(root.find("Locations"), "Location", {
        "id": new_id(), "name": "session", "start": "a0", "end": end, "flags": "IsSessionRange",
        "locked": "0", "timestamp": "0", "cue": "0"})
    root.set("id-counter", str(next_id))
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def plugin_parameters(setups):
    """The plug-in's setup choice for this test: its position in the setup text, which is the
    plug-in's list of setups in Ardour (neither a Logic nor a Reaper host)."""
    names = [name for name, _ in setups]
    return [f"setup={names.index(SETUP)}/{len(names)}"]


# ---- comparison ------------------------------------------------------------------------------

def measure_offset(test, reference):
    """Samples by which the test rendering lags the reference: the energy envelopes are matched
    first (64-sample blocks), then the samples at the start of every burst (the noise bursts give
    a sharp peak; a window around the loudest block alone may hold the LFE's tone)."""
    hop = 64

    def envelope(channels):
        both = [channels[0][i] ** 2 + channels[1][i] ** 2 for i in range(len(channels[0]))]
        return [math.sqrt(sum(both[i:i + hop])) for i in range(0, len(both) - hop, hop)]

    a, b = envelope(test), envelope(reference)
    span = MAX_OFFSET // hop

    def envelope_score(lag):
        return sum(a[i + lag] * b[i] for i in range(max(0, -lag), min(len(b), len(a) - lag)))

    coarse = max(range(-span, span + 1), key=envelope_score) * hop
    windows = [(start - 256, start + 1792) for start in range(LEAD, len(reference[0]) - SLOT, SLOT)]

    def sample_score(lag):
        total = 0.0
        for ch in (0, 1):
            t, r = test[ch], reference[ch]
            for start, end in windows:
                total += sum(t[i + lag] * r[i] for i in range(max(start, -lag), min(end, len(t) - lag)))
        return total

    return max(range(coarse - hop, coarse + hop + 1), key=sample_score)


def compare(test, reference, speakers, offset):
    """Per channel slot: level per ear against the reference, and the residual of the waveform.
    Returns (rows, problems)."""
    frames = len(reference[0])
    aligned = [[t[i + offset] if 0 <= i + offset < len(t) else 0.0 for i in range(frames)] for t in test]
    rows, problems = [], []
    for c, (label, azimuth, elevation, is_lfe) in enumerate(speakers):
        start = LEAD + c * SLOT
        end = min(start + SLOT, frames)
        ref = [energy(reference[ch], start, end) for ch in (0, 1)]
        got = [energy(aligned[ch], start, end) for ch in (0, 1)]
        error = sum((aligned[ch][i] - reference[ch][i]) ** 2 for ch in (0, 1) for i in range(start, end))
        deltas = [db(got[ch] / ref[ch]) if ref[ch] > 0 else math.inf for ch in (0, 1)]
        residual = db(error / sum(ref)) if sum(ref) > 0 else math.inf
        levels = [db(ref[ch] / (end - start)) for ch in (0, 1)]
        rows.append((c + 1, label, azimuth, elevation, levels, deltas, residual))
        name = f"channel {c + 1} ({label})"
        if any(not abs(d) <= LEVEL_TOLERANCE_DB for d in deltas):
            problems.append(f"{name}: ear levels differ from veska-render by {deltas[0]:+.2f} / {deltas[1]:+.2f} dB")
        elif not residual <= RESIDUAL_LIMIT_DB:
            problems.append(f"{name}: waveform differs from veska-render, residual {residual:.1f} dB")
        balance = levels[0] - levels[1]
        if not is_lfe and azimuth not in (0, 180) and not balance * (-1 if azimuth > 0 else 1) >= EAR_BALANCE_MIN_DB:
            problems.append(f"{name}: veska-render's ear balance {balance:+.1f} dB does not favour the "
                            f"{'left' if azimuth < 0 else 'right'} ear")
    return rows, problems


def print_table(rows):
    print(f"{'ch':>3} {'label':<5} {'az':>5} {'el':>3} {'ref L dB':>9} {'ref R dB':>9} "
          f"{'dL dB':>7} {'dR dB':>7} {'resid dB':>8}")
    for channel, label, azimuth, elevation, levels, deltas, residual in rows:
        print(f"{channel:>3} {label:<5} {azimuth:>5} {elevation:>3} {levels[0]:>9.2f} {levels[1]:>9.2f} "
              f"{deltas[0]:>+7.2f} {deltas[1]:>+7.2f} {residual:>8.1f}")


# ---- driver ----------------------------------------------------------------------------------

def render_reference(args, work, mix_path, block):
    out = os.path.join(work, f"reference-{block}.wav")
    if not os.path.exists(out):
        command = [args.veska_render, mix_path, out, "--setup", "7.1.4", "--block", str(block),
                   "--data", args.data, "--float", "--quiet", "--force"]
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            raise Failure(f"veska-render failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return wavfile.read(out)[1]


def one_run(args, work, env, mix, mix_path, speakers, parameters, number):
    session_dir = os.path.join(work, f"session-{number}")
    shutil.rmtree(session_dir, ignore_errors=True)
    plugin_type = "VST3" if args.format == "vst3" else "LV2"
    output, crash = run_ardour("make_session.lua", [session_dir, SESSION, str(RATE), plugin_type, "VESKA"]
                               + parameters, env, args.gdb)
    print("\n".join(line for line in output.splitlines() if re.match(r"(parameter|plug-in|track) ", line)))
    if crash:
        return {"crash": f"while creating the session: {crash}", "output": output}
    declared = re.search(r"^plug-in .* declares (\d+) in", output, re.M)
    inputs = int(declared.group(1)) if declared else 0
    add_mix_to_session(session_dir, mix)
    export_dir = os.path.join(session_dir, "export")
    output, crash = run_ardour("export_session.lua", [session_dir, SESSION, PRESET_ID, export_dir, "render"],
                               env, args.gdb)
    if crash:
        return {"crash": f"while exporting: {crash}", "output": output}
    regions = re.findall(r"^region Mix (\d+)$", output, re.M)
    if regions != [str(len(mix))]:
        raise Failure(f"the track should hold one {len(mix)}-channel region, Ardour loaded:\n{output}")
    latencies = [int(m.group(1)) for m in re.finditer(r"^latency .* (\d+)$", output, re.M)]
    if len(latencies) != 1:
        raise Failure(f"expected one plug-in insert with a latency, Ardour reports:\n{output}")
    latency = latencies[0]
    test = wavfile.read(os.path.join(export_dir, "render.wav"))[1]
    if len(test) != 2:
        raise Failure(f"the export has {len(test)} channels, not 2")
    reference = render_reference(args, work, mix_path, latency if latency > 0 else 1024)
    silent = not any(x != 0.0 for ch in test for x in ch)
    offset = 0 if silent else measure_offset(test, reference)
    rows, problems = compare(test, reference, speakers, offset)
    print(f"Ardour reports a plug-in latency of {latency} samples; "
          + ("the export is silent" if silent else f"the export lags veska-render by {offset} samples"))
    print_table(rows)
    if inputs != len(mix):
        problems.insert(0, f"the plug-in declares {inputs} inputs: Ardour hands it only those channels of the mix")
    if silent:
        problems.insert(0, "the export is silent")
    elif offset != 0:
        problems.insert(0, f"the export is offset by {offset} samples after Ardour's latency compensation")
    return {"latency": latency, "offset": offset, "problems": problems}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--format", choices=("vst3", "lv2"), required=True)
    parser.add_argument("--bundle", required=True, help="the built VESKA.vst3 or VESKA.lv2")
    parser.add_argument("--veska-render", required=True)
    parser.add_argument("--data", required=True, help="data set with 48 kHz responses")
    parser.add_argument("--runs", type=int, default=int(os.environ.get("VESKA_DAW_RUNS", "1")))
    parser.add_argument("--latency", type=int, choices=(128, 256, 512, 1024),
                        help="the plug-in's latency preference (default: its own default)")
    parser.add_argument("--gdb", action="store_true", help="run Ardour under gdb; print a crash's backtrace")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    parser.add_argument("--work", help="work folder (default: a new temporary folder)")
    args = parser.parse_args()
    args.data = os.path.abspath(args.data)
    if not os.path.exists(LUASESSION):
        print(f"SKIP: no Ardour 7 ({LUASESSION})")
        return 77

    setups = read_setups(SETUPS_FILE)
    speakers = dict(setups)[SETUP]
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix=f"veska-daw-{args.format}-")
    os.makedirs(work, exist_ok=True)
    failed = False
    try:
        env = ardour_environment(work, args.data, args.latency)
        install_plugin(args.format, args.bundle, env)
        mix = make_mix(speakers)
        mix_path = os.path.join(work, "mix.wav")
        wavfile.write_float(mix_path, RATE, mix)
        parameters = plugin_parameters(setups)
        crashes = []
        for number in range(1, args.runs + 1):
            began = time.monotonic()
            result = one_run(args, work, env, mix, mix_path, speakers, parameters, number)
            seconds = time.monotonic() - began
            if "crash" in result:
                crashes.append(number)
                failed = True
                print(f"run {number}: Ardour crashed {result['crash']} after {seconds:.1f} s")
                lines = result["output"].splitlines()
                signal = next((i for i, line in enumerate(lines) if "received signal" in line), len(lines) - 15)
                print("\n".join(lines[max(0, signal - 5):]))
            elif result["problems"]:
                failed = True
                print(f"run {number}: FAILED in {seconds:.1f} s")
                print("\n".join("  " + p for p in result["problems"]))
            else:
                print(f"run {number}: passed in {seconds:.1f} s")
            if not args.keep:
                shutil.rmtree(os.path.join(work, f"session-{number}"), ignore_errors=True)
        print(f"{args.format}: {len(crashes)} crash(es) in {args.runs} run(s)"
              + (f": runs {', '.join(map(str, crashes))}" if crashes else ""))
    except Failure as e:
        print(f"FAIL: {e}")
        failed = True
    finally:
        if args.keep:
            print(f"work folder kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
