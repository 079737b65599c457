#!/usr/bin/env python3
"""Checks the built Larkspindle.dll as the mail client's loader sees it.

Reads `objdump -p` of the file and fails (exit 1, one line per finding) unless:
the file is named Larkspindle.dll and is a PE32 DLL for Intel 386; its export
directory names the module Larkspindle.dll and exports exactly the nine entry
points by their plain names; it imports only Windows system DLLs (the C++ runtime
is linked in); its resources hold icons 1 and 2, dialog 3 and the version.

Usage: check_dll.py OBJDUMP DLL
"""
import os
import re
import subprocess
import sys

EXPORTS = {
    "ems_plugin_version", "ems_plugin_init", "ems_plugin_finish", "ems_free",
    "ems_translator_info", "ems_can_translate", "ems_translate_file",
    "ems_plugin_config", "ems_queued_properties",
}
# DLLs every Windows installation has. Anything else (libstdc++-6.dll,
# libgcc_s_dw2-1.dll, libwinpthread-1.dll) would be missing from the host's folder.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "version.dll", "msvcrt.dll",
    "advapi32.dll", "shell32.dll", "comctl32.dll", "comdlg32.dll", "ole32.dll",
}
RT_ICON, RT_DIALOG, RT_GROUP_ICON, RT_VERSION = 3, 5, 14, 16
RESOURCES = {RT_GROUP_ICON: {1, 2}, RT_DIALOG: {3}, RT_VERSION: {1}}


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

    found = resource_ids(dump)
    for kind, ids in RESOURCES.items():
        missing = ids - found.get(kind, set())
        if missing:
            problems.append(f"resource type {kind} lacks ids {sorted(missing)}")
    if not found.get(RT_ICON):
        problems.append("no icon images")
    return problems


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(sys.argv[1], sys.argv[2])
    for problem in problems:
        print(f"check_dll: {problem}")
    if not problems:
        print(f"check_dll: {sys.argv[2]} is a sound Larkspindle.dll")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
