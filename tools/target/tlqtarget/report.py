"""The fitness report: text for people (Markdown tables), JSON for tools, a short summary for CI."""
import os

from . import names, sizes


def kib(n):
    return f"{n / 1024:.1f} KiB" if n < 1024 * 1024 else f"{n / (1024 * 1024):.2f} MiB"


def table(headers, rows, align=None):
    align = align or ["l"] + ["r"] * (len(headers) - 1)
    out = ["| " + " | ".join(headers) + " |",
           "|" + "|".join("---:" if a == "r" else "---" for a in align) + "|"]
    out += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return out


class Report:
    def __init__(self, source_dir):
        self.source_dir = source_dir
        self.failures = []  # (category, message)
        self.warnings = []
        self.sections = []  # (title, lines)
        self.data = {}

    def rel(self, location):
        """A 'path:line:col' location with the path relative to the source folder."""
        if not location or location.startswith("<"):
            return location
        path, _, rest = location.partition(":")
        if os.path.isabs(path):
            path = os.path.relpath(path, self.source_dir)
        return f"{path}:{rest}" if rest else path

    def fail(self, category, message):
        self.failures.append((category, message))

    def warn(self, message):
        self.warnings.append(message)

    def memory(self, usage, memories):
        rows = []
        for folder in sorted(usage.folders):
            u = usage.folders[folder]
            rows.append([folder] + [getattr(u, c) for c in sizes.CLASSES])
        t = usage.total
        rows.append(["**total**"] + [f"**{getattr(t, c)}**" for c in sizes.CLASSES])
        lines = table(["folder", "code", "rodata", "data", "bss", "noinit", "SDRAM"], rows)
        lines.append("")
        used = {"code flash": t.flash, "on-chip RAM": t.ram, "SDRAM": t.sdram}
        what = {"code flash": "code + rodata + data initial values",
                "on-chip RAM": "data + bss + noinit",
                "SDRAM": "named SDRAM sections"}
        lines += table(["memory", "used", "size", "share", "holds"],
                       [[m, used[m], memories[m], f"{100.0 * used[m] / memories[m]:.2f} %", what[m]]
                        for m in memories], ["l", "r", "r", "r", "l"])
        if usage.sdram_sections:
            lines.append("")
            lines += table(["SDRAM section", "bytes"], sorted(usage.sdram_sections.items()))
        lines.append("")
        lines.append("Firmware only: the platform (kernel, drivers, file system, USB host, GUI) adds its own.")
        self.sections.append(("Memory (bytes)", lines))
        self.data["memory"] = {
            "folders": {f: vars(u) for f, u in usage.folders.items()},
            "total": vars(usage.total),
            "used": used,
            "sizes": memories,
            "sdram_sections": usage.sdram_sections,
        }

    def largest(self, usage, demangle, count):
        top = sorted(usage.symbols, key=lambda s: -s.size)[:count]
        demangle.prime(s.name for s in top)
        rows = [[s.size, s.cls, f"`{names.strip_params(demangle(s.name))}`", s.source] for s in top]
        self.sections.append(("Largest objects", table(["bytes", "kind", "symbol", "source"], rows,
                                                       ["r", "l", "l", "l"])))
        self.data["largest"] = [{"bytes": s.size, "kind": s.cls, "symbol": demangle(s.name), "source": s.source}
                                for s in top]

    def threads(self, rows, allowances, expected):
        order = {n: i for i, n in enumerate(expected)}
        rows = sorted(rows, key=lambda r: (order.get(r[0].name, len(order)), r[0].name))
        table_rows, details, data = [], [], []
        for c, worst in rows:
            if worst is None:
                table_rows.append([f'"{c.name}"', f"`{c.entry}`", c.priority, c.stack_size, "-", "-",
                                   "entry not in the firmware yet"])
                data.append({"thread": c.name, "entry": c.entry, "stack": c.stack_size, "worst": None})
                continue
            total = worst.bytes + allowances.context
            f = worst.findings
            status = "fits" if total <= c.stack_size else "**exceeds**"
            notes = []
            if f.missing:
                n = len(f.missing)
                notes.append(f"{n} called function{'s' if n > 1 else ''} not written yet")
            if f.recursion:
                notes.append("recursion")
            if f.pointer_calls:
                n = len(f.pointer_calls)
                notes.append(f"{n} pointer call{'s' if n > 1 else ''}")
            if f.dynamic:
                notes.append("run-time sized frames")
            if notes:
                status += " (" + ", ".join(notes) + ")"
            table_rows.append([f'"{c.name}"', f"`{c.entry}`", c.priority, c.stack_size, total,
                               c.stack_size - total, status])
            data.append({"thread": c.name, "entry": c.entry, "site": c.site, "priority": c.priority,
                         "stack": c.stack_size, "worst": total, "chain_bytes": worst.bytes,
                         "context": allowances.context,
                         "chain": [{"function": s.name, "bytes": s.bytes, "note": s.note} for s in worst.chain],
                         "missing": sorted(f.missing), "recursion": sorted(f.recursion),
                         "bounded": sorted(f"{n} {b}" for n, b in f.bounded),
                         "pointer_calls": sorted(f"{a} at {self.rel(b)}" for a, b in f.pointer_calls),
                         "platform": {k: sorted(v) for k, v in f.platform.items()},
                         "library": sorted(f.library), "library_heap": f.library_heap,
                         "elsewhere": sorted(f.elsewhere)})
            details.append(f'"{c.name}" (created at {c.site}):')
            chain = " > ".join(f"{s.name} {s.bytes}" + (f" [{s.note}]" if s.note else "") for s in worst.chain)
            details.append(f"- deepest path: {chain}; + {allowances.context} context = {total}")
            for iface in sorted(f.platform):
                details.append(f"- platform ({iface}): {', '.join(sorted(f.platform[iface]))}")
            if f.library:
                details.append(f"- C library: {', '.join(sorted(f.library))}")
            for name, chain in sorted(f.library_heap.items()):
                details.append(f"- C library code reached from here uses the heap: {' > '.join(chain)}")
            for caller, site in sorted(f.pointer_calls):
                details.append(f"- call through pointer in {caller} at {self.rel(site)}: "
                               f"{allowances.pointer} bytes counted")
            if f.recursion:
                details.append(f"- recursion (one pass counted, depth unbounded): {', '.join(sorted(f.recursion))}")
            if f.bounded:
                details.append("- recursion counted to its stated bound: "
                               + ", ".join(f"{n} nested {b} times" for n, b in sorted(f.bounded)))
            if f.dynamic:
                details.append("- frames sized at run time: " + ", ".join(f"{n} ({q})" for n, q in sorted(f.dynamic)))
            if f.missing:
                details.append(f"- not in the firmware yet: {', '.join(sorted(f.missing))}")
            if f.elsewhere:
                details.append(f"- not counted here: {', '.join(sorted(f.elsewhere))}")
        created = {c.name for c, _ in rows}
        for name in expected:
            if name not in created:
                table_rows.append([f'"{name}"', "-", "-", "-", "-", "-", "not created yet"])
                data.append({"thread": name, "worst": None, "created": False})
        lines = table(["thread", "entry", "priority", "stack", "worst case", "margin", "status"], table_rows,
                      ["l", "l", "r", "r", "r", "r", "l"])
        lines.append("")
        lines.append(f"Worst case = deepest call path from the entry + {allowances.context} bytes of "
                     "interrupt and switch context.")
        lines.append("")
        lines += details
        self.sections.append(("Thread stacks (bytes)", lines))
        self.data["threads"] = data

    def deepest(self, analysis, count, entries=()):
        """The deepest call paths from functions no firmware function calls other than the thread
        entries (callbacks, interface functions not used yet): what a thread calling them needs."""
        graph = analysis.graph
        called = {e.target for edges in graph.edges.values() for e in edges} | set(entries)
        roots = [t for t, n in graph.nodes.items() if n.defined and t not in called]
        worst = sorted(((analysis.worst(t), t) for t in roots), key=lambda w: (-w[0].bytes, w[1]))[:count]
        rows, data = [], []
        for w, t in worst:
            f = w.findings
            notes = []
            if f.pointer_calls:
                notes.append(f"{len(f.pointer_calls)} pointer call{'s' if len(f.pointer_calls) > 1 else ''}")
            if f.recursion:
                notes.append("recursion")
            if f.missing:
                notes.append(f"{len(f.missing)} unwritten")
            chain = " > ".join(f"{s.name} {s.bytes}" for s in w.chain)
            rows.append([f"`{analysis.display(t)}`", w.bytes, chain, ", ".join(notes)])
            data.append({"function": analysis.display(t), "bytes": w.bytes, "chain": chain, "notes": notes})
        lines = table(["function", "bytes", "deepest path", "notes"], rows, ["l", "r", "l", "l"])
        lines.append("")
        lines.append("Functions that neither a firmware function nor a thread calls, by the depth of their "
                     "deepest path (without the thread context).")
        self.sections.append(("Deepest call paths", lines))
        self.data["deepest"] = data

    def undefined(self, outcome, list_name):
        """The firmware object's undefined symbols by what provides them on the board, and those
        nothing provides."""
        lines = [f"{outcome.undefined} symbols are left undefined by the firmware object; on the board:", ""]
        kinds = sorted(outcome.by_source.items(), key=lambda kv: (not kv[0].startswith("board"), kv[0]))
        lines += table(["provided by", "symbols"],
                       [[{"board code": "the platform's board code in this build",
                          "library": "the C library and the compiler's helpers"}.get(k, k.replace(
                           "vendor ", "the vendor package: ") + f" ({list_name})"), n] for k, n in kinds]
                       + [["**nothing (unresolved)**", f"**{len(outcome.unresolved)}**"]])
        if outcome.unresolved:
            lines += ["", "Unresolved: firmware functions or objects declared but not in this build.", ""]
            lines += table(["symbol", "referenced by"],
                           [[f"`{u.display}`", ", ".join(u.sources) or "-"] for u in outcome.unresolved],
                           ["l", "l"])
        self.sections.append(("Undefined symbols", lines))
        self.data["undefined"] = {"count": outcome.undefined, "by_source": outcome.by_source}
        self.data["unresolved"] = [{"symbol": u.symbol, "name": u.display, "sources": u.sources}
                                   for u in outcome.unresolved]

    def allowance_notes(self, a, libc, archives):
        lines = [f"- interrupt and switch context on each thread's stack: {a.context}",
                 "- platform calls: " + ", ".join(f"{k} {v}" for k, v in sorted(a.interfaces.items()))
                 + ("; by name: " + ", ".join(f"{p}* {v}" for p, v in a.prefixes) if a.prefixes else ""),
                 f"- calls through pointers not named in call_targets.txt: {a.pointer}",
                 f"- C library ({'newlib-nano' if libc == 'nano' else 'newlib'}): measured from "
                 + (", ".join(os.path.basename(x) for x in archives) if archives else "nothing")
                 + f"; pointer calls inside it {a.library_pointer}; functions not found {a.library}",
                 f"- stated in {os.path.relpath(a.source, self.source_dir)}"]
        self.sections.append(("Stack allowances (bytes)", lines))

    def render(self, header):
        out = [f"# {header}", ""]
        if self.failures:
            out.append("## Failures")
            out += [f"- [{c}] {m}" for c, m in self.failures]
            out.append("")
        for title, lines in self.sections:
            out += [f"## {title}", ""] + lines + [""]
        if self.warnings:
            out.append("## Notes")
            out += [f"- {w}" for w in self.warnings]
            out.append("")
        if not any(c in ("heap", "exceptions") for c, _ in self.failures):
            out.append("No heap or exception machinery is referenced by firmware code.")
        return "\n".join(out) + "\n"

    def as_json(self):
        d = dict(self.data)
        d["failures"] = [{"category": c, "message": m} for c, m in self.failures]
        d["warnings"] = self.warnings
        return d

    def summary(self, path):
        out = []
        threads = self.data.get("threads", [])
        for t in threads:
            if t.get("worst") is not None:
                out.append(f"  {t['thread']:<26} stack {t['stack']:>5}  worst case {t['worst']:>5}")
        m = self.data.get("memory", {}).get("used", {})
        if m:
            out.append("  " + ", ".join(f"{k} {v}" for k, v in m.items()))
        out.append(f"  {len(self.warnings)} notes; full report: {path}")
        for c, msg in self.failures:
            out.append(f"FAIL [{c}] {msg}")
        return "target fitness:\n" + "\n".join(out)
