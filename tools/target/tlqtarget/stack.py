"""Worst-case stack depth over the call graph.

The depth of a function is its own frame plus the deepest of its callees. Callees outside the
firmware are counted with a stated allowance (platform calls), their measured depth (C library
and compiler helpers) or nothing (firmware functions not written yet, reported). Calls through
pointers follow the targets named in the hints file, else count the pointer allowance. Recursion
is cut after one pass and reported: its true depth is unbounded by this analysis.
"""
import os
import re
import sys
from dataclasses import dataclass, field

from . import names
from .callgraph import INDIRECT, location_path


# A call through a driver instance's interface table: `g_flash_hp.p_api->write(` or `p_api->open(`.
_DRIVER_CALL = re.compile(r"(?:([A-Za-z_]\w*)\s*(?:\.|->)\s*)?p_api\s*->\s*(\w+)\s*\(?$")


class SourceLines:
    """Reads the text of a call up to its '(' at a 'path:line:col' call site."""

    def __init__(self):
        self.files = {}

    def before(self, site):
        path = location_path(site)
        if path is None:
            return None
        try:
            line, col = (int(x) for x in site[len(path) + 1:].split(":")[:2])
        except ValueError:
            return None
        if path not in self.files:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    self.files[path] = f.read().splitlines()
            except OSError:
                self.files[path] = []
        lines = self.files[path]
        if not 0 < line <= len(lines):
            return None
        return lines[line - 1][:max(0, col)].rstrip()


def driver_call(text):
    """(interface, 'instance.function') for a call through a driver interface table, else None.
    Framework instances are named g_sf_...; every other instance is a HAL driver."""
    m = _DRIVER_CALL.search(text or "")
    if not m:
        return None
    instance = m.group(1) or "p_api"
    iface = "frameworks" if instance.startswith(("g_sf_", "sf_")) else "hal"
    return iface, f"{instance}.{m.group(2)}"


@dataclass
class Step:
    name: str  # display name
    bytes: int  # the step's own contribution
    note: str = ""  # why an external step counts what it counts


@dataclass
class Findings:
    recursion: set = field(default_factory=set)  # display names of functions on a call cycle
    bounded: set = field(default_factory=set)  # (display name, bound) of recursion counted to its bound
    pointer_calls: set = field(default_factory=set)  # (caller display, call site) not resolved by hints
    missing: set = field(default_factory=set)  # firmware functions declared but not in the build
    dynamic: set = field(default_factory=set)  # (function display, qualifier)
    platform: dict = field(default_factory=dict)  # interface -> set of function names
    library: set = field(default_factory=set)  # C library and compiler helper functions
    library_heap: dict = field(default_factory=dict)  # library function -> chain to heap use
    library_unbounded: set = field(default_factory=set)  # library functions with unknown depth parts
    elsewhere: set = field(default_factory=set)  # functions that run on another thread, not counted

    def merge(self, other):
        self.recursion |= other.recursion
        self.bounded |= other.bounded
        self.pointer_calls |= other.pointer_calls
        self.missing |= other.missing
        self.dynamic |= other.dynamic
        for k, v in other.platform.items():
            self.platform.setdefault(k, set()).update(v)
        self.library |= other.library
        self.library_heap.update(other.library_heap)
        self.library_unbounded |= other.library_unbounded
        self.elsewhere |= other.elsewhere


@dataclass
class WorstCase:
    bytes: int
    chain: list  # list of Step, outermost first
    findings: Findings


class Classifier:
    """Tells where a called function lives from where it is declared."""

    def __init__(self, source_dir, firmware_roots=("src", "synergy"), platform_root="platform"):
        self.source_dir = os.path.realpath(source_dir)
        self.firmware_roots = firmware_roots
        self.platform_root = platform_root

    def platform_interface(self, node):
        """The platform interface of a function defined in the platform's board code, else None."""
        path = location_path(node.location) if node.defined else None
        if path is None:
            return None
        parts = os.path.relpath(os.path.realpath(path), self.source_dir).split(os.sep)
        return parts[1] if parts[0] == self.platform_root and len(parts) > 2 else None

    def kind(self, node):
        """('firmware'|'platform'|'library'|'missing'|'pointer', interface or None)."""
        if node.defined:
            return "firmware", None
        if node.title == INDIRECT:
            return "pointer", None
        path = location_path(node.location)
        if path is None:
            return "library", None  # built-ins and compiler helpers
        rel = os.path.relpath(os.path.realpath(path), self.source_dir)
        if rel.startswith(".."):
            return "library", None
        parts = rel.split(os.sep)
        if parts[0] == self.platform_root and len(parts) > 1:
            return "platform", parts[1]
        return "missing", None


