#!/usr/bin/env python3
"""Makes the small seed files of the archive and picture fuzz targets.

Run from the repository root after a build: python3 fuzz/make_files_seeds.py
It writes pictures as PNG here and turns them into archives, pictures, masks,
chip pictures and filter files with the asset tool.
"""
import os
import struct
import subprocess
import tempfile
import zlib

TOOL = os.environ.get("KELT_ASSET", "build/tools/kelt-asset")
CORPUS = "fuzz/corpus"


def png(width, height, color_type, pixel):
    """A PNG of 8-bit channels; pixel(x, y) gives the channel bytes."""
    raw = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


def put(target, name, data):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    with open(os.path.join(CORPUS, target, name), "wb") as f:
        f.write(data)


def tool(*args):
    subprocess.run([TOOL, *args], check=True)


def main():
    work = tempfile.mkdtemp()
    p = lambda name: os.path.join(work, name)
    rgb = png(8, 6, 2, lambda x, y: (x * 30, y * 40, (x + y) * 9))
    small = png(3, 2, 2, lambda x, y: (0, 255, 0) if x == 1 else (x * 80, y * 100, 7))
    grey = png(5, 4, 0, lambda x, y: ((x * 50 + y * 13) % 256,))
    rgba = png(4, 3, 6, lambda x, y: (x * 60, y * 80, 30, 255 - x * 40))
    bw = png(11, 3, 0, lambda x, y: (255 if (x + y) % 3 == 0 else 0,))
    for name, data in (("rgb.png", rgb), ("small.png", small), ("grey.png", grey), ("rgba.png", rgba),
                       ("bw.png", bw)):
        with open(p(name), "wb") as f:
            f.write(data)
    tool("zel-encode", p("pic.zel"), p("rgb.png"), p("small.png") + "@2,1,key")
    tool("zel-encode", "--8bit", p("pal.zel"), p("small.png"))
    tool("msk-encode", p("m.msk"), p("grey.png"), p("grey.png") + "@1,1")
    tool("zom-encode", p("c.zom"), p("rgba.png"), p("rgba.png"))
    tool("fil-encode", p("f.fil"), p("bw.png"))
    tool("arc-pack", p("seed.arc"), p("pic.zel"), p("m.msk"), p("small.png"), p("f.fil"))
    read = lambda name: open(p(name), "rb").read()
    put("zel_reader_fuzz", "pic.zel", read("pic.zel"))
    put("zel_reader_fuzz", "pal.zel", read("pal.zel"))
    put("zel_reader_fuzz", "mask.msk", read("m.msk"))
    put("zom_reader_fuzz", "chip.zom", read("c.zom"))
    put("zom_reader_fuzz", "pal.zel", read("pal.zel"))
    put("fil_reader_fuzz", "bits.fil", read("f.fil"))
    put("png_reader_fuzz", "rgb.png", rgb)
    put("png_reader_fuzz", "grey.png", grey)
    put("arc_lookup_fuzz", "seed.arc", read("seed.arc"))
    # Destination size (two bytes, little-endian), then the stream.
    put("lzss_decode_fuzz", "abc", b"\x03\x00" + bytes([0x07, 0x61, 0x62, 0x63, 0x00, 0x00]))
    put("lzss_decode_fuzz", "abc4", b"\x0c\x00" + bytes([0x07, 0x61, 0x62, 0x63, 0x00, 0x17, 0x00, 0x00]))
    fil = read("f.fil")
    put("lzss_decode_fuzz", "fil", b"\x40\x00" + fil[12:])
    tool("demo-clickmap", p("map"))
    put("clickmap_table_fuzz", "crossing.tbl", read("map/crossing.tbl"))
    # An effect's step table that loops for ever, and one that plays once.
    tool("mat-encode", p("loop.mat"), "-1", "3", "1", "0", "0,100 1,80 2,60 1,80")
    tool("mat-encode", p("once.mat"), "2", "0", "0", "2", "5,40 29,0")
    put("mat_file_fuzz", "loop.mat", read("loop.mat"))
    put("mat_file_fuzz", "once.mat", read("once.mat"))
    # A looping, crossfading sequence beside one that plays once and ends
    # with a still entry.
    tool("anm-encode", p("lamp.anm"), "lantern", "L1,100,50 2,100 3,100,20", "4,60 0,30")
    put("anm_file_fuzz", "lamp.anm", read("lamp.anm"))


if __name__ == "__main__":
    main()
