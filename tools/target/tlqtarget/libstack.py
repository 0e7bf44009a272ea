"""Stack depth of C library and compiler helper functions, measured from their machine code.

The libraries come without stack usage files, so their functions are read from the disassembly:
every instruction that lowers the stack pointer in a function (push, stmdb, vpush, sub sp,
pre-decrement stores) is summed, which bounds the frame from above, and calls are followed through
the relocations. Calls through registers count the stated pointer allowance.
"""
import re
import subprocess
from dataclasses import dataclass, field

from . import forbidden

_MEMBER = re.compile(r"^(\S+):\s+file format ")
_SYMBOL = re.compile(r"^([0-9a-f]{8}) (.{7}) (\S+)\t([0-9a-f]{8}) (.*)$")
_SECTION = re.compile(r"^Disassembly of section (\S+):$")
_LABEL = re.compile(r"^([0-9a-f]+) <(.+)>:$")
_INSN = re.compile(r"^\s+([0-9a-f]+):\s+(\S+)\s*(.*)$")
_RELOC = re.compile(r"^\s+([0-9a-f]+): (R_ARM_\w+)\s+(\S+)")
_CALL_RELOCS = {"R_ARM_THM_CALL", "R_ARM_THM_JUMP24", "R_ARM_THM_JUMP19", "R_ARM_CALL", "R_ARM_JUMP24",
                "R_ARM_PC24", "R_ARM_THM_PC22", "R_ARM_THM_JUMP11"}
_TARGET = re.compile(r"<([^>+]+)(\+0x[0-9a-f]+)?>")
_REGLIST = re.compile(r"\{([^}]*)\}")
_IMM = re.compile(r"#(-?\d+)")


@dataclass
class LibFunction:
    member: str
    names: list
    frame: int = 0
    calls: set = field(default_factory=set)  # names of called functions
    indirect: bool = False
    dynamic: bool = False
    local: dict = field(default_factory=dict, repr=False)  # name -> LibFunction of the same member


@dataclass
class Depth:
    bytes: int
    heap_chain: list = field(default_factory=list)  # function names from the callee to a heap function
    unbounded: bool = False  # pointer calls, stack set at run time or callees not found


def _count_regs(text):
    m = _REGLIST.search(text)
    if not m:
        return 0, 0
    count, width = 0, 4
    for item in m.group(1).split(","):
        item = item.strip()
        if not item:
            continue
        if item.startswith("d"):
            width = 8
        if "-" in item:
            lo, hi = item.split("-")
            count += int(re.sub(r"\D", "", hi)) - int(re.sub(r"\D", "", lo)) + 1
        else:
            count += 1
    return count, width


def stack_decrement(mnemonic, operands):
    """Bytes an instruction takes from the stack, or None when it sets the stack from a register."""
    m = mnemonic.split(".")[0]
    ops = operands.replace(" ", "")
    if m in ("push", "vpush"):
        n, w = _count_regs(operands)
        return n * w
    if m in ("stmdb", "stmfd", "vstmdb") and ops.startswith("sp!"):
        n, w = _count_regs(operands)
        return n * w
    if m in ("sub", "subw", "subs") and (ops.startswith("sp,sp,") or (ops.startswith("sp,") and ops.count(",") == 1)):
        imm = _IMM.search(operands)
        return int(imm.group(1)) if imm else None
    if m in ("add", "addw") and ops.startswith("sp,") and "#-" in ops:
        return -int(_IMM.search(operands).group(1))
    if m.startswith("str") and re.search(r"\[sp,#-(\d+)\]!", ops):
        return int(re.search(r"\[sp,#-(\d+)\]!", ops).group(1))
    return 0


# Error exits end the program: the stack they take is not part of a path that goes on.
NORETURN_EXITS = {"__assert_func", "__assert", "abort", "exit", "_exit", "__stack_chk_fail"}

_BRANCH = re.compile(r"^(b|bl|blx)(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?$")