class StackAnalysis:
    def __init__(self, graph, classifier, allowances, demangle, library=None, hints=None, cut=None,
                 sources=None, address_taken=None, into_platform_code=True):
        """cut: {function base name: why} for functions not counted on the thread analysed.
        address_taken: symbols of the functions whose address the code takes (for typed hints).
        into_platform_code: follow calls from firmware into the platform's board code in the build
        (the GUI toolkit) and measure them; when false such calls count their interface's
        allowance, as every other platform call (application threads calling the library)."""
        self.into_platform_code = into_platform_code
        self.cut = cut or {}
        self.sources = sources or SourceLines()
        self.graph = graph
        self.classifier = classifier
        self.allowances = allowances
        self.demangle = demangle
        self.library = library
        self.hints = hints or {}
        self.address_taken = address_taken or set()
        self.bounds = dict(getattr(allowances, "recursion", {}) or {})
        self._memo = {}
        self._active = set()
        self._by_base = None
        self._by_type = {}
        demangle.prime(names.symbol_of_title(t) for t in graph.nodes)

    def display(self, title):
        return names.strip_params(self.demangle(names.symbol_of_title(title)))

    def hint_key(self, title):
        """'file.cpp:name' of a defined function, for hints that name a function of one file."""
        path = location_path(self.graph.nodes[title].location)
        return f"{os.path.basename(path)}:{names.base_name(self.display(title))}" if path else None

    def hints_for(self, title):
        return self.hints.get(self.hint_key(title)) or self.hints.get(names.base_name(self.display(title)))

    def defined_by_base(self, base):
        """Defined functions named base, or 'file.cpp:base' for the one of that file."""
        if ":" in base:
            file, _, name = base.rpartition(":")
            return [t for t in self.defined_by_base(name)
                    if os.path.basename(location_path(self.graph.nodes[t].location) or "") == file]
        if self._by_base is None:
            self._by_base = {}
            for title, node in self.graph.nodes.items():
                if node.defined:
                    self._by_base.setdefault(names.base_name(self.display(title)), []).append(title)
        return self._by_base.get(base, [])

    def defined_by_type(self, params):
        """Defined functions whose address is taken and whose parameter list, without spaces, is
        params ('GX_WIDGET*,GX_EVENT*')."""
        if params not in self._by_type:
            found = []
            for title, node in self.graph.nodes.items():
                symbol = names.symbol_of_title(title)
                if node.defined and symbol in self.address_taken and \
                        names.parameters(self.demangle(symbol)).replace(" ", "") == params:
                    found.append(title)
            self._by_type[params] = sorted(found)
        return self._by_type[params]

    def worst(self, title):
        old = sys.getrecursionlimit()
        sys.setrecursionlimit(max(old, 20000))
        try:
            total, findings = self._visit(title, ())
            return WorstCase(total, self._chain((title, ())), findings)
        finally:
            sys.setrecursionlimit(old)

    # The state of a path: how many times each bounded function is on it, as sorted pairs.
    @staticmethod
    def _entered(state, base):
        counts = dict(state)
        counts[base] = counts.get(base, 0) + 1
        return tuple(sorted(counts.items()))

    # Each memo entry: (bytes, Findings, next step: ('node', (title, state)) or ('ext', Step) or None).
    def _visit(self, title, state):
        key = (title, state)
        if key in self._memo:
            m = self._memo[key]
            return m[0], m[1]
        node = self.graph.nodes[title]
        findings = Findings()
        me = self.display(title)
        base = names.base_name(me)
        bound = self.bounds.get(base)
        if bound is not None:
            if dict(state).get(base, 0) >= bound:
                findings.bounded.add((me, bound))
                return 0, findings
            state = self._entered(state, base)
        elif key in self._active:
            findings.recursion.add(me)
            return 0, findings
        self._active.add(key)
        if node.qualifier.startswith("dynamic"):
            findings.dynamic.add((me, node.qualifier))
        best, best_next = 0, None
        for edge in self.graph.edges.get(title, []):
            for cost, nxt, f in self._callee(title, me, edge, state):
                findings.merge(f)
                if cost > best or best_next is None:
                    best, best_next = cost, nxt
        self._active.discard(key)
        total = node.frame + best
        self._memo[key] = (total, findings, best_next)
        return total, findings

    def _callee(self, caller_title, caller, edge, state):
        """Yields (bytes, next step, Findings) for each possible target of one call on a path in
        `state`."""
        target = self.graph.nodes.get(edge.target)
        kind, iface = self.classifier.kind(target)
        f = Findings()
        if kind == "firmware" and not self.into_platform_code:
            iface = self.classifier.platform_interface(target)
            if iface and not self.classifier.platform_interface(self.graph.nodes[caller_title]):
                kind = "platform"
        if kind == "firmware":
            why = self.cut.get(names.base_name(self.display(edge.target)))
            if why:
                f.elsewhere.add(f"{self.display(edge.target)} ({why})")
                yield 0, None, f
                return
            cost, sub = self._visit(edge.target, state)
            yield cost, ("node", (edge.target, state)), sub
            return
        name = self.display(edge.target)
        if kind == "pointer":
            targets = self.hints_for(caller_title)
            driver = driver_call(self.sources.before(edge.site))
            if driver and not targets:
                iface, call = driver
                cost = self.allowances.platform(iface, call.split(".")[-1])
                f.platform.setdefault(iface, set()).add(call)
                yield cost, ("ext", Step(call, cost, f"{iface} allowance")), f
                return
            if targets:
                for base in targets:
                    if base.startswith("@"):
                        cost = self.allowances.platform(base[1:], "")
                        f.platform.setdefault(base[1:], set()).add(f"(pointer call in {caller})")
                        yield cost, ("ext", Step(f"(pointer call into {base[1:]})", cost, f"{base[1:]} allowance")), f
                        continue
                    titles = self.defined_by_type(base[1:]) if base.startswith("%") else self.defined_by_base(base)
                    if not titles:
                        f.missing.add(f"{base} (pointer target of {caller})")
                        yield 0, None, f
                    for t in titles:
                        cost, sub = self._visit(t, state)
                        yield cost, ("node", (t, state)), sub
                return
            f.pointer_calls.add((caller, edge.site))
            cost = self.allowances.pointer
            yield cost, ("ext", Step("(call through pointer)", cost, "pointer allowance")), f
            return
        if kind == "platform":
            cost = self.allowances.platform(iface, name)
            f.platform.setdefault(iface, set()).add(name)
            yield cost, ("ext", Step(name, cost, f"{iface} allowance")), f
            return
        if kind == "library":
            f.library.add(name)
            measured = self.library.depth(name) if self.library else None
            if measured is None:
                cost = self.allowances.library
                yield cost, ("ext", Step(name, cost, "C library allowance")), f
                return
            if measured.heap_chain:
                f.library_heap[name] = measured.heap_chain
            if measured.unbounded:
                f.library_unbounded.add(name)
            yield measured.bytes, ("ext", Step(name, measured.bytes, "C library, measured")), f
            return
        f.missing.add(name)
        yield 0, ("ext", Step(name, 0, "not in the firmware yet")), f

    def _chain(self, start):
        steps, seen = [], set()
        cur = ("node", start)
        while cur is not None:
            if cur[0] == "ext":
                steps.append(cur[1])
                break
            key = cur[1]
            if key in seen or key not in self._memo:
                break
            seen.add(key)
            steps.append(Step(self.display(key[0]), self.graph.nodes[key[0]].frame))
            cur = self._memo[key][2]
        return steps
