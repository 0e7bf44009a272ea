#!/usr/bin/env python3
"""Fitness of the firmware for the board, from its board build (cmake/arm-none-eabi.cmake).

Links the firmware objects into one relocatable object (the platform stays undefined) and
reports: memory use per folder against the part's memories, the largest objects, the undefined
symbols by what provides them on the board, references to heap or exception machinery, and the
worst-case stack of each thread over the call graph. With --check it exits with status 1 when
firmware code references heap or exception machinery, leaves a symbol undefined that no platform
layer provides, a thread's worst case exceeds its stack, a memory is over-full or the objects do
not link.
"""
import argparse
import json
import os
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tlqtarget import allowances as allowances_mod  # noqa: E402
from tlqtarget import callgraph, elf, forbidden, headers, libstack, names, sizes, stack, threads  # noqa: E402
from tlqtarget import unresolved  # noqa: E402
from tlqtarget.report import Report  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# The part's memories. The code flash and on-chip RAM are the microcontroller's; the SDRAM's part
# number is not given, so its size is the smallest part that holds the frame buffers and the
# named buffers.
MEMORIES = {
    "code flash": 4 * 1024 * 1024,
    "on-chip RAM": 640 * 1024,
    "SDRAM": 32 * 1024 * 1024,
}


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--source-dir", required=True)
    p.add_argument("--build-dir", required=True)
    p.add_argument("--objects", required=True, help="file listing the firmware object files, one a line")
    p.add_argument("--platform-objects", help="file listing the objects of the platform's board code")
    p.add_argument("--platform-code", action="append", default=[],
                   help="platform interface whose board code joins the check (its objects from "
                        "--platform-objects), e.g. gui; repeatable")
    p.add_argument("--compile-commands", required=True)
    p.add_argument("--tool-prefix", default="arm-none-eabi-")
    p.add_argument("--cpu-flags", default="-mcpu=cortex-m4 -mthumb -mfpu=fpv4-sp-d16 -mfloat-abi=hard")
    p.add_argument("--libc", default="nano", choices=("nano", "full"),
                   help="C library the image links: newlib-nano (default) or newlib")
    p.add_argument("--allowances", default=os.path.join(HERE, "platform_stack.txt"))
    p.add_argument("--call-targets", default=os.path.join(HERE, "call_targets.txt"))
    p.add_argument("--thread-only", default=os.path.join(HERE, "thread_only.txt"))
    p.add_argument("--expected-threads", default=os.path.join(HERE, "threads_expected.txt"))
    p.add_argument("--check", action="store_true", help="exit with status 1 when the firmware does not fit")
    p.add_argument("--name", default="target-report",
                   help="base name of the report files (NAME.txt, NAME.json) in the build folder")
    p.add_argument("--release", default="",
                   help="the release the report is of, for its heading and the vendor names only its "
                        "image takes (platform/<interface>/board-provides-RELEASE.txt)")
    return p.parse_args(argv)


def load_compile_commands(path):
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    by_output = {}
    for e in entries:
        out = e.get("output")
        if out is None:
            args = e.get("arguments") or shlex.split(e["command"])
            if "-o" in args:
                out = args[args.index("-o") + 1]
        if out:
            by_output[os.path.realpath(os.path.join(e.get("directory", "."), out))] = e
    return by_output


def library_archives(prefix, cpu_flags, libc):
    gcc = prefix + "gcc"
    flags = shlex.split(cpu_flags)
    found = []
    for name in ("libc_nano.a" if libc == "nano" else "libc.a", "libm.a"):
        run = subprocess.run([gcc, *flags, f"-print-file-name={name}"], capture_output=True, text=True)
        path = run.stdout.strip()
        if run.returncode == 0 and os.path.isabs(path) and os.path.exists(path):
            found.append(path)
    run = subprocess.run([gcc, *flags, "-print-libgcc-file-name"], capture_output=True, text=True)
    if run.returncode == 0 and os.path.exists(run.stdout.strip()):
        found.append(run.stdout.strip())
    return found


def listed_platform_objects(args, build_dir):
    """Every object of --platform-objects: the platform's board code in this build."""
    if not args.platform_objects:
        return []
    with open(args.platform_objects, encoding="utf-8") as f:
        return [os.path.realpath(os.path.join(build_dir, line.strip())) for line in f if line.strip()]


def platform_objects(args, build_dir, source_dir, commands):
    """The objects of --platform-objects compiled from a source of a --platform-code interface."""
    if not args.platform_objects or not args.platform_code:
        return []
    folders = [os.path.join(source_dir, "platform", iface) + os.sep for iface in args.platform_code]
    listed = listed_platform_objects(args, build_dir)
    chosen = []
    for obj in listed:
        entry = commands.get(obj)
        source = entry["file"] if entry else ""
        if entry and not os.path.isabs(source):
            source = os.path.join(entry.get("directory", "."), source)
        if any(os.path.realpath(source).startswith(folder) for folder in folders):
            chosen.append(obj)
    return chosen


