"""Memory use of the firmware objects: per folder, per named SDRAM section, largest symbols."""
import os
from dataclasses import dataclass, field

from . import elf

# Where each kind of section lives on the board.
CLASSES = ("code", "rodata", "data", "bss", "noinit", "sdram")
# Named sections placed in the external SDRAM by the linker script.
SDRAM_PREFIXES = (".sdram", ".tlq_")
# On-chip RAM kept through a warm reset (not cleared at start-up).
NOINIT_PREFIXES = (".noinit",)
# Tables of start-up work run before main.
CTOR_PREFIXES = (".init_array", ".preinit_array", ".ctors")


def classify(section):
    """Returns the memory class of an allocated section, or None for sections the image does not
    keep (debug data, relocations, notes)."""
    if not section.flags & elf.SHF_ALLOC:
        return None
    name = section.name
    if name.startswith(SDRAM_PREFIXES):
        return "sdram"
    if name.startswith(NOINIT_PREFIXES):
        return "noinit"
    if name.startswith(CTOR_PREFIXES + (".fini_array",)):
        return "rodata"
    if section.flags & elf.SHF_EXECINSTR:
        return "code"
    if section.type == elf.SHT_NOBITS:
        return "bss"
    if section.flags & elf.SHF_WRITE:
        return "data"
    return "rodata"


@dataclass
class Usage:
    code: int = 0
    rodata: int = 0
    data: int = 0
    bss: int = 0
    noinit: int = 0
    sdram: int = 0

    def add(self, cls, size):
        setattr(self, cls, getattr(self, cls) + size)

    def merge(self, other):
        for cls in CLASSES:
            self.add(cls, getattr(other, cls))

    @property
    def flash(self):
        """Code flash: code, constants and the initial values of initialised data."""
        return self.code + self.rodata + self.data

    @property
    def ram(self):
        """On-chip RAM: initialised data, zeroed data and no-init data."""
        return self.data + self.bss + self.noinit


@dataclass
class SymbolSize:
    name: str  # symbol (mangled) name
    size: int
    cls: str
    source: str


@dataclass
class SizeReport:
    total: Usage = field(default_factory=Usage)
    folders: dict = field(default_factory=dict)  # folder -> Usage
    sdram_sections: dict = field(default_factory=dict)  # section name -> bytes
    symbols: list = field(default_factory=list)  # SymbolSize, every sized symbol
    constructors: list = field(default_factory=list)  # (source, function symbol name)


def measure(objects, source_dir):
    """objects: list of (ElfObject, source path). Folders are the sources' folders relative to
    source_dir."""
    report = SizeReport()
    for obj, source in objects:
        folder = os.path.dirname(os.path.relpath(source, source_dir)) or "."
        usage = report.folders.setdefault(folder, Usage())
        classes = {}
        for sec in obj.sections:
            cls = classify(sec)
            classes[sec.index] = cls
            if cls is None or sec.size == 0:
                continue
            usage.add(cls, sec.size)
            report.total.add(cls, sec.size)
            if cls == "sdram":
                report.sdram_sections[sec.name] = report.sdram_sections.get(sec.name, 0) + sec.size
            if sec.name.startswith(CTOR_PREFIXES):
                for rel in obj.relocations.get(sec.index, []):
                    sym = obj.symbols[rel.symbol]
                    report.constructors.append((os.path.relpath(source, source_dir), sym.name))
        for sym in obj.symbols:
            if sym.type not in (elf.STT_OBJECT, elf.STT_FUNC) or sym.size == 0 or not sym.name:
                continue
            if sym.shndx == elf.SHN_COMMON:
                cls = "bss"
                usage.add(cls, sym.size)
                report.total.add(cls, sym.size)
            elif sym.shndx in classes and classes[sym.shndx] is not None:
                cls = classes[sym.shndx]
            else:
                continue
            report.symbols.append(SymbolSize(sym.name, sym.size, cls, os.path.relpath(source, source_dir)))
    return report
