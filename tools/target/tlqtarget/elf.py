"""Minimal reader of 32-bit little-endian ELF relocatable objects: sections, symbols, relocations."""
import struct
from dataclasses import dataclass, field

SHT_SYMTAB = 2
SHT_NOBITS = 8
SHT_REL = 9
SHF_WRITE = 0x1
SHF_ALLOC = 0x2
SHF_EXECINSTR = 0x4
SHN_UNDEF = 0
SHN_ABS = 0xFFF1
SHN_COMMON = 0xFFF2
STT_NOTYPE = 0
STT_OBJECT = 1
STT_FUNC = 2
STT_SECTION = 3
STB_LOCAL = 0


class ElfError(Exception):
    pass


@dataclass
class Section:
    index: int
    name: str
    type: int
    flags: int
    size: int
    link: int
    info: int
    offset: int
    entsize: int


@dataclass
class Symbol:
    name: str
    value: int
    size: int
    type: int
    bind: int
    shndx: int

    @property
    def defined(self):
        return self.shndx != SHN_UNDEF


@dataclass
class Relocation:
    offset: int
    symbol: int
    type: int


@dataclass
class ElfObject:
    path: str
    sections: list = field(default_factory=list)
    symbols: list = field(default_factory=list)
    # section index the relocations apply to -> list of Relocation
    relocations: dict = field(default_factory=dict)


def read_elf(path):
    with open(path, "rb") as f:
        data = f.read()
    return parse_elf(data, path)


def parse_elf(data, path="<memory>"):
    if len(data) < 52 or data[:4] != b"\x7fELF":
        raise ElfError(f"{path}: not an ELF file")
    if data[4] != 1 or data[5] != 1:
        raise ElfError(f"{path}: not a 32-bit little-endian ELF file")
    (e_shoff,) = struct.unpack_from("<I", data, 32)
    e_shentsize, e_shnum, e_shstrndx = struct.unpack_from("<HHH", data, 46)
    if e_shoff == 0 or e_shentsize < 40:
        raise ElfError(f"{path}: no section table")
    obj = ElfObject(path)
    raw = []
    for i in range(e_shnum):
        fields = struct.unpack_from("<10I", data, e_shoff + i * e_shentsize)
        raw.append(fields)
    names_off = raw[e_shstrndx][4] if e_shstrndx < len(raw) else 0

    def cstr(offset):
        end = data.index(b"\0", offset)
        return data[offset:end].decode("utf-8", "replace")

    for i, (name, stype, flags, _addr, offset, size, link, info, _align, entsize) in enumerate(raw):
        obj.sections.append(Section(i, cstr(names_off + name), stype, flags, size, link, info, offset, entsize))

    for sec in obj.sections:
        if sec.type == SHT_SYMTAB:
            strtab = obj.sections[sec.link]
            for k in range(sec.size // 16):
                name, value, size, info, _other, shndx = struct.unpack_from("<IIIBBH", data, sec.offset + k * 16)
                obj.symbols.append(Symbol(cstr(strtab.offset + name), value, size, info & 0xF, info >> 4, shndx))
    for sec in obj.sections:
        if sec.type == SHT_REL:
            rels = []
            for k in range(sec.size // 8):
                offset, info = struct.unpack_from("<II", data, sec.offset + k * 8)
                rels.append(Relocation(offset, info >> 8, info & 0xFF))
            obj.relocations.setdefault(sec.info, []).extend(rels)
    return obj


# Relocations of branches and calls: they use a function, they do not take its address.
_CALL_RELOCATIONS = {1, 10, 27, 28, 29, 30, 51, 102, 103}


def address_taken(obj):
    """Names of the functions whose address the object takes (loads into a register or stores in
    data), from its relocations. Calls, unwinding tables and debug information do not count.
    Symbols the object does not define are named too (they may be functions of other objects)."""
    funcs_in_section = {}
    for s in obj.symbols:
        if s.type == STT_FUNC and s.defined and s.shndx < len(obj.sections):
            funcs_in_section.setdefault(s.shndx, []).append(s.name)
    taken = set()
    for index, rels in obj.relocations.items():
        if index >= len(obj.sections):
            continue
        target_section = obj.sections[index]
        if not target_section.flags & SHF_ALLOC or target_section.name.startswith((".ARM.exidx", ".ARM.extab")):
            continue
        for r in rels:
            if r.type in _CALL_RELOCATIONS or r.symbol >= len(obj.symbols):
                continue
            sym = obj.symbols[r.symbol]
            if sym.type == STT_FUNC or (sym.type == STT_NOTYPE and not sym.defined and sym.name):
                taken.add(sym.name)  # a function of this object, or one defined elsewhere
            elif sym.type == STT_SECTION and sym.shndx < len(obj.sections) and \
                    obj.sections[sym.shndx].flags & SHF_EXECINSTR:
                taken.update(funcs_in_section.get(sym.shndx, []))
    return taken
