#!/usr/bin/env python3
"""Checks the built Larkspindle.dll as the mail client's loader sees it.

Reads `objdump -p` of the file and fails (exit 1, one line per finding) unless:
the file is named Larkspindle.dll and is a PE32 DLL for Intel 386; its export
directory names the module Larkspindle.dll and exports exactly the nine entry
points by their plain names; it imports only Windows system DLLs (the C++ runtime
is linked in), and from the DLLs that serve the plug-in's own calls into Windows
exactly the functions it calls; its resources hold icons 1 and 2, dialog 3 and the
version.

And that it carries what a release must against hostile mail, read from its own
headers and code (the file is stripped): ASLR and DEP (DllCharacteristics with
DYNAMIC_BASE and NX_COMPAT), base relocations to move it with, no section both
writable and executable, and the stack guard: functions that compare a guard word
before they return and call one failure routine when it changed, that word filled
from CryptGenRandom when the DLL starts.

Usage: check_dll.py OBJDUMP DLL
"""
import os
import re
import struct
import subprocess
import sys

EXPORTS = {
    "ems_plugin_version", "ems_plugin_init", "ems_plugin_finish", "ems_free",
    "ems_translator_info", "ems_can_translate", "ems_translate_file",
    "ems_plugin_config", "ems_queued_properties",
}
# DLLs every Windows installation has. Anything else (libstdc++-6.dll,
# libgcc_s_dw2-1.dll, libwinpthread-1.dll) would be missing from the host's folder.
# advapi32.dll also gives the stack guard its random start value (CryptGenRandom).
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "version.dll", "msvcrt.dll",
    "advapi32.dll", "shell32.dll", "comctl32.dll", "comdlg32.dll", "ole32.dll",
}
# The functions the plug-in's own code calls, by DLL: each of these DLLs must give it
# exactly these, so a new call into Windows is added here on purpose. kernel32.dll and
# msvcrt.dll serve the C and C++ run-time too; only their names are checked.
PLATFORM_CALLS = {
    "user32.dll": {
        "CheckDlgButton", "DialogBoxParamA", "EnableWindow", "EndDialog", "FindWindowExA",
        "GetActiveWindow", "GetDlgItem", "GetTopWindow", "IsDlgButtonChecked", "LoadIconA",
        "MessageBoxA", "SendMessageA", "WinHelpA",
    },
    "version.dll": {"GetFileVersionInfoA", "GetFileVersionInfoSizeA", "VerQueryValueA"},
    # The stack guard's random start value.
    "advapi32.dll": {"CryptAcquireContextA", "CryptGenRandom", "CryptReleaseContext"},
    # Help opens the HTML help page with the default browser.
    "shell32.dll": {"ShellExecuteA"},
}
RT_ICON, RT_DIALOG, RT_GROUP_ICON, RT_VERSION = 3, 5, 14, 16
RESOURCES = {RT_GROUP_ICON: {1, 2}, RT_DIALOG: {3}, RT_VERSION: {1}}
IMAGE_FILE_RELOCS_STRIPPED = 0x0001
DYNAMIC_BASE, NX_COMPAT = 0x0040, 0x0100
SCN_CNT_CODE, SCN_MEM_EXECUTE, SCN_MEM_WRITE = 0x00000020, 0x20000000, 0x80000000
DIR_IMPORT, DIR_BASERELOC = 1, 5
GUARD_SEED = ("advapi32.dll", "CryptGenRandom")


def read_pe(data):
    """The PE32 headers the hardening checks need, or None when the file is no PE32:
    {characteristics, dll_characteristics, image_base, directories: [(rva, size)],
    sections: [(name, rva, virtual size, file offset, characteristics)]}."""
    try:
        (lfanew,) = struct.unpack_from("<I", data, 0x3C)
        if data[lfanew:lfanew + 4] != b"PE\0\0":
            return None
        coff = lfanew + 4
        _, count, _, _, _, optional_size, characteristics = struct.unpack_from(
            "<HHIIIHH", data, coff)
        optional = coff + 20
        if struct.unpack_from("<H", data, optional)[0] != 0x10B:
            return None
        (image_base,) = struct.unpack_from("<I", data, optional + 28)
        (dll_characteristics,) = struct.unpack_from("<H", data, optional + 70)
        (directory_count,) = struct.unpack_from("<I", data, optional + 92)
        directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i)
                       for i in range(min(directory_count, 16))]
        sections = []
        for i in range(count):
            entry = optional + optional_size + 40 * i
            name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
            vsize, rva, _, offset = struct.unpack_from("<IIII", data, entry + 8)
            (flags,) = struct.unpack_from("<I", data, entry + 36)
            sections.append((name, rva, vsize, offset, flags))
    except struct.error:
        return None
    return {"characteristics": characteristics, "dll_characteristics": dll_characteristics,
            "image_base": image_base, "directories": directories, "sections": sections}


