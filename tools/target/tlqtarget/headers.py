"""Every header the firmware may include must compile for the board on its own: the platform
headers (not their host implementations) and the firmware's headers."""
import concurrent.futures
import os
import shlex
import subprocess

HEADER_SUFFIXES = (".h", ".hpp")


def headers_under(source_dir, roots):
    found = []
    for root in roots:
        top = os.path.join(source_dir, root)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames[:] = sorted(d for d in dirnames if d != "host")
            found += [os.path.join(dirpath, f) for f in sorted(filenames) if f.endswith(HEADER_SUFFIXES)]
    return found


def compile_flags(entry):
    """The flags of a firmware compile command that matter to a syntax check of a header."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    keep, skip = [args[0]], False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = a != "-c"
            continue
        if a.startswith(("-fstack-usage", "-fcallgraph-info", "-MD", "-MMD")) or not a.startswith("-"):
            continue
        keep.append(a)
    return keep


def check(headers, flags, cwd, jobs=None):
    """Returns {header: first error line} for the headers that do not compile alone."""

    def one(header):
        run = subprocess.run([*flags, "-fsyntax-only", "-x", "c++", "-include", header, os.devnull],
                             cwd=cwd, capture_output=True, text=True)
        if run.returncode == 0:
            return header, None
        errors = [line for line in run.stderr.splitlines() if "error" in line]
        return header, (errors[0] if errors else run.stderr.strip().splitlines()[-1:] or ["failed"])

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 2) as pool:
        return {h: e for h, e in pool.map(one, headers) if e is not None}