def compiler_version(prefix):
    run = subprocess.run([prefix + "g++", "-dumpfullversion"], capture_output=True, text=True)
    return run.stdout.strip() if run.returncode == 0 else "?"


def read_expected(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def main(argv):
    args = parse_args(argv)
    source_dir = os.path.realpath(args.source_dir)
    build_dir = os.path.realpath(args.build_dir)
    report = Report(source_dir)
    demangle = names.Demangler(args.tool_prefix)

    with open(args.objects, encoding="utf-8") as f:
        objects = [os.path.realpath(os.path.join(build_dir, line.strip())) for line in f if line.strip()]
    commands = load_compile_commands(args.compile_commands)
    firmware_count = len(objects)
    objects += platform_objects(args, build_dir, source_dir, commands)

    # One relocatable object: proves the objects link together, and its undefined symbols are
    # what the platform and the C library must provide.
    combined = os.path.join(build_dir, args.name.replace("target-report", "tlq_firmware") + ".o")
    linked = False
    if objects:
        run = subprocess.run([args.tool_prefix + "ld", "-r", "-o", combined, *objects],
                             capture_output=True, text=True)
        linked = run.returncode == 0
        if not linked:
            report.fail("link", "the firmware objects do not link into one object:\n" + run.stderr.strip())
    else:
        report.warn("no firmware objects")

    parsed = []
    for obj in objects:
        entry = commands.get(obj)
        source = entry["file"] if entry else obj
        if entry and not os.path.isabs(source):
            source = os.path.join(entry.get("directory", "."), source)
        parsed.append((elf.read_elf(obj), os.path.realpath(source), entry))

    usage = sizes.measure([(o, s) for o, s, _ in parsed], source_dir)
    report.memory(usage, MEMORIES)
    report.largest(usage, demangle, count=20)
    for label, used, limit in (("code flash", usage.total.flash, MEMORIES["code flash"]),
                               ("on-chip RAM", usage.total.ram, MEMORIES["on-chip RAM"]),
                               ("SDRAM", usage.total.sdram, MEMORIES["SDRAM"])):
        if used > limit:
            report.fail("memory", f"{label}: {used} bytes used of {limit}")
    for source, function in usage.constructors:
        report.warn(f"start-up work before main: {demangle(function)} ({source})")

    # The C library and compiler helpers, measured from their machine code (stack check) and read
    # for the symbols they define.
    allowances = allowances_mod.read(args.allowances)
    archives = library_archives(args.tool_prefix, args.cpu_flags, args.libc)
    lib = libstack.LibraryStack.from_archives(args.tool_prefix + "objdump", archives, allowances.library_pointer)

    # What the firmware leaves undefined and what provides it on the board.
    if linked:
        board_code = [elf.read_elf(o) for o in listed_platform_objects(args, build_dir)]
        provided = unresolved.provided(source_dir, board_code, lib.defined, args.release)
        for problem in provided.problems:
            report.fail("unresolved", problem)
        if not archives:
            report.fail("unresolved", "C library archives not found: the library's symbols cannot be told apart")
        outcome = unresolved.check(elf.read_elf(combined), [(o, s) for o, s, _ in parsed[:firmware_count]],
                                   provided, demangle, source_dir)
        report.undefined(outcome, f"board-provides[-{args.release}].txt" if args.release else unresolved.LIST_NAME)
        if outcome.unresolved:
            report.fail("unresolved", f"{len(outcome.unresolved)} firmware symbols are left undefined that no "
                                      "platform layer provides (declared but not in this build): "
                        + "; ".join(f"{u.display} ({', '.join(u.sources) or '?'})" for u in outcome.unresolved))

    # Headers on their own, with the flags and include folders of a firmware source.
    entries = [e for _, _, e in parsed if e]
    if entries:
        found = headers.headers_under(source_dir, ("platform", "src", "synergy"))
        for header, error in sorted(headers.check(found, headers.compile_flags(entries[0]),
                                                  entries[0].get("directory", build_dir)).items()):
            report.warn(f"{os.path.relpath(header, source_dir)} does not compile for the board on its own: "
                        f"{report.rel(error) if isinstance(error, str) else error}")

    # Call graph.
    ci_files = []
    for obj, source, _ in parsed:
        ci = os.path.splitext(obj.path)[0] + ".ci"
        if os.path.exists(ci):
            ci_files.append(ci)
        else:
            # Without it the functions of that source drop out of the stack check unseen.
            report.fail("stack", f"no call graph file for {os.path.relpath(source, source_dir)} ({ci}): "
                                 "its functions would not be in the stack check")
    graph = callgraph.read_ci_files(ci_files)

    # Heap and exception machinery: every reference from firmware objects, with the calling
    # functions where the call graph knows them.
    callers = {}
    for caller, edges in graph.edges.items():
        for e in edges:
            callers.setdefault(e.target, []).append((caller, e.site))
    hits = {}
    for obj, source, _ in parsed:
        for sym in obj.symbols:
            k = forbidden.kind(sym.name)
            if k and sym.type != elf.STT_SECTION:
                hits.setdefault((k, sym.name), set()).add(os.path.relpath(source, source_dir))
    for (k, sym), sources in sorted(hits.items()):
        demangle.prime(names.symbol_of_title(c) for c, _ in callers.get(sym, []))
        sites = [f"{names.strip_params(demangle(names.symbol_of_title(c)))} at {report.rel(site)}"
                 for c, site in callers.get(sym, [])]
        report.fail("heap" if k == "heap" else "exceptions",
                    f"{demangle(sym)} ({k}) referenced by {', '.join(sorted(sources))}"
                    + (": " + "; ".join(sorted(set(sites))) if sites else ""))

    # Stack depth.
    hints = allowances_mod.read_hints(args.call_targets) if os.path.exists(args.call_targets) else {}
    if not archives:
        report.warn("C library archives not found: library calls count the stated library allowance")
    thread_only = allowances_mod.read_thread_only(args.thread_only) if os.path.exists(args.thread_only) else {}
    classifier, sources = stack.Classifier(source_dir), stack.SourceLines()
    taken = set()
    for obj, _, _ in parsed:
        taken |= elf.address_taken(obj)
    analysis = stack.StackAnalysis(graph, classifier, allowances, demangle, lib, hints, sources=sources,
                                   address_taken=taken)

    # Thread table.
    symbol_sizes = {}
    for obj, source, _ in parsed:
        per = symbol_sizes.setdefault(source, {})
        demangle.prime(s.name for s in obj.symbols if s.defined and s.size)
        for s in obj.symbols:
            if s.defined and s.size and s.type == elf.STT_OBJECT:
                per.setdefault(names.base_name(names.strip_params(demangle(s.name))), set()).add(s.size)
    creations = []
    for obj, source, entry in parsed:
        try:
            with open(source, encoding="utf-8", errors="replace") as f:
                if threads.CALL not in f.read():
                    continue
        except OSError:
            continue
        if entry is None:
            report.warn(f"no compile command for {source}: its thread creations are not read")
            continue

        def sizeof(name, per=symbol_sizes.get(source, {})):
            found = per.get(name)
            return next(iter(found)) if found and len(found) == 1 else None

        try:
            text = threads.preprocess(entry)
        except RuntimeError as e:
            report.warn(f"cannot preprocess {os.path.relpath(source, source_dir)}: {e}")
            continue
        creations.extend(threads.find_creations(text, source, sizeof, source_dir))

    rows, entry_titles = [], set()
    for c in creations:
        if not c.understood:
            report.warn(f"thread creation at {c.site} not understood: {'; '.join(c.problems)}")
            continue
        for problem in c.problems:
            report.fail("stack", f"thread \"{c.name}\" ({c.site}): {problem}")
        src_file = c.site.rsplit(":", 1)[0]
        titles = analysis.defined_by_base(c.entry)
        local = [t for t in titles
                 if callgraph.location_path(graph.nodes[t].location)
                 and os.path.relpath(os.path.realpath(callgraph.location_path(graph.nodes[t].location)),
                                     source_dir) == src_file]
        titles = local or titles
        entry_titles.update(titles)
        if not titles:
            rows.append((c, None))
            report.warn(f"thread \"{c.name}\": entry {c.entry} is not in the firmware yet")
            continue
        cut = {f: f"runs on the {t} only" for f, t in thread_only.items() if t != c.name}
        # A thread of the platform's own code (the GUI system thread) is measured through it; an
        # application thread counts the interface's allowance for its calls into the library.
        own = any(classifier.platform_interface(graph.nodes[t]) for t in titles)
        per_thread = stack.StackAnalysis(graph, classifier, allowances, demangle, lib, hints, cut, sources,
                                         address_taken=taken, into_platform_code=own)
        worst = max((per_thread.worst(t) for t in titles), key=lambda w: w.bytes)
        rows.append((c, worst))
        total = worst.bytes + allowances.context
        if total > c.stack_size:
            report.fail("stack", f"thread \"{c.name}\": worst case {total} bytes exceeds its stack of "
                                 f"{c.stack_size} bytes")
    created = {c.name for c in creations if c.name}
    for name in read_expected(args.expected_threads):
        if name not in created:
            report.warn(f"thread \"{name}\" is not created by the firmware yet")
    report.threads(rows, allowances, read_expected(args.expected_threads))
    report.deepest(analysis, count=15, entries=entry_titles)
    report.allowance_notes(allowances, args.libc, archives)

    release = f" {args.release}" if args.release else ""
    header = (f"Board build of the firmware{release}: Cortex-M4F, arm-none-eabi-g++ "
              f"{compiler_version(args.tool_prefix)} -Os, {len(objects)} objects")
    text = report.render(header)
    with open(os.path.join(build_dir, args.name + ".txt"), "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(build_dir, args.name + ".json"), "w", encoding="utf-8") as f:
        json.dump(report.as_json(), f, indent=1)
    print(report.summary(os.path.join(build_dir, args.name + ".txt")))
    return 1 if args.check and report.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
