#!/usr/bin/env python3
"""Synthetic copies of the game and reference data for the game-data tests.

    synth_copy.py copy OUT      the canonical copy: OUT/pc, OUT/mame, OUT/system
    synth_copy.py all OUT       the copy, its zips, the broken variants under
                                OUT/cases and OUT/expected.txt
    synth_copy.py zips OUT      reference archives (zipfile and Info-ZIP)
    synth_copy.py digests OUT   random buffers and their hashlib digests
    synth_copy.py hostile OUT   archives that would make a search work without
                                bound: OUT/links (30 links to one zip of 65,535
                                empty entries) and OUT/forged/forged.zip (65,535
                                entries on one local header whose data matches
                                a system file's size and CRC-32, not its SHA-1)

Everything is deterministic. Large files are sparse: a small random start
and zeros up to the exact size. The expected machine images are computed
here with conversions of our own, so the loader is checked against them.
"""
import hashlib
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

MIB = 1 << 20
PC_FILES = [  # name, size, bytes of random content at the start
    ("p1.bin", 0x500000, MIB + 0x10000),
    ("c1.bin", 0x3000000, 0x10000),
    ("s2.bin", 0x80000, 0x80000),
    ("m1.bin", 0x90000, 0x90000),
    ("v1.bin", 0x1000000, 0x10000),
]
MAME_FILES = [  # name, region, slot, size, random start
    ("kv4-p1.p1", 0, 0, MIB, None),
    ("kv4-p2.p2", 0, 1, 4 * MIB, None),
    ("kv4-m1.m1", 2, 0, 0x20000, 0x20000),
    ("kv4-v1.v1", 3, 0, 8 * MIB, 0x4000),
    ("kv4-v2.v2", 3, 1, 8 * MIB, 0x4000),
] + [("kv4-c%d.c%d" % (i, i), 4, i - 1, 8 * MIB, 0x4000) for i in range(1, 7)]
SYSTEM_FILES = ["sfix.sfix", "000-lo.lo", "vx-bios1.bin", "vx-bios2.bin"]
SYSTEM_SIZE = 0x20000

WINDOWS = [
    (0x000868, 0x000882), (0x001BF4, 0x001C7C), (0x001E26, 0x001E52), (0x003170, 0x0031AC),
    (0x0775A6, 0x0775B4), (0x0A8444, 0x0A84CC), (0x0A8E5A, 0x0A8E96), (0x00A746, 0x00A76C),
    (0x0B9C9C, 0x0B9D1C), (0x0B9D2E, 0x0B9D4C), (0x0B9FB4, 0x0B9FE2), (0x0BA182, 0x0BA18C),
    (0x0BA5D6, 0x0BA5F0), (0x0BA8DC, 0x0BA8F8), (0x0C4BC0, 0x0C4BD0), (0x0C522E, 0x0C5446),
    (0x081D0E, 0x081E08), (0x067A26, 0x067A76), (0x007E26, 0x007E4A),
]


def rand(seed, n):
    return random.Random(seed).randbytes(n)


def cart_image(name, limit):
    """An image of the test cartridge (KP_CART_DIR), in file order: the files
    hold every word low byte first."""
    folder = os.environ.get("KP_CART_DIR")
    path = os.path.join(folder, name) if folder else ""
    if not path or not os.path.isfile(path):
        return b""
    with open(path, "rb") as f:
        data = f.read()[:limit]
    return swap_words(data + b"\0" * (len(data) & 1))


def pc_contents():
    out = {}
    for i, (name, size, start) in enumerate(PC_FILES):
        out[name] = rand(100 + i, start)
    cart = cart_image("cart.bin", MIB)
    if cart:
        out["p1.bin"] = cart + out["p1.bin"][len(cart):]
    return out


