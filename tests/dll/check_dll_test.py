#!/usr/bin/env python3
"""The DLL check's protection findings, tried on DLLs that lack a protection.

Copies of the built Larkspindle.dll, each with one protection taken out of its
headers or one import changed, must each give exactly their findings; the same probe
source built with and
without the product's flags must be told apart by the stack guard check; and the
headers the check reads must agree with objdump's reading of them.

Usage: check_dll_test.py OBJDUMP LARKSPINDLE_DLL GUARDED_DLL UNGUARDED_DLL WORK
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_dll  # noqa: E402

OBJDUMP = DLL = GUARDED = UNGUARDED = WORK = None


def header_offsets(data):
    """File offsets of the fields the mutations change, from the PE layout."""
    (lfanew,) = struct.unpack_from("<I", data, 0x3C)
    coff = lfanew + 4
    (optional_size,) = struct.unpack_from("<H", data, coff + 16)
    optional = coff + 20
    return {"section_count": coff + 2, "characteristics": coff + 18,
            "dll_characteristics": optional + 70, "reloc_directory": optional + 96 + 8 * 5,
            "sections": optional + optional_size}


def section_flags_offset(data, name):
    offsets = header_offsets(data)
    (count,) = struct.unpack_from("<H", data, offsets["section_count"])
    for i in range(count):
        entry = offsets["sections"] + 40 * i
        if data[entry:entry + 8].rstrip(b"\0") == name:
            return entry + 36
    raise AssertionError(f"no section {name!r}")


def clear_dll_flag(flag):
    def mutate(data):
        at = header_offsets(data)["dll_characteristics"]
        (value,) = struct.unpack_from("<H", data, at)
        struct.pack_into("<H", data, at, value & ~flag)
    return mutate


def strip_relocations(data):
    offsets = header_offsets(data)
    struct.pack_into("<II", data, offsets["reloc_directory"], 0, 0)
    (value,) = struct.unpack_from("<H", data, offsets["characteristics"])
    struct.pack_into("<H", data, offsets["characteristics"], value | 0x0001)


def writable_code(data):
    at = section_flags_offset(data, b".text")
    (value,) = struct.unpack_from("<I", data, at)
    struct.pack_into("<I", data, at, value | 0x80000000)


def rename_import(old, new):
    def mutate(data):
        assert len(old) == len(new)
        at = data.find(old + b"\0")
        assert at > 0 and data.count(old + b"\0") == 1, old
        data[at:at + len(old)] = new
    return mutate


# (what is taken out or changed, the mutation, the findings it must give)
MUTATIONS = [
    ("ASLR", clear_dll_flag(0x0040), ["DllCharacteristics lacks DYNAMIC_BASE"]),
    ("DEP", clear_dll_flag(0x0100), ["DllCharacteristics lacks NX_COMPAT"]),
    ("relocations", strip_relocations, ["no base relocations: the loader cannot move the DLL"]),
    ("W^X", writable_code, ["section .text is both writable and executable"]),
    # The loader would then fail to bind the import; the check must say why first.
    ("guard seed", rename_import(b"CryptGenRandom", b"CryptGenRandoN"),
     ["advapi32.dll imports differ from the plug-in's calls: extra ['CryptGenRandoN'],"
      " missing ['CryptGenRandom']",
      "does not import CryptGenRandom from advapi32.dll: the stack guard has no random start"]),
    # A call into Windows that nobody listed: the wide-character ShellExecute.
    ("help page call", rename_import(b"ShellExecuteA", b"ShellExecuteW"),
     ["shell32.dll imports differ from the plug-in's calls: extra ['ShellExecuteW'],"
      " missing ['ShellExecuteA']"]),
]


class ProtectionFindings(unittest.TestCase):
    def test_the_built_dll_has_every_protection(self):
        problems, guarded = check_dll.check(OBJDUMP, DLL)
        self.assertEqual(problems, [])
        self.assertGreater(guarded, 0)

    def test_each_protection_taken_out_or_import_changed_gives_its_findings(self):
        with open(DLL, "rb") as dll:
            original = dll.read()
        for what, mutate, findings in MUTATIONS:
            with self.subTest(taken_out=what):
                data = bytearray(original)
                mutate(data)
                folder = os.path.join(WORK, what.replace("^", ""))
                os.makedirs(folder, exist_ok=True)
                path = os.path.join(folder, "Larkspindle.dll")
                with open(path, "wb") as out:
                    out.write(data)
                problems, _ = check_dll.check(OBJDUMP, path)
                self.assertEqual(problems, findings)

    def test_the_guard_check_tells_a_build_with_the_flags_from_one_without(self):
        problems, guarded = check_dll.check_hardening(OBJDUMP, GUARDED)
        self.assertEqual(problems, [])
        self.assertEqual(guarded, 2)  # the probe's two functions with a local buffer
        problems, guarded = check_dll.check_hardening(OBJDUMP, UNGUARDED)
        self.assertEqual(guarded, 0)
        self.assertIn("no stack guard: no function compares a guard word before it returns",
                      problems)

    def test_the_headers_read_agree_with_objdump(self):
        with open(DLL, "rb") as dll:
            pe = check_dll.read_pe(dll.read())
        dump = subprocess.run([OBJDUMP, "-p", "-h", DLL], check=True, capture_output=True,
                              text=True).stdout
        characteristics = re.search(r"^DllCharacteristics\s+([0-9a-f]+)$", dump, re.M)
        self.assertEqual(pe["dll_characteristics"], int(characteristics.group(1), 16))
        image_base = re.search(r"^ImageBase\s+([0-9a-f]+)$", dump, re.M)
        self.assertEqual(pe["image_base"], int(image_base.group(1), 16))
        relocations = re.search(r"^Entry 5 ([0-9a-f]+) ([0-9a-f]+) Base Relocation", dump, re.M)
        self.assertEqual(pe["directories"][5],
                         (int(relocations.group(1), 16), int(relocations.group(2), 16)))
        listed = re.findall(r"^\s+\d+ (\S+)\s+([0-9a-f]+)\s+([0-9a-f]+)\s", dump, re.M)
        base = pe["image_base"]
        self.assertEqual([(name[:8], int(size, 16), int(vma, 16) - base)
                          for name, size, vma in listed],
                         [(name, size, rva) for name, rva, size, _, _ in pe["sections"]])


def main():
    global OBJDUMP, DLL, GUARDED, UNGUARDED, WORK
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    OBJDUMP, DLL, GUARDED, UNGUARDED, WORK = sys.argv[1:]
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