def file_offset(pe, rva):
    for _, start, size, offset, _ in pe["sections"]:
        if start <= rva < start + size:
            return offset + rva - start
    raise ValueError(f"RVA {rva:#x} is in no section")


def import_slots(data, pe):
    """{(dll in lower case, function name): address of its import address table slot}."""
    slots = {}
    rva, size = pe["directories"][DIR_IMPORT]
    if size == 0:
        return slots
    at = file_offset(pe, rva)
    while True:
        lookup, _, _, name_rva, first_thunk = struct.unpack_from("<IIIII", data, at)
        if name_rva == 0:
            return slots
        dll = data[file_offset(pe, name_rva):].split(b"\0", 1)[0].decode("ascii").lower()
        thunks = file_offset(pe, lookup or first_thunk)
        for i in range(0x10000):
            (thunk,) = struct.unpack_from("<I", data, thunks + 4 * i)
            if thunk == 0:
                break
            if not thunk & 0x80000000:  # by name: a hint, then the name
                name = data[file_offset(pe, thunk) + 2:].split(b"\0", 1)[0].decode("ascii")
                slots[(dll, name)] = pe["image_base"] + first_thunk + 4 * i
        at += 20


def instructions(objdump, path):
    """[(address, mnemonic, operands)] of the code, from objdump's AT&T listing."""
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", path], check=True,
                             capture_output=True, text=True).stdout
    found = []
    for match in re.finditer(r"^\s*([0-9a-f]+):\t(\S+)[ \t]*(.*)$", listing, re.M):
        found.append((int(match.group(1), 16), match.group(2), match.group(3).strip()))
    return found


def guard_checks(code):
    """{guard word address: [(check address, failure routine)]}: every place where a
    word in memory is compared with a register, a mismatch jumping straight to a call
    (the canary check gcc puts before a protected function returns)."""
    at = {address: i for i, (address, _, _) in enumerate(code)}
    checks = {}
    for i in range(len(code) - 1):
        _, mnemonic, operands = code[i]
        word = re.fullmatch(r"0x([0-9a-f]+),%e[a-z]{2}", operands)
        if mnemonic not in ("sub", "xor", "cmp") or not word:
            continue
        branch = re.fullmatch(r"0x([0-9a-f]+)", code[i + 1][2])
        if code[i + 1][1] != "jne" or not branch:
            continue
        target = at.get(int(branch.group(1), 16))
        if target is None or code[target][1] != "call":
            continue
        checks.setdefault(int(word.group(1), 16), []).append((code[i][0], code[target][2]))
    return checks


def seeded_from(code, slot, word, reach=40):
    """True when a call through the import slot `slot` is preceded, within `reach`
    instructions, by an instruction that takes the address of `word` (its buffer)."""
    call = f"*{slot:#x}"
    address = f"${word:#x}"
    for i, (_, mnemonic, operands) in enumerate(code):
        if mnemonic == "call" and operands == call:
            if any(address in ops for _, _, ops in code[max(0, i - reach):i]):
                return True
    return False


def check_hardening(objdump, path):
    """Findings about ASLR, DEP, relocations, W^X sections and the stack guard; and the
    number of guard checks in the code (for the report)."""
    with open(path, "rb") as dll:
        data = dll.read()
    pe = read_pe(data)
    if pe is None:
        return ["no PE32 headers to check the protections in"], 0
    problems = []
    for flag, name in ((DYNAMIC_BASE, "DYNAMIC_BASE"), (NX_COMPAT, "NX_COMPAT")):
        if not pe["dll_characteristics"] & flag:
            problems.append(f"DllCharacteristics lacks {name}")
    _, reloc_size = pe["directories"][DIR_BASERELOC]
    if reloc_size == 0 or pe["characteristics"] & IMAGE_FILE_RELOCS_STRIPPED:
        problems.append("no base relocations: the loader cannot move the DLL")
    for name, _, _, _, flags in pe["sections"]:
        if flags & SCN_MEM_WRITE and flags & (SCN_MEM_EXECUTE | SCN_CNT_CODE):
            problems.append(f"section {name} is both writable and executable")

    try:
        slots = import_slots(data, pe)
    except (ValueError, struct.error) as error:
        problems.append(f"unreadable import table: {error}")
        slots = {}
    code = instructions(objdump, path)
    checks = guard_checks(code)
    word, sites = max(checks.items(), key=lambda item: len(item[1]), default=(None, []))
    routines = {routine for _, routine in sites}
    if not sites:
        problems.append("no stack guard: no function compares a guard word before it returns")
    elif len(routines) != 1:
        problems.append(f"the guard word {word:#x} is checked with {len(routines)}"
                        " failure routines")
    if GUARD_SEED not in slots:
        problems.append("does not import CryptGenRandom from advapi32.dll:"
                        " the stack guard has no random start")
    elif word is not None and not seeded_from(code, slots[GUARD_SEED], word):
        problems.append(f"the guard word {word:#x} is not filled by CryptGenRandom")
    return problems, len(sites)


