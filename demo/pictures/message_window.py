"""Draws the message window's pictures of the sample story: the window skins
0 (framed) and 1 (simple) with their masks and hit mask, the click-wait icon
and the novel-mode window. Writes PNG files and a list of encode commands
("zel"/"msk" lines) into the output folder.

usage: message_window.py OUTDIR"""
import os
import sys

from pngwrite import write_png

W, H = 1280, 224


def lerp(a, b, t):
    return int(a + (b - a) * t)


def skin_base(style):
    rows, mask = [], []
    for y in range(H):
        t = y / (H - 1)
        if style == 0:
            c = (lerp(22, 8, t), lerp(34, 14, t), lerp(70, 38, t))
            m = 235
            if 10 <= y <= 11 or H - 12 <= y <= H - 11:
                c, m = (170, 190, 235), 255
            if y < 4:
                m = 60 * y
        else:
            c = (lerp(40, 30, t), lerp(40, 30, t), lerp(46, 36, t))
            m = 200
        row = bytes(c) * W
        if style == 0:
            # A faint vertical rule left of the text column.
            row = bytearray(row)
            for x in (300, 301):
                row[x * 3:x * 3 + 3] = bytes((90, 110, 160))
            row = bytes(row)
        rows.append(row)
        mask.append(bytes([m]) * W)
    return rows, mask


def box(w, h, colour, alpha):
    return [bytes(colour) * w for _ in range(h)], [bytes([alpha]) * w for _ in range(h)]


def name_plate(style):
    w, h = 220, 36
    rows, mask = [], []
    for y in range(h):
        if y >= h - 3:
            rows.append(bytes((150, 180, 235) if style == 0 else (180, 180, 180)) * w)
            mask.append(bytes([lerp(220, 40, x / (w - 1)) for x in range(w)]))
        else:
            rows.append(bytes((0, 0, 0)) * w)
            mask.append(bytes(w))
    return rows, mask


def icon(kind):
    w, h = 56, 20
    rows, mask = [], []
    for y in range(h):
        r, m = bytearray(), bytearray()
        for x in range(w):
            # Two (skip) or one (auto) right-pointing triangles.
            count = 2 if kind == "skip" else 1
            inside = False
            for k in range(count):
                x0 = 8 + k * 18
                if x0 <= x < x0 + 16 and abs(y - h / 2) < (x0 + 16 - x) * 0.6:
                    inside = True
            r += bytes((240, 230, 160) if inside else (0, 0, 0))
            m.append(230 if inside else 0)
        rows.append(bytes(r))
        mask.append(bytes(m))
    return rows, mask


def click_wait():
    w, h = 36 * 8, 27
    bounce = [0, 1, 2, 3, 4, 3, 2, 1]
    rows = [bytearray(bytes((0, 0, 0)) * w) for _ in range(h)]
    mask = [bytearray(w) for _ in range(h)]
    for f in range(8):
        top = 6 + bounce[f]
        for y in range(top, top + 12):
            half = (top + 12 - y) * 0.75
            for x in range(36):
                d = abs(x + 0.5 - 18)
                if d <= half:
                    px = f * 36 + x
                    rows[y][px * 3:px * 3 + 3] = bytes((250, 215, 120))
                    mask[y][px] = 255 if d <= half - 1 else 128
    return [bytes(r) for r in rows], [bytes(m) for m in mask]


def novel_window():
    w, h = 1280, 720
    rows, mask = [], []
    for y in range(h):
        rows.append(bytes((6, 8, 20)) * w)
        if 16 <= y < 704:
            edge = min(y - 16, 703 - y, 12) / 12
            line = bytearray(w)
            for x in range(300, 1264):
                e = min(edge, min(x - 300, 1263 - x, 12) / 12)
                line[x] = int(190 * e)
            mask.append(bytes(line))
        else:
            mask.append(bytes(w))
    return rows, mask


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    cmds = []

    def put(name, picture, x=0, y=0):
        rows, m = picture
        w = len(m[0])
        write_png(os.path.join(out, name + ".png"), w, len(rows), rows)
        write_png(os.path.join(out, name + "_m.png"), w, len(m), m, grey=True)
        return "%s.png@%d,%d" % (name, x, y), "%s_m.png@%d,%d" % (name, x, y)

    for style in (0, 1):
        pics, masks = [], []
        frames = [(skin_base(style), 0, 0)]
        # Frames 2-34: the message-bar buttons' states (disabled, normal,
        # hover for ten buttons, three active frames), small plates on the right.
        for i in range(33):
            b = i % 10
            shade = (60, 70, 90) if i < 10 else (110, 130, 170) if i < 20 else (170, 200, 250)
            frames.append((box(22, 14, shade, 200), 1004 + b * 26, 196))
        frames.append((name_plate(style), 262, 40))
        frames.append((icon("skip"), 1196, 8))
        frames.append((icon("auto"), 1130, 8))
        for i, (picture, x, y) in enumerate(frames):
            p, m = put("skin%d_%02d" % (style, i + 1), picture, x, y)
            pics.append(p)
            masks.append(m)
        cmds.append("zel WinBase%d.zel %s" % (style, " ".join(pics)))
        cmds.append("msk WinBase%d.msk %s" % (style, " ".join(masks)))
        hit = [bytes(W) for _ in range(H)]
        write_png(os.path.join(out, "winip%d.png" % style), W, H, hit, grey=True)
        cmds.append("msk Winip%d.msk winip%d.png" % (style, style))
    p, m = put("clkwait", click_wait())
    cmds.append("zel clkwait.zel " + p.split("@")[0])
    cmds.append("msk clkwait.msk " + m.split("@")[0])
    p, m = put("novel", novel_window())
    cmds.append("zel novel.zel " + p.split("@")[0])
    cmds.append("msk novel.msk " + m.split("@")[0])
    with open(os.path.join(out, "message_window.cmds"), "w") as f:
        f.write("\n".join(cmds) + "\n")


if __name__ == "__main__":
    main()
