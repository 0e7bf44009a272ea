#!/usr/bin/env python3
"""Prints the test programs of a configured build folder that hold a test suite whose tests a ctest
regular expression selects (scripts/explore.sh --ci builds only those).

Usage: scripts/test-programs.py BUILD_DIR REGEX

The programs and their sources come from BUILD_DIR/compile_commands.json (an object file
.../CMakeFiles/<program>.dir/... belongs to <program>); the suites from the sources: the first
argument of every TEST-like macro and the prefix of every INSTANTIATE_TEST_SUITE_P. A suite is
selected when "<suite>." or "00.04.11:<suite>." (the earlier release's prefix) matches REGEX.
"""
import json
import re
import sys

build_dir, regex = sys.argv[1], sys.argv[2]
selected = re.compile(regex)
suite_pattern = re.compile(r"\b[A-Z_]*TEST[A-Z_]*\s*\(\s*([A-Za-z_][A-Za-z_0-9]*)")
object_pattern = re.compile(r"\s-o\s+(\S*/)?CMakeFiles/([^/\s]+)\.dir/")

programs = set()
suites_of_file = {}
with open(f"{build_dir}/compile_commands.json", encoding="utf-8") as f:
    entries = json.load(f)
for entry in entries:
    match = object_pattern.search(entry["command"])
    if not match:
        continue
    program = match.group(2)
    source = entry["file"]
    if source not in suites_of_file:
        with open(source, encoding="utf-8", errors="replace") as text:
            suites_of_file[source] = set(suite_pattern.findall(text.read()))
    if any(selected.search(f"{prefix}{suite}.") for suite in suites_of_file[source]
           for prefix in ("", "00.04.11:")):
        programs.add(program)
for program in sorted(programs):
    print(program)
