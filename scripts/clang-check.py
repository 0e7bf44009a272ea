#!/usr/bin/env python3
"""Compiles every translation unit of a configured clang build folder for clang's diagnostics only
(-fsyntax-only: the front end's warnings, as errors, without code generation), JOBS at once
(scripts/fuzz.sh --ci). The units of the targets named after JOBS are left out: the build compiled
them whole. The units CMake writes in the build folder to compile a test program's sources together
(CMakeFiles/<target>.dir/Unity/unity_<n>_<lang>.<ext>) are checked like the rest: they hold the
sources of the tree. The sources generated in the build folder (the symbol tables, the precompiled
header's unit) are left out.

Usage: scripts/clang-check.py BUILD_DIR JOBS [BUILT_TARGET...]

Test programs read their precompiled header: build the target tlq_test_pch first.
"""
import concurrent.futures
import json
import re
import os
import shlex
import subprocess
import sys

build_dir, jobs, built = os.path.abspath(sys.argv[1]), int(sys.argv[2]), set(sys.argv[3:])
with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
    entries = json.load(f)


def syntax_only(entry):
    """The entry's command without its outputs, with -fsyntax-only; None when the unit was built."""
    args = shlex.split(entry["command"])
    out, kept, skip = None, [], False
    for i, arg in enumerate(args):
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            if arg == "-o":
                out = args[i + 1]
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD"):
            continue
        kept.append(arg)
    object_target = re.search(r"CMakeFiles/([^/]+)\.dir/", out or "")
    if object_target and object_target.group(1) in built:
        return None
    return kept + ["-fsyntax-only"]


unity_unit = re.compile(r"/CMakeFiles/[^/]+\.dir/Unity/unity_[0-9]+_[a-z]+\.[a-z]+$")


def generated(path):
    """True for a source generated in the build folder; false for the tree's and for unity units."""
    path = os.path.abspath(path)
    return path.startswith(build_dir + os.sep) and not unity_unit.search(path)


units, seen = [], set()
for entry in entries:
    if generated(entry["file"]):
        continue
    command = syntax_only(entry)
    if command is not None and (entry["directory"], tuple(command)) not in seen:
        seen.add((entry["directory"], tuple(command)))  # one source in two targets with one set of flags
        units.append((entry, command))


def check(unit):
    entry, command = unit
    result = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], result.returncode, result.stdout + result.stderr


failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for name, status, output in pool.map(check, units):
        if output:
            sys.stdout.write(output)
        if status != 0:
            failed += 1
            print(f"clang check: {name} failed", flush=True)
if failed:
    sys.exit(f"clang check: {failed} of {len(units)} units failed")
unity = sum(1 for entry, _ in units if unity_unit.search(entry["file"]))
print(f"clang check: {len(units)} units without a diagnostic ({unity} of them unity units)")
