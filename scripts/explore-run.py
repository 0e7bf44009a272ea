#!/usr/bin/env python3
"""Runs the tests a ctest selection names under several exploration seeds, each test program once
per seed with all its selected tests (scripts/explore.sh --ci).

Usage: scripts/explore-run.py BUILD_DIR INCLUDE_REGEX EXCLUDE_REGEX SEEDS FIRST_SEED JOBS

A test program starts every test from a fresh firmware, kernel and board, and the exploration
takes its seed again at every kernel start, so a program run whole under a seed explores each test
as the test's own process would; it saves a process start per test and seed. The runs of all seeds
share JOBS workers, so no seed's slowest program leaves a core idle. Tests that are not GoogleTest
cases run alone, as ctest would run them. Each run's output is in BUILD_DIR/seed-<seed>/; a failure
names its seed and tests, and the command that runs one test alone under that seed.
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys

build_dir, include, exclude, seeds, first, jobs = sys.argv[1:7]
seeds, first, jobs = int(seeds), int(first), int(jobs)
kTimeoutSeconds = 1800  # a program with all its selected tests; ctest gives one test 900 s

listing = subprocess.run(
    ["ctest", "--test-dir", build_dir, "--show-only=json-v1", "-R", include, "-E", exclude],
    check=True, capture_output=True, text=True).stdout
groups = {}  # (program, extra arguments, working folder, environment) -> test names
for test in json.loads(listing)["tests"]:
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    command = test["command"]
    workdir = properties.get("WORKING_DIRECTORY", build_dir)
    env = tuple(properties.get("ENVIRONMENT", []))
    filters = [a for a in command[1:] if a.startswith("--gtest_filter=")]
    if len(filters) == 1:
        rest = tuple(a for a in command[1:] if not a.startswith("--gtest_filter="))
        key = (command[0], rest, workdir, env)
        groups.setdefault(key, []).append(filters[0][len("--gtest_filter="):])
    else:
        groups[(command[0], tuple(command[1:]), workdir, env)] = None  # runs as it stands
if not groups:
    sys.exit("exploration: the selection names no test")
count = sum(len(names) if names else 1 for names in groups.values())
print(f"exploration: {count} tests in {len(groups)} runs per seed, {seeds} seeds from {first}", flush=True)


def run(seed, key):
    program, rest, workdir, env = key
    names = groups[key]
    argv = [program, *rest] + ([f"--gtest_filter={':'.join(names)}"] if names else [])
    environment = dict(os.environ)
    environment.update(item.split("=", 1) for item in env)
    environment["TLQ_EXPLORE_SEED"] = str(seed)
    log_dir = os.path.join(build_dir, f"seed-{seed}")
    os.makedirs(log_dir, exist_ok=True)
    log_path = os.path.join(log_dir, os.path.basename(program) + ".log")
    with open(log_path, "w", encoding="utf-8") as log:
        try:
            status = subprocess.run(argv, cwd=workdir, env=environment, stdout=log,
                                    stderr=subprocess.STDOUT, timeout=kTimeoutSeconds).returncode
        except subprocess.TimeoutExpired:
            status = "timeout"
    if status == 0:
        return None
    with open(log_path, encoding="utf-8", errors="replace") as log:
        failed = sorted(set(re.findall(r"^\[  FAILED  \] ([^\s,]+)", log.read(), re.M)))
    what = ", ".join(failed) if failed else f"{os.path.basename(program)} ended with {status}"
    first_name = failed[0] if failed else (names[0] if names else "")
    again = f"TLQ_EXPLORE_SEED={seed} {program}" + (f" --gtest_filter={first_name}" if names else "")
    return f"seed {seed}: {what} (log: {log_path}; again: {again})"


# The runs with the most tests first, so that the longest ones do not end last.
order = sorted(groups, key=lambda k: -(len(groups[k]) if groups[k] else 1))
failures = []
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    futures = [pool.submit(run, seed, key) for seed in range(first, first + seeds) for key in order]
    for future in futures:
        result = future.result()
        if result:
            print(result, flush=True)
            failures.append(result)
if failures:
    sys.exit(f"exploration failed: {len(failures)} runs")
print(f"exploration: {seeds} seeds from {first} passed ({count} tests each)")
