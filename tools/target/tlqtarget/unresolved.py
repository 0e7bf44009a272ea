"""Undefined symbols of the firmware that no platform layer provides.

The firmware's relocatable object (`ld -r` of its objects) leaves undefined what the board's image
takes from elsewhere. A name counts as provided when:
- the platform's board code built here (the FAT file system, the GUI toolkit) defines it;
- the board's vendor package provides it: it is listed in `platform/<interface>/board-provides.txt`
  (every release's image) or `board-provides-<release>.txt` (that release's image only: the
  earlier release's vendor package has none of the program's changes to the USB host stack), and a
  header of that interface declares it (so a firmware name cannot be listed there);
- the C library, the math library or the compiler's helpers define it (read from their archives).
Every other undefined symbol is a firmware function or object that is declared but not in the
build: the board's image would not link. Weak references may stay undefined; heap and exception
machinery is reported by its own check.
"""
import os
import re
from dataclasses import dataclass, field

from . import elf, forbidden, names

LIST_NAME = "board-provides.txt"


def release_list_name(release):
    """The list of the names only `release`'s image takes from the vendor package."""
    return f"board-provides-{release}.txt"
STB_WEAK = 2

_IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
_COMMENTS = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


@dataclass
class ListedName:
    interface: str
    where: str  # 'platform/kernel/board-provides.txt:12'


@dataclass
class Provided:
    board_code: set = field(default_factory=set)  # symbols the platform's board code defines
    vendor: dict = field(default_factory=dict)  # name -> ListedName
    library: set = field(default_factory=set)  # symbols the C and compiler libraries define
    problems: list = field(default_factory=list)  # list entries that break the rules

    def source(self, symbol, display):
        """Where `symbol` ('display' is its demangled name without parameters) comes from on the
        board: 'board code', 'vendor <interface>', 'library', or None."""
        if symbol in self.board_code:
            return "board code"
        listed = self.vendor.get(symbol) or self.vendor.get(names.base_name(display))
        if listed and "::" not in display.replace("{anonymous}::", ""):
            return f"vendor {listed.interface}"
        if symbol in self.library:
            return "library"
        return None


def defined_symbols(objects):
    """Global symbols the parsed ELF objects define."""
    found = set()
    for obj in objects:
        for s in obj.symbols:
            if s.defined and s.bind != elf.STB_LOCAL and s.name and s.type != elf.STT_SECTION:
                found.add(s.name)
    return found


def header_identifiers(folder):
    """Identifiers of the headers directly in an interface's folder (the board's form; host/ is
    the simulation's), comments left out."""
    found = set()
    for name in sorted(os.listdir(folder)):
        if name.endswith(".h"):
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                found.update(_IDENTIFIER.findall(_COMMENTS.sub(" ", f.read())))
    return found


def read_vendor_lists(source_dir, platform_root="platform", release=""):
    """The names of every interface's board-provides.txt and, for a `release`, its
    board-provides-<release>.txt: ({name: ListedName}, [problems]).
    A line holds one name; '#' starts a comment. A name no header of the interface declares is a
    problem (the list would hide a firmware name), and so is a name listed twice."""
    listed, problems = {}, []
    root = os.path.join(source_dir, platform_root)
    if not os.path.isdir(root):
        return listed, problems
    list_names = [LIST_NAME] + ([release_list_name(release)] if release else [])
    for iface in sorted(os.listdir(root)):
        folder = os.path.join(root, iface)
        paths = [os.path.join(folder, n) for n in list_names if os.path.isfile(os.path.join(folder, n))]
        if not paths:
            continue
        declared = header_identifiers(folder)
        for path in paths:
            rel = os.path.relpath(path, source_dir)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    name = line.split("#", 1)[0].strip()
                    if not name:
                        continue
                    where = f"{rel}:{number}"
                    if not _IDENTIFIER.fullmatch(name):
                        problems.append(f"{where}: '{name}' is not a name")
                    elif name not in declared:
                        problems.append(f"{where}: {name} is not declared by a header of {platform_root}/{iface}")
                    elif name in listed:
                        problems.append(f"{where}: {name} is listed already ({listed[name].where})")
                    else:
                        listed[name] = ListedName(iface, where)
    return listed, problems


def provided(source_dir, board_objects, library_symbols, release=""):
    """`library_symbols`: the global symbols of the C library and compiler helper archives;
    `release`: the release whose own vendor lists are read too ('' for the common lists alone)."""
    vendor, problems = read_vendor_lists(source_dir, release=release)
    return Provided(defined_symbols(board_objects), vendor, set(library_symbols), problems)


@dataclass
class Unresolved:
    symbol: str
    display: str  # demangled, without parameters
    sources: list  # firmware sources that reference it


@dataclass
class Outcome:
    undefined: int = 0  # undefined symbols of the firmware object (weak ones and heap/exception left out)
    by_source: dict = field(default_factory=dict)  # 'board code' / 'vendor kernel' / 'library' -> count
    unresolved: list = field(default_factory=list)  # Unresolved


def check(combined, firmware, provided_names, demangle, source_dir):
    """The undefined symbols of the combined object `combined` (parsed ELF) by where the board
    provides them; those it does not are unresolved, with the firmware sources (`firmware`: list of
    (parsed object, source path)) that reference them."""
    undefined = sorted({s.name for s in combined.symbols
                        if not s.defined and s.name and s.bind != STB_WEAK and s.type != elf.STT_SECTION
                        and not forbidden.kind(s.name)})
    demangle.prime(undefined)
    outcome = Outcome(undefined=len(undefined))
    referenced = {}
    for obj, source in firmware:
        for s in obj.symbols:
            if not s.defined and s.name:
                referenced.setdefault(s.name, set()).add(os.path.relpath(source, source_dir))
    for symbol in undefined:
        display = names.strip_params(demangle(symbol))
        where = provided_names.source(symbol, display)
        if where:
            outcome.by_source[where] = outcome.by_source.get(where, 0) + 1
        else:
            outcome.unresolved.append(Unresolved(symbol, display, sorted(referenced.get(symbol, ()))))
    return outcome
