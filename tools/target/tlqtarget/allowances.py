"""Stated stack allowances for what the firmware build cannot measure: calls into the platform
(kernel, drivers and libraries that come with the part), calls through pointers, the context a
thread's stack holds when it is interrupted or switched out."""
import re
from dataclasses import dataclass, field


@dataclass
class Allowances:
    context: int = 0
    pointer: int = 0
    library: int = 0
    library_pointer: int = 0
    interfaces: dict = field(default_factory=dict)  # interface -> bytes
    prefixes: list = field(default_factory=list)  # (name prefix, bytes), longest first
    recursion: dict = field(default_factory=dict)  # function base name -> times it may nest
    source: str = ""

    def platform(self, interface, name):
        for prefix, value in self.prefixes:
            if name.startswith(prefix):
                return value
        if interface in self.interfaces:
            return self.interfaces[interface]
        return self.interfaces.get("*", 0)


class AllowanceError(Exception):
    pass


def parse(text, source="<memory>"):
    """Lines: 'context N', 'pointer N', 'library N', 'library_pointer N', 'interface NAME N' ('*'
    for any other interface), 'function PREFIX N', 'recursion FUNCTION N' (the function nests at
    most N times on one stack); '#' starts a comment."""
    a = Allowances(source=source)
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        try:
            if words[0] in ("context", "pointer", "library", "library_pointer") and len(words) == 2:
                setattr(a, words[0], int(words[1], 0))
            elif words[0] == "interface" and len(words) == 3:
                a.interfaces[words[1]] = int(words[2], 0)
            elif words[0] == "function" and len(words) == 3 and re.match(r"^[A-Za-z_]\w*$", words[1]):
                a.prefixes.append((words[1], int(words[2], 0)))
            elif words[0] == "recursion" and len(words) == 3 and re.match(r"^[A-Za-z_]\w*$", words[1]) \
                    and int(words[2], 0) >= 1:
                a.recursion[words[1]] = int(words[2], 0)
            else:
                raise ValueError
        except ValueError:
            raise AllowanceError(f"{source}:{number}: cannot read '{raw.strip()}'") from None
    a.prefixes.sort(key=lambda p: -len(p[0]))
    return a


def read(path):
    with open(path, encoding="utf-8") as f:
        return parse(f.read(), path)


def parse_hints(text, source="<memory>"):
    """Targets of pointer calls: lines 'caller: target target ...', where a name may be given with
    its source file ('log_store.cpp:read_block') to tell apart functions of the same name, '@iface'
    counts a platform interface's allowance and '%TYPE,TYPE' names every function with that
    parameter list whose address is taken ('%GX_WIDGET*,GX_EVENT*'). Returns {caller: [targets]}."""
    hints = {}
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        caller, sep, targets = line.rpartition(": ")
        if not sep:
            caller, sep, targets = line.rpartition(":")
        if not sep or not re.fullmatch(r"([\w.+-]+\.\w+:)?[A-Za-z_]\w*", caller.strip()) or not targets.split():
            raise AllowanceError(f"{source}:{number}: cannot read '{raw.strip()}'")
        hints.setdefault(caller.strip(), []).extend(targets.split())
    return hints


def read_hints(path):
    with open(path, encoding="utf-8") as f:
        return parse_hints(f.read(), path)


def parse_thread_only(text, source="<memory>"):
    """Functions that run on one thread only: lines 'function: Thread name'. Returns
    {function: thread name}."""
    rules = {}
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        function, sep, thread = line.partition(":")
        if not sep or not re.fullmatch(r"[A-Za-z_]\w*", function.strip()) or not thread.strip():
            raise AllowanceError(f"{source}:{number}: cannot read '{raw.strip()}'")
        rules[function.strip()] = thread.strip().strip('"')
    return rules


def read_thread_only(path):
    with open(path, encoding="utf-8") as f:
        return parse_thread_only(f.read(), path)
