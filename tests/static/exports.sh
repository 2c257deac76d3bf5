#!/usr/bin/env bash
# The export tables of the built DLLs against their .def files, in both Windows trees: the
# i686 release decorates stdcall names (_Name@12) and C names (_Name) unless the .def and the
# linker undo it, and a program or a screen reader looks the names up exactly. Also checks
# that every name the program imports from its own DLLs is exported by them, and that every
# speech export the program looks up by name at run time (the strings ending in "SAPI" that it
# holds) is exported by HFSpeech, and so is every export that HFSpeech's header gives a
# pointer type for (callers outside the program find those by name too).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
broot=${RECITARA_BUILD_ROOT:-$root/build}

python3 - "$root" "$broot" <<'PY'
import re, subprocess, sys
root, broot = sys.argv[1], sys.argv[2]
trees = {"win32": ("i686-w64-mingw32-objdump", "32"), "win64": ("x86_64-w64-mingw32-objdump", "64")}
# DLL (relative to its tree, {bits} for the width) and its .def file
dlls = [
    ("dist/HFSpeech.dll", "HFSpeech/HFSpeech.def"),
    ("dist/HFFile.dll", "HFFile/HFFile.def"),
    ("dist/HFString.dll", "platform/HFString/HFString.def"),
    ("platform/screenreaders/PCTKUSR.dll", "platform/screenreaders/pctkusr.def"),
    ("platform/screenreaders/nvdaControllerClient{bits}.dll", "platform/screenreaders/nvda_controller_client.def"),
    ("platform/sapi/sapi_standin.dll", "platform/sapi/sapi_standin.def"),
]
# The program's load-time imports from its own DLLs.
program, own = "dist/Recitara.exe", ("HFString.dll", "HFFile.dll")

def def_exports(path):
    """{name: ordinal or None} and {ordinal} of the NONAME entries."""
    named, noname, entries = {}, set(), False
    for line in open(path, encoding="ascii"):
        line = line.split(";")[0].strip()
        if not line or line.startswith("LIBRARY"): continue
        if line == "EXPORTS": entries = True; continue
        m = re.match(r"^(\w+)(?:\s+@(\d+))?(\s+NONAME)?(?:\s+PRIVATE)?$", line)
        if not entries or not m: raise SystemExit(f"{path}: cannot read '{line}'")
        ordinal = int(m.group(2)) if m.group(2) else None
        if m.group(3): noname.add(ordinal)
        else: named[m.group(1)] = ordinal
    return named, noname

def objdump(tool, path):
    return subprocess.run([tool, "-p", path], check=True, capture_output=True, text=True).stdout

def dll_exports(text):
    """{exported names}, {all ordinals} and the DLL's own name."""
    own_name = re.search(r"^Name\s+[0-9a-f]+\s+(\S+)", text, re.M).group(1)
    table = text.split("Export Address Table", 1)[1].split("[Ordinal/Name Pointer] Table", 1)
    ordinals = {int(m) for m in re.findall(r"\+base\[\s*(\d+)\]", table[0])}
    names = set()
    for line in table[1].splitlines()[1:]:
        m = re.match(r"^\s+\[\s*\d+\]\s+(\S+)$", line)
        if not m: break
        names.add(m.group(1))
    return names, ordinals, own_name

def imports(text, dll):
    block = re.search(r"DLL Name: " + re.escape(dll) + r"\n(.*?)(?:\n\n|\Z)", text, re.S)
    if not block: return None
    return {m for m in re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\S+)$", block.group(1), re.M)}

failures = 0
def fail(msg):
    global failures
    failures += 1
    print("FAIL", msg)

for tree, (tool, bits) in trees.items():
    exported = {}
    for rel, def_rel in dlls:
        rel = rel.format(bits=bits)
        path = f"{broot}/{tree}/{rel}"
        named, noname = def_exports(f"{root}/{def_rel}")
        try:
            names, ordinals, own_name = dll_exports(objdump(tool, path))
        except (OSError, subprocess.CalledProcessError) as e:
            fail(f"{tree}/{rel}: cannot read ({e})"); continue
        if own_name.lower() != rel.rsplit("/", 1)[1].lower():
            fail(f"{tree}/{rel}: calls itself {own_name}")
        if names != set(named):
            fail(f"{tree}/{rel}: exports {sorted(names)}, the .def names {sorted(named)}")
        for ordinal in noname | {o for o in named.values() if o is not None}:
            if ordinal not in ordinals:
                fail(f"{tree}/{rel}: no export at ordinal {ordinal}")
        if noname and len(ordinals) != len(noname) + len(named):
            fail(f"{tree}/{rel}: exports ordinals {sorted(ordinals)}, the .def {sorted(noname)} and {sorted(named)}")
        exported[rel.rsplit("/", 1)[1]] = names
        print(f"ok    {tree}/{rel}: {len(ordinals)} exports as the .def says")
    try:
        text = objdump(tool, f"{broot}/{tree}/{program}")
    except (OSError, subprocess.CalledProcessError) as e:
        fail(f"{tree}/{program}: cannot read ({e})"); continue
    for dll in own:
        wanted = imports(text, dll)
        if wanted is None:
            fail(f"{tree}/{program}: imports nothing from {dll}"); continue
        missing = wanted - exported.get(dll, set())
        if missing: fail(f"{tree}/{program}: imports {sorted(missing)} that {dll} does not export")
        else: print(f"ok    {tree}/{program}: its {len(wanted)} imports from {dll} are exported")
    with open(f"{broot}/{tree}/{program}", "rb") as f:
        looked_up = {m.decode() for m in re.findall(rb"(?<![A-Za-z])([A-Z][A-Za-z]*SAPI)\0", f.read())}
    declared = set(re.findall(r"^using (\w+SAPI)Fn\b", open(f"{root}/HFSpeech/hfspeech.h", encoding="utf-8").read(), re.M))
    undeclared = declared - exported.get("HFSpeech.dll", set())
    if not declared: fail("HFSpeech/hfspeech.h: declares no export's pointer type")
    elif undeclared: fail(f"{tree}/HFSpeech.dll: does not export {sorted(undeclared)}, which hfspeech.h declares")
    else: print(f"ok    {tree}/HFSpeech.dll: exports the {len(declared)} functions hfspeech.h declares")
    missing = looked_up - exported.get("HFSpeech.dll", set())
    if not looked_up: fail(f"{tree}/{program}: names no speech export")
    elif missing: fail(f"{tree}/{program}: looks up {sorted(missing)} that HFSpeech.dll does not export")
    else: print(f"ok    {tree}/{program}: the {len(looked_up)} speech exports it looks up are exported")
sys.exit(1 if failures else 0)
PY