def parse_disassembly(text, defined=None):
    """Returns {global name: LibFunction} (strong definitions before weak ones) from the output of
    objdump -d -r -t on an archive or object. Every global symbol defined there (functions and
    objects) is added to the set `defined` when one is given."""
    strong, weak = {}, {}
    state = {"aliases": {}, "globals": set(), "weak": set(), "local": {}, "section": "", "cur": None}

    def close_member():
        for name, fn in state["local"].items():
            if name in state["globals"]:
                (weak if name in state["weak"] else strong).setdefault(name, fn)

    for line in text.splitlines():
        m = _MEMBER.match(line)
        if m:
            close_member()
            state = {"aliases": {}, "globals": set(), "weak": set(), "local": {}, "section": "", "cur": None}
            continue
        m = _SYMBOL.match(line)
        if m:
            flags, sec, name = m.group(2), m.group(3), m.group(5).strip()
            if name.startswith(".hidden "):
                name = name[len(".hidden "):]
            if defined is not None and sec != "*UND*" and (flags[0] in "gu!" or flags[1] == "w"):
                defined.add(name)
            if flags[6] == "F":
                state["aliases"].setdefault((sec, int(m.group(1), 16)), []).append(name)
                if flags[0] in "gu!" or flags[1] == "w":
                    state["globals"].add(name)
                if flags[1] == "w":
                    state["weak"].add(name)
            continue
        m = _SECTION.match(line)
        if m:
            state["section"], state["cur"] = m.group(1), None
            continue
        m = _LABEL.match(line)
        if m:
            label = m.group(2)
            names = list(state["aliases"].get((state["section"], int(m.group(1), 16)), []))
            if label not in names:
                names.append(label)
            cur = state["cur"] = LibFunction("", names, local=state["local"])
            for n in names:
                state["local"].setdefault(n, cur)
            continue
        cur = state["cur"]
        if cur is None:
            continue
        m = _RELOC.match(line)
        if m:
            target = m.group(3).split("+")[0]
            if m.group(2) in _CALL_RELOCS and not target.startswith("."):
                cur.calls.add(target)
            continue
        m = _INSN.match(line)
        if not m:
            continue
        mnemonic, operands = m.group(2), m.group(3).split(";")[0].split("@")[0].strip()
        dec = stack_decrement(mnemonic, operands)
        if dec is None:
            cur.dynamic = True
        elif dec > 0:
            cur.frame += dec
        base = mnemonic.split(".")[0]
        if base in ("blx", "bx") and re.match(r"^(r\d+|ip|sl|fp)$", operands):
            cur.indirect = True
            continue
        if _BRANCH.match(base):
            t = _TARGET.search(operands)
            # A branch to the start of another function is a call (or a tail call); branches
            # inside the function carry an offset.
            if t and not t.group(2) and t.group(1) not in cur.names:
                cur.calls.add(t.group(1))
    close_member()
    for name, fn in weak.items():
        strong.setdefault(name, fn)
    return strong


class LibraryStack:
    def __init__(self, functions, pointer_allowance, defined=None):
        self.functions = functions
        self.pointer_allowance = pointer_allowance
        self.defined = defined if defined is not None else set(functions)  # global symbols of the archives
        self._memo = {}

    @classmethod
    def from_archives(cls, objdump, archives, pointer_allowance):
        functions, defined = {}, set()
        for path in archives:
            run = subprocess.run([objdump, "-d", "-r", "-t", "--no-show-raw-insn", path],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                continue
            for name, fn in parse_disassembly(run.stdout, defined).items():
                functions.setdefault(name, fn)
        return cls(functions, pointer_allowance, defined)

    def depth(self, name):
        fn = self.functions.get(name)
        if fn is None:
            return None
        return self._depth(fn, set())

    def _depth(self, fn, active):
        key = id(fn)
        if key in self._memo:
            return self._memo[key]
        if key in active:
            return Depth(0, [], True)  # recursion inside the library
        active.add(key)
        best = Depth(0)
        unbounded = fn.indirect or fn.dynamic
        heap = []
        if fn.indirect:
            best = Depth(self.pointer_allowance)
        for call in sorted(fn.calls - NORETURN_EXITS):
            if forbidden.kind(call) == "heap":
                sub = Depth(0, [call])
            else:
                target = fn.local.get(call) or self.functions.get(call)
                sub = self._depth(target, active) if target else Depth(0, [], True)
            unbounded = unbounded or sub.unbounded
            # Keep one path to the heap, preferring one that allocates over one that frees.
            if sub.heap_chain and (not heap or ("free" in heap[-1] and "free" not in sub.heap_chain[-1])):
                heap = sub.heap_chain
            if sub.bytes > best.bytes:
                best = sub
        active.discard(key)
        own = fn.names[0]
        heap_chain = ([own] + heap) if heap else []
        if forbidden.kind(own) == "heap":
            heap_chain = [own]
        result = Depth(fn.frame + best.bytes, heap_chain, unbounded)
        self._memo[key] = result
        return result
