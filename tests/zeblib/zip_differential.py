#!/usr/bin/env python3
"""Archives for the differential test of the ZIP readers, and what the peers
read from each.

Writes COUNT archives into OUT (numbered 00000.zip, ...), made from SEED:
about a third by Python's zipfile and by Info-ZIP's zip, with stored and
deflated entries, data descriptors, forced ZIP64, UTF-8 names, comments,
empty files, folders, duplicate and case-colliding names, long names and
many entries; the rest are those archives with bytes changed in their
directory, local headers or end record, or cut short. Then writes
OUT/peers.txt with what Python's zipfile and unzip list and read in each,
one line per fact:

    archive NAME
    py-open ok|refused          unzip-open ok|refused
    py HEXNAME DIGEST|refused   one line per record, in directory order
    unzip HEXNAME DIGEST|refused  one line per name asked of unzip -p
    unzip-name HEXNAME          a name unzip -Z1 lists but was not asked for

Names are their raw bytes in hex; a digest is "size:crc32:adler32" of the
bytes read. Usage: zip_differential.py SEED COUNT OUT
"""

import io
import os
import random
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile
import zlib

warnings.simplefilter("ignore")  # duplicate names are made on purpose

NAMES = [
    "a.txt", "b.bin", "doc/readme.txt", "doc/sub/deep.txt", "assets/pic.png",
    "Assets/Pic.PNG", "A.TXT", "café/ü.txt", "日本/語.txt", "mimetype", "MimeType",
    "META-INF/container.xml", "Manifest.fvjb", "dir/", "empty/", "x:a.txt",
    "/abs.txt", "../up.txt", "a\\b.txt", "sp ace.txt", "dots..txt", "-dash.txt",
    "brack[et].txt", "star*.txt",
]


MAX_UNZIP_NAMES = 40


def digest(data):
    return "%d:%08x:%08x" % (len(data), zlib.crc32(data) & 0xFFFFFFFF, zlib.adler32(data) & 0xFFFFFFFF)