def write_sparse(path, head, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(head[:size])
        f.truncate(size)


def mame_contents(pc):
    program = pc["p1.bin"] + b"\0" * (5 * MIB - len(pc["p1.bin"]))
    out = {"kv4-p1.p1": program[:MIB], "kv4-p2.p2": program[MIB : 5 * MIB].rstrip(b"\0")}
    for i, (name, region, slot, size, start) in enumerate(MAME_FILES):
        if start is not None:
            out[name] = rand(200 + i, start)
    return out


def system_contents():
    out = {name: rand(300 + i, SYSTEM_SIZE) for i, name in enumerate(SYSTEM_FILES)}
    bios = cart_image("bios.bin", SYSTEM_SIZE)
    if bios:
        out["vx-bios1.bin"] = bios + bytes(SYSTEM_SIZE - len(bios))
    return out


def write_copy(out):
    pc = pc_contents()
    for name, size, _ in PC_FILES:
        write_sparse(os.path.join(out, "pc", name), pc[name], size)
    mame = mame_contents(pc)
    for name, region, slot, size, _ in MAME_FILES:
        write_sparse(os.path.join(out, "mame", name), mame[name], size)
    for name, data in system_contents().items():
        write_sparse(os.path.join(out, "system", name), data, SYSTEM_SIZE)
    return pc, mame


# --- the conversions, written out on their own -------------------------------

def swap_words(b):
    b = bytearray(b)
    n = len(b) & ~1
    b[0:n:2], b[1:n:2] = b[1:n:2], b[0:n:2]
    return bytes(b)


def fix_convert(data):
    out = bytearray(len(data))
    for t in range(0, len(data) - 31, 32):
        for j in range(8):
            out[t + 4 * j] = data[t + 16 + j]
            out[t + 4 * j + 1] = data[t + 24 + j]
            out[t + 4 * j + 2] = data[t + j]
            out[t + 4 * j + 3] = data[t + 8 + j]
    return bytes(out)


def sprite_pair(first, second):
    out = bytearray(2 * len(first))
    for n in range(len(first) // 64):
        for r in range(16):
            for p in range(16):
                o = 64 * n + 2 * r + (32 if p < 8 else 0)
                k = 7 - (p % 8)
                v = ((first[o] >> k) & 1) | (((first[o + 1] >> k) & 1) << 1) \
                    | (((second[o] >> k) & 1) << 2) | (((second[o + 1] >> k) & 1) << 3)
                at = 128 * n + 8 * r + p // 2
                if p % 2 == 0:
                    out[at] = v
                else:
                    out[at] |= v << 4
    return bytes(out)


def pc_reorder(data):
    out = bytearray(len(data))
    s = lambda b: ((b << 4) | (b >> 4)) & 0xFF
    for i in range(0, len(data) - 3, 4):
        b0, b1, b2, b3 = data[i : i + 4]
        out[i : i + 4] = bytes((s(b3), s(b2), s(b1), s(b0)))
    return bytes(out)


def sha_padded(head, size):
    """SHA-256 of head followed by zeros up to size."""
    h = hashlib.sha256(head[:size])
    left = size - min(len(head), size)
    zeros = bytes(MIB)
    while left:
        n = min(left, MIB)
        h.update(zeros[:n])
        left -= n
    return h.hexdigest()


def windows_digest(program):
    return hashlib.sha256(b"".join(program[a:b] for a, b in WINDOWS)).hexdigest()


def expected(pc, mame, system):
    e = {}
    program = swap_words(pc["p1.bin"])
    e["pc.program"] = sha_padded(program, 0x500000)
    e["pc.tiles"] = sha_padded(pc_reorder(pc["c1.bin"]), 0x3000000)
    e["pc.fix_game"] = hashlib.sha256(fix_convert(pc["s2.bin"])).hexdigest()
    e["pc.z80"] = hashlib.sha256(pc["m1.bin"][0x10000:0x30000]).hexdigest()
    e["pc.adpcm"] = sha_padded(pc["v1.bin"], 0x1000000)
    e["fix_bios"] = hashlib.sha256(fix_convert(system["sfix.sfix"])).hexdigest()
    e["bios"] = hashlib.sha256(swap_words(system["vx-bios1.bin"])).hexdigest()
    e["bios_file"] = hashlib.sha256(system["vx-bios1.bin"]).hexdigest()
    e["zoom"] = hashlib.sha256(system["000-lo.lo"]).hexdigest()
    e["program_first_mib"] = sha_padded(pc["p1.bin"], MIB)
    e["windows"] = windows_digest(program + bytes(0x100000))
    tiles = hashlib.sha256()
    for a, b in (("kv4-c1.c1", "kv4-c2.c2"), ("kv4-c3.c3", "kv4-c4.c4"), ("kv4-c5.c5", "kv4-c6.c6")):
        tiles.update(sprite_pair(mame[a], mame[b]))
        tiles.update(bytes(2 * (8 * MIB - len(mame[a]))))
    e["mame.tiles"] = tiles.hexdigest()
    e["mame.program"] = e["pc.program"]
    e["mame.z80"] = hashlib.sha256(mame["kv4-m1.m1"]).hexdigest()
    e["mame.adpcm"] = hashlib.sha256(mame["kv4-v1.v1"] + bytes(8 * MIB - 0x4000)
                                     + mame["kv4-v2.v2"] + bytes(8 * MIB - 0x4000)).hexdigest()
    return e


# --- the copy in zips and the broken variants --------------------------------

def link(src, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    try:
        os.link(src, dst)
    except OSError:
        shutil.copyfile(src, dst)


def make_zip(path, files, method=zipfile.ZIP_DEFLATED):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", method, compresslevel=1 if method == zipfile.ZIP_DEFLATED else None) as z:
        for arcname, src in files:
            z.write(src, arcname)


def write_all(out):
    pc, mame = write_copy(out)
    system = system_contents()
    P = lambda n: os.path.join(out, "pc", n)
    M = lambda n: os.path.join(out, "mame", n)
    S = lambda n: os.path.join(out, "system", n)
    vantor = os.path.join(out, "vantor.zip")
    make_zip(vantor, [(n, S(n)) for n in SYSTEM_FILES])
    pc_names = [n for n, _, _ in PC_FILES]
    mame_names = [m[0] for m in MAME_FILES]
    C = lambda *parts: os.path.join(out, "cases", *parts)

    def pc_into(case, names=pc_names, sub=""):
        for n in names:
            link(P(n), C(case, sub, n) if sub else C(case, n))

    os.makedirs(C("empty"), exist_ok=True)
    pc_into("pc_ok")
    link(vantor, C("pc_ok", "vantor.zip"))
    make_zip(C("pc_zip", "korvan4.zip"), [("Data/rom/" + n, P(n)) for n in pc_names])
    link(vantor, C("pc_zip", "vantor.zip"))
    for n in pc_names:
        link(P(n), C("pc_caps", n.upper()))
    link(vantor, C("pc_caps", "vantor.zip"))
    for case, wrong in (("pc_wrong1", ["c1.bin"]), ("pc_wrong2", ["c1.bin", "v1.bin"]),
                        ("pc_p1_wrong", ["p1.bin"])):
        pc_into(case, [n for n in pc_names if n not in wrong])
        for n in wrong:
            size = dict((a, b) for a, b, _ in PC_FILES)[n]
            write_sparse(C(case, n), pc[n], size - 128)
        if case != "pc_p1_wrong":
            link(vantor, C(case, "vantor.zip"))
    pc_into("pc_split", ["p1.bin", "c1.bin", "s2.bin"], "a")
    pc_into("pc_split", ["m1.bin", "v1.bin"], "b")
    link(vantor, C("pc_split", "vantor.zip"))
    pc_into("pc_nosys")
    link(vantor, C("sysdir", "vantor.zip"))
    os.makedirs(C("sysdir_empty"), exist_ok=True)
    pc_into("pc_nobios")
    link(S("sfix.sfix"), C("pc_nobios", "sfix.sfix"))
    link(S("000-lo.lo"), C("pc_nobios", "000-lo.lo"))
    pc_into("pc_bios2")
    for n in ("sfix.sfix", "000-lo.lo", "vx-bios2.bin"):
        link(S(n), C("pc_bios2", n))
    pc_into("pc_unverified", [n for n in pc_names if n != "s2.bin"])
    changed = bytearray(pc["s2.bin"])
    changed[100] ^= 1
    write_sparse(C("pc_unverified", "s2.bin"), bytes(changed), 0x80000)
    link(vantor, C("pc_unverified", "vantor.zip"))
    link(vantor, C("only_vantor", "vantor.zip"))
    link(M("kv4-p1.p1"), C("two_mame", "kv4-p1.p1"))
    link(M("kv4-m1.m1"), C("two_mame", "kv4-m1.m1"))
    link(vantor, C("prefix_file", "vantor.zip"))
    with open(C("prefix_file", "korvan4_notes.txt"), "w") as f:
        f.write("notes\n")
    pc_into("pc_nosys_mame")
    for n in ("kv4-p1.p1", "kv4-p2.p2", "kv4-m1.m1", "kv4-v1.v1"):
        link(M(n), C("pc_nosys_mame", n))
    make_zip(C("mame_zip", "korvan4.zip"), [(n, M(n)) for n in mame_names])
    link(vantor, C("mame_zip", "vantor.zip"))
    for n in mame_names:
        link(M(n), C("mame_loose", n))
    for n in SYSTEM_FILES:
        link(S(n), C("mame_loose", n))
    for n in mame_names[1:]:
        link(M(n), C("mame_mod", n))
    changed = bytearray(mame["kv4-p1.p1"])
    changed[0x40000] ^= 0x80
    write_sparse(C("mame_mod", "kv4-p1.p1"), bytes(changed), MIB)
    link(vantor, C("mame_mod", "vantor.zip"))
    pc_into("pc_twice", pc_names, "a")
    pc_into("pc_twice", pc_names, "b")
    link(vantor, C("pc_twice", "vantor.zip"))

    with open(os.path.join(out, "expected.txt"), "w") as f:
        for k, v in sorted(expected(pc, mame, system).items()):
            f.write("%s %s\n" % (k, v))


# --- reference archives ------------------------------------------------------

def reference_sources(src):
    r = random.Random(7)
    text = "".join("line %d of a text that repeats itself, more or less: %s\n"
                   % (i, "abc" * (i % 7)) for i in range(4000)).encode()
    files = {
        "random.bin": r.randbytes(40000),
        "text.txt": text,
        "zeros.bin": bytes(300000),
        "empty.bin": b"",
        "one.bin": b"x",
        "sub/mixed.bin": b"".join(r.randbytes(300) + bytes(r.randrange(1, 3000)) for _ in range(100)),
    }
    for name, data in files.items():
        path = os.path.join(src, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return files


def patch(data, offset, fmt, value):
    b = bytearray(data)
    struct.pack_into(fmt, b, offset, value)
    return bytes(b)


def eocd(data):
    return data.rfind(b"PK\x05\x06")


def central(data):
    return data.find(b"PK\x01\x02")


def write_zips(out):
    src = os.path.join(out, "src")
    files = reference_sources(src)
    good = os.path.join(out, "good")
    os.makedirs(good, exist_ok=True)
    names = sorted(files)

    def pyzip(path, method, level=None, comment=b"", dirs=True):
        with zipfile.ZipFile(path, "w", method, compresslevel=level) as z:
            if dirs:
                z.writestr(zipfile.ZipInfo("sub/"), b"")
            for n in names:
                z.write(os.path.join(src, n), n)
            z.comment = comment

    pyzip(os.path.join(good, "py_stored.zip"), zipfile.ZIP_STORED, comment=b"a comment at the end")
    for level in range(10):
        pyzip(os.path.join(good, "py_deflate_%d.zip" % level), zipfile.ZIP_DEFLATED, level,
              comment=b"level %d" % level)
    if shutil.which("zip"):
        for level in range(10):
            path = os.path.abspath(os.path.join(good, "infozip_%d.zip" % level))
            subprocess.run(["zip", "-q", "-r", "-%d" % level, path] + names + ["sub"], cwd=src, check=True)
            subprocess.run(["zip", "-q", "-z", path], cwd=src, input=b"made by zip\n", check=True)

    edge = os.path.join(out, "edge")
    os.makedirs(edge, exist_ok=True)

    def put(name, data):
        with open(os.path.join(edge, name), "wb") as f:
            f.write(data)

    base_path = os.path.join(edge, "base.zip")
    with zipfile.ZipFile(base_path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("a.txt", b"hello, hello, hello, hello\n" * 50)
        z.writestr(zipfile.ZipInfo("b.bin"), bytes(range(256)) * 4)  # stored
    base = open(base_path, "rb").read()
    with zipfile.ZipFile(os.path.join(edge, "comment_max.zip"), "w") as z:
        z.writestr("a.txt", b"abc")
        z.comment = b"c" * 65535
    put("comment_far.zip", base + bytes(65536))
    with zipfile.ZipFile(os.path.join(edge, "long_name.zip"), "w") as z:
        z.writestr("n" * 300, b"long")
    e = eocd(base)
    put("count_high.zip", patch(patch(base, e + 8, "<H", 3), e + 10, "<H", 3))
    c = central(base)
    put("method12.zip", patch(base, c + 10, "<H", 12))
    second = base.find(b"PK\x01\x02", c + 4)
    put("stored_sizes.zip", patch(base, second + 20, "<I", 1000))
    put("crc_bad.zip", patch(base, c + 16, "<I", zlib.crc32(b"other")))
    put("truncated.zip", base[: len(base) // 2])
    put("cd_beyond.zip", patch(base, e + 16, "<I", len(base) + 10))
    put("size_huge.zip", patch(base, c + 24, "<I", 0xFFFFFFF0))
    put("local_beyond.zip", patch(base, c + 42, "<I", len(base) + 100))
    put("no_entries.zip", b"PK\x05\x06" + bytes(18))
    put("short.zip", b"PK\x05\x06" + bytes(10))
    flipped = bytearray(base)
    flipped[40] ^= 0x10  # inside the deflated data of a.txt
    put("flipped.zip", bytes(flipped))


# --- digests -----------------------------------------------------------------

def write_digests(out):
    os.makedirs(out, exist_ok=True)
    r = random.Random(11)
    lines = []
    for n in (0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4096, 65537, 1000003):
        data = r.randbytes(n)
        name = "rand_%d.bin" % n
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        lines.append("%s %08x %s %s\n" % (name, zlib.crc32(data), hashlib.sha1(data).hexdigest(),
                                          hashlib.sha256(data).hexdigest()))
    with open(os.path.join(out, "digests.txt"), "w") as f:
        f.writelines(lines)


def forge_crc(prefix, target):
    """prefix + 4 bytes whose CRC-32 is target: the CRC is affine in the
    last 32 bits, so the bytes solve a 32 x 32 system over GF(2)."""
    base = zlib.crc32(prefix + bytes(4))
    cols = [zlib.crc32(prefix + (1 << k).to_bytes(4, "little")) ^ base for k in range(32)]
    rows = [(cols[k], 1 << k) for k in range(32)]   # (image bits, chosen suffix bits)
    want, basis = target ^ base, {}
    for img, bits in rows:   # elimination on the images' highest bits
        for hb in sorted(basis, reverse=True):
            if img >> hb & 1:
                img ^= basis[hb][0]
                bits ^= basis[hb][1]
        if img:
            basis[img.bit_length() - 1] = (img, bits)
    suffix = 0
    for hb in sorted(basis, reverse=True):
        if want >> hb & 1:
            want ^= basis[hb][0]
            suffix ^= basis[hb][1]
    assert want == 0
    data = prefix + suffix.to_bytes(4, "little")
    assert zlib.crc32(data) == target
    return data


def raw_zip(path, data, method, names, crc, size):
    """One local header holding data; every central entry points at it."""
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0, crc, len(data), size, 1, 0) + b"x"
    central = bytearray()
    for n in names:
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0, crc, len(data),
                               size, len(n), 0, 0, 0, 0, 0, 0) + n
    start = len(local) + len(data)
    eocd = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(names), len(names), len(central), start, 0)
    with open(path, "wb") as f:
        f.write(local + data + bytes(central) + eocd)


def write_hostile(out):
    entries = 65535
    os.makedirs(os.path.join(out, "links"), exist_ok=True)
    os.makedirs(os.path.join(out, "forged"), exist_ok=True)
    names = [b"korvan4_%05d" % i for i in range(entries)]
    with zipfile.ZipFile(os.path.join(out, "empty.zip"), "w", zipfile.ZIP_STORED) as z:
        for n in names:
            z.writestr(n.decode(), b"")
    for i in range(30):
        dst = os.path.join(out, "links", "copy%02d.zip" % i)
        if not os.path.lexists(dst):
            os.symlink(os.path.join("..", "empty.zip"), dst)
    sfix = system_contents()["sfix.sfix"]
    data = forge_crc(bytes(SYSTEM_SIZE - 4), zlib.crc32(sfix))
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = c.compress(data) + c.flush()
    raw_zip(os.path.join(out, "forged", "forged.zip"), packed, 8, [b"f%05d.bin" % i for i in range(entries)],
            zlib.crc32(data), len(data))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("copy", "all", "zips", "digests", "hostile"):
        sys.stderr.write(__doc__)
        return 2
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    {"copy": write_copy, "all": write_all, "zips": write_zips, "digests": write_digests,
     "hostile": write_hostile}[sys.argv[1]](out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