def export_names(dump):
    """Names listed in the export name table."""
    match = re.search(r"\[Ordinal/Name Pointer\] Table\n((?:\s+\[\s*\d+\] \S+\n)*)", dump)
    if not match:
        return []
    return re.findall(r"\] (\S+)", match.group(1))


def resource_ids(dump):
    """{type id: {name ids}} from the resource directory listing, where the
    indentation after the offset gives the level (type, name, language)."""
    section = dump.split("The .rsrc Resource Directory section:", 1)
    found = {}
    if len(section) < 2:
        return found
    levels = {}
    current_type = None
    for line in section[1].splitlines():
        match = re.match(r"[0-9a-f]+( +)Entry: ID: 0x([0-9a-f]+)", line)
        if not match:
            continue
        indent, ident = len(match.group(1)), int(match.group(2), 16)
        level = levels.setdefault(indent, len(levels))
        if level == 0:
            current_type = ident
            found.setdefault(ident, set())
        elif level == 1 and current_type is not None:
            found[current_type].add(ident)
    return found


def check_platform_calls(path):
    """Findings about the functions imported from the DLLs of PLATFORM_CALLS."""
    with open(path, "rb") as dll:
        data = dll.read()
    pe = read_pe(data)
    if pe is None:
        return []  # told by the hardening checks
    try:
        slots = import_slots(data, pe)
    except (ValueError, struct.error):
        return []  # told by the hardening checks
    problems = []
    for dll, calls in PLATFORM_CALLS.items():
        imported = {name for library, name in slots if library == dll}
        if imported != calls:
            problems.append(f"{dll} imports differ from the plug-in's calls:"
                            f" extra {sorted(imported - calls)}, missing {sorted(calls - imported)}")
    return problems


def check(objdump, path):
    problems = []
    if os.path.basename(path) != "Larkspindle.dll":
        problems.append(f"file name is {os.path.basename(path)}, not Larkspindle.dll")
    dump = subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                          text=True).stdout

    if "file format pei-i386" not in dump:
        problems.append("not a PE image for Intel 386")
    if not re.search(r"^Magic\s+010b\s+\(PE32\)", dump, re.M):
        problems.append("not PE32")
    characteristics = re.search(r"^Characteristics 0x[0-9a-f]+\n((?:\t.*\n)*)", dump, re.M)
    if not characteristics or "\tDLL\n" not in characteristics.group(1):
        problems.append("not flagged as a DLL")

    module = re.search(r"^Name\s+[0-9a-f]+ (\S+)$", dump, re.M)
    if not module or module.group(1) != "Larkspindle.dll":
        problems.append(f"module name is {module.group(1) if module else 'missing'}")
    names = export_names(dump)
    if sorted(names) != sorted(EXPORTS):
        extra = sorted(set(names) - EXPORTS)
        missing = sorted(EXPORTS - set(names))
        problems.append(f"exports differ: extra {extra}, missing {missing}, all {names}")

    imports = re.findall(r"DLL Name: (\S+)", dump)
    if not imports:
        problems.append("no import table found")
    for name in imports:
        if name.lower() not in SYSTEM_DLLS:
            problems.append(f"imports {name}, which is no Windows system DLL")
    problems += check_platform_calls(path)

    found = resource_ids(dump)
    for kind, ids in RESOURCES.items():
        missing = ids - found.get(kind, set())
        if missing:
            problems.append(f"resource type {kind} lacks ids {sorted(missing)}")
    if not found.get(RT_ICON):
        problems.append("no icon images")

    hardening, guarded = check_hardening(objdump, path)
    return problems + hardening, guarded


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    problems, guarded = check(sys.argv[1], sys.argv[2])
    for problem in problems:
        print(f"check_dll: {problem}")
    if not problems:
        print(f"check_dll: {sys.argv[2]} is a sound Larkspindle.dll"
              f" ({guarded} stack guard checks)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