def payload(rng, small=False):
    kind = rng.randrange(5)
    size = rng.choice([0, 1, 3, 100] if small else [0, 1, 3, 100, 1000, 5000, 70000])
    if kind == 0:
        return b""
    if kind == 1:
        return rng.getrandbits(8 * size).to_bytes(size, "little") if size else b""
    if kind == 2:
        return (b"line of text %d\n" % rng.randrange(100)) * (size // 16 + 1)
    if kind == 3:
        return bytes(size)
    return rng.choice(NAMES).encode() * (size // 8 + 1)


def entry_names(rng, count):
    names = []
    for _ in range(count):
        roll = rng.random()
        if roll < 0.6:
            names.append(rng.choice(NAMES))
        elif roll < 0.7:
            names.append("long/" + "n" * rng.choice([100, 255, 600]) + ".txt")
        elif roll < 0.8 and names:
            names.append(rng.choice(names))  # a duplicate
        elif roll < 0.9 and names:
            names.append(rng.choice(names).upper())  # a case collision
        else:
            names.append("f%d/%d.dat" % (rng.randrange(4), rng.randrange(1000)))
    return names


class Unseekable(io.RawIOBase):
    """A target zipfile cannot seek in, so it writes data descriptors."""

    def __init__(self, target):
        self.target = target

    def writable(self):
        return True

    def write(self, data):
        return self.target.write(data)

    def flush(self):
        self.target.flush()


def python_archive(rng, path):
    style = rng.choice(["plain", "stream", "zip64", "many"])
    count = 120 if style == "many" else rng.randrange(0, 9)
    with open(path, "wb") as raw:
        target = Unseekable(raw) if style == "stream" else raw
        with zipfile.ZipFile(target, "w") as archive:
            if rng.random() < 0.3:
                archive.comment = b"archive comment " * rng.randrange(1, 5)
            for name in entry_names(rng, count):
                info = zipfile.ZipInfo(name, date_time=(2024, 5, 17, 13, 45, 38))
                info.compress_type = rng.choice([zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED])
                if rng.random() < 0.2:
                    info.comment = b"entry comment"
                data = b"" if name.endswith("/") else payload(rng, small=(style == "many"))
                if style in ("stream", "zip64") or rng.random() < 0.2:
                    with archive.open(info, "w", force_zip64=(style == "zip64")) as out:
                        out.write(data)
                else:
                    archive.writestr(info, data)


def zip_tool_archive(rng, path):
    folder = tempfile.mkdtemp(prefix="src-", dir=os.path.dirname(path))
    try:
        names = [n for n in entry_names(rng, rng.randrange(1, 8))
                 if not n.startswith("/") and ".." not in n and "\\" not in n and not n.startswith("-")]
        for name in names:
            full = os.path.join(folder, name)
            try:
                if name.endswith("/"):
                    os.makedirs(full, exist_ok=True)
                elif not os.path.isdir(full):
                    os.makedirs(os.path.dirname(full), exist_ok=True)
                    with open(full, "wb") as out:
                        out.write(payload(rng))
            except OSError:
                continue  # a name no file system here takes, or one a file already holds
        options = rng.choice([[], ["-0"], ["-9"], ["-fz"], ["-X", "-D"]])
        if rng.random() < 0.3:
            with open(path, "wb") as out:  # streamed: data descriptors
                subprocess.run(["zip", "-q", "-r"] + options + ["-", "."], cwd=folder, stdout=out,
                               stderr=subprocess.DEVNULL, check=False)
        else:
            subprocess.run(["zip", "-q", "-r"] + options + [os.path.abspath(path), "."], cwd=folder,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        if not os.path.exists(path):
            with zipfile.ZipFile(path, "w"):
                pass
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def regions(data):
    """Where the local headers, the directory and the end record lie."""
    end = data.rfind(b"PK\x05\x06")
    if end < 0 or end + 22 > len(data):
        return [(0, len(data))]
    directory = int.from_bytes(data[end + 16:end + 20], "little")
    directory = min(directory, end)
    return [(0, max(directory, 1)), (directory, max(end, directory + 1)), (end, end + 22)]


def mutate(rng, data):
    if not data:
        return data
    data = bytearray(data)
    if rng.random() < 0.25:
        return bytes(data[:rng.randrange(len(data))])
    begin, end = rng.choice(regions(bytes(data)))
    end = min(max(end, begin + 1), len(data))
    for _ in range(rng.randrange(1, 5)):
        at = rng.randrange(begin, end) if begin < end else rng.randrange(len(data))
        data[at] = rng.choice([0, 0xFF, rng.randrange(256), data[at] ^ (1 << rng.randrange(8))])
    return bytes(data)


def raw_name(info):
    if info.flag_bits & 0x800:
        return info.orig_filename.encode("utf-8", "surrogateescape")
    return info.orig_filename.encode("cp437", "replace")


def python_view(path, lines):
    try:
        archive = zipfile.ZipFile(path)
    except Exception:
        lines.append("py-open refused")
        return None
    lines.append("py-open ok")
    names = []
    with archive:
        for info in archive.infolist():
            name = raw_name(info)
            names.append(name)
            try:
                with archive.open(info) as entry:
                    result = digest(entry.read())
            except Exception:
                result = "refused"
            lines.append("py %s %s" % (name.hex(), result))
    return names


def unzip_pattern(name):
    # unzip takes names as patterns: brackets make its wildcards literal, and
    # a leading "-" too, which would read as an option; a backslash escapes
    # its own escape character.
    out = bytearray()
    for index, byte in enumerate(name):
        if byte == ord("\\"):
            out += b"\\\\"
        elif byte in b"*?[" or (index == 0 and byte == ord("-")):
            out += b"[%c]" % byte
        else:
            out.append(byte)
    return bytes(out)


def unzip_view(path, names, lines, everything):
    listing = subprocess.run(["unzip", "-Z1", path], capture_output=True, check=False)
    if listing.returncode not in (0, 1):
        lines.append("unzip-open refused")
        return
    lines.append("unzip-open ok")
    listed = [n for n in listing.stdout.split(b"\n") if n]
    candidates = list(dict.fromkeys(names + listed))
    # One run of unzip per name: of many, a sample, unless Python's zipfile
    # gave no view of its own. Asked for a folder, unzip gives what lies in it.
    candidates = [n for n in candidates if n and b"\0" not in n and not n.endswith(b"/")]
    if len(candidates) > MAX_UNZIP_NAMES and not everything:
        candidates = random.Random(len(candidates)).sample(candidates, MAX_UNZIP_NAMES)
    for name in candidates:
        run = subprocess.run(["unzip", "-p", path, unzip_pattern(name)], capture_output=True, check=False)
        lines.append("unzip %s %s" % (name.hex(), digest(run.stdout) if run.returncode in (0, 1) else "refused"))
    for name in listed:
        if name not in candidates:
            lines.append("unzip-name %s" % name.hex())


def main():
    seed, count, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    os.makedirs(out, exist_ok=True)
    bases = []
    lines = []
    for index in range(count):
        path = os.path.join(out, "%05d.zip" % index)
        if bases and index % 3 != 0:
            with open(path, "wb") as target:
                target.write(mutate(rng, rng.choice(bases)))
        elif rng.random() < 0.7:
            python_archive(rng, path)
        else:
            zip_tool_archive(rng, path)
        with open(path, "rb") as made:
            data = made.read()
        if index % 3 == 0:
            bases.append(data)
        lines.append("archive %s" % os.path.basename(path))
        names = python_view(path, lines)
        unzip_view(path, names or [], lines, names is None)
    with open(os.path.join(out, "peers.txt"), "w") as peers:
        peers.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
