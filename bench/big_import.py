#!/usr/bin/env python3
"""The big import, run by hand: a workspace whose import folder holds a map
package with a large terrain (an n by n height field one metre apart, two
faces a cell, in tiles of at most 180 by 180 vertices), an area outline of k
points along its border and a generated DXF base map of about the size asked
for, beside the sample package's other files.

    bench/big_import.py --workspace WS --sample-tool build/tools/quorvik-make-package \
        [--terrain 500] [--outline 2000] [--dxf-mb 50] [--materials N]
    /usr/bin/time -v build/HostSim/app/strucora-sim --workspace WS --answers WS/answers.json --clock 1700000000 menu 32502

The drawing is the one of bench/dxf_drawing.hpp: lines, polylines, arcs,
circles, texts and block references on 20 layers.
"""
import argparse
import math
import os
import shutil
import struct
import subprocess


def chunk(chunk_id, payload):
    return struct.pack("<HI", chunk_id, 6 + len(payload)) + payload


def height(x, y):
    return 40.0 + 3.0 * math.sin(x / 7.0) + 2.0 * math.cos(y / 5.0)


def tile(columns, rows, x0, y0):
    points = bytearray(struct.pack("<H", columns * rows))
    for r in range(rows):
        for c in range(columns):
            x, y = x0 + c, y0 + r
            points += struct.pack("<fff", x, y, height(x, y))
    faces = bytearray(struct.pack("<H", 2 * (columns - 1) * (rows - 1)))
    for r in range(rows - 1):
        for c in range(columns - 1):
            v = r * columns + c
            faces += struct.pack("<4H", v, v + 1, v + columns, 0)
            faces += struct.pack("<4H", v + 1, v + columns + 1, v + columns, 0)
    mesh = chunk(0x4110, bytes(points)) + chunk(0x4120, bytes(faces))
    return chunk(0x4000, b"grid\0" + chunk(0x4100, mesh))


def terrain_model(n):
    objects = b"".join(
        tile(min(180, n - c), min(180, n - r), float(c), float(r)) for r in range(0, n, 180) for c in range(0, n, 180)
    )
    return chunk(0x4D4D, chunk(0x3D3D, objects))


def material_model(count):
    """A building of `count` materials, each on one triangle of its own."""
    materials = b"".join(chunk(0xAFFF, chunk(0xA000, b"Material %d\0" % m)) for m in range(count))
    objects = b""
    for first in range(0, count, 20000):
        faces = min(20000, count - first)
        points = struct.pack("<H", 3 * faces) + b"".join(
            struct.pack("<9f", f, 0, 0, f + 1, 0, 0, f, 1, 1) for f in range(faces))
        groups = b"".join(chunk(0x4130, b"Material %d\0" % (first + f) + struct.pack("<HH", 1, f)) for f in range(faces))
        face_list = struct.pack("<H", faces) + b"".join(struct.pack("<4H", 3 * f, 3 * f + 1, 3 * f + 2, 0) for f in range(faces))
        mesh = chunk(0x4110, points) + chunk(0x4120, face_list + groups)
        objects += chunk(0x4000, b"house\0" + chunk(0x4100, mesh))
    return chunk(0x4D4D, chunk(0x3D3D, materials + objects))


def area_json(n, k):
    side = float(n - 1)
    points = []
    for i in range(k + 1):
        a = 2 * math.pi * (i % k) / k
        r = side * (0.45 + 0.02 * math.sin(7 * a))
        points.append("[%r, %r]" % (side / 2 + r * math.cos(a), side / 2 + r * math.sin(a)))
    return '{\n  "type": "Polygon",\n  "coordinates": [\n    [\n      ' + ",\n      ".join(points) + "\n    ]\n  ]\n}\n"


def drawing(megabytes):
    """The drawing of bench/dxf_drawing.hpp, to about the size asked for."""
    out = []
    size = 0

    def w(code, value):
        nonlocal size
        text = "%d\n%s\n" % (code, value if isinstance(value, str) else repr(float(value)))
        out.append(text)
        size += len(text)

    def layer(i):
        return "layer-%d" % (i % 20)

    def block(i):
        return "block-%d" % i

    blocks = 500
    for g in [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1015"), (9, "$EXTMAX"), (10, 1e5), (20, 1e5),
              (0, "ENDSEC"), (0, "SECTION"), (2, "TABLES"), (0, "TABLE"), (2, "LAYER"), (70, 20.0)]:
        w(*g)
    for i in range(20):
        w(0, "LAYER"); w(2, layer(i)); w(70, 0.0); w(62, 7.0); w(6, "CONTINUOUS")
    w(0, "ENDTAB"); w(0, "ENDSEC"); w(0, "SECTION"); w(2, "BLOCKS")
    for b in range(blocks):
        w(0, "BLOCK"); w(8, "0"); w(2, block(b)); w(70, 0.0); w(10, 0.0); w(20, 0.0); w(30, 0.0)
        for k in range(4):
            w(0, "LINE"); w(8, layer(k)); w(10, k * 1.5); w(20, k * 2.5); w(30, 0.0)
            w(11, k + 3.25); w(21, k + 4.75); w(31, 0.0)
        w(0, "ARC"); w(8, layer(b)); w(10, 1.0); w(20, 2.0); w(40, 3.5); w(50, 0.0); w(51, 90.0)
        if b % 5 != 4:
            w(0, "INSERT"); w(8, layer(b)); w(2, block(b + 1)); w(10, 1.0); w(20, 1.0); w(41, 1.0); w(42, 1.0)
        w(0, "ENDBLK")
    w(0, "ENDSEC"); w(0, "SECTION"); w(2, "ENTITIES")
    i = 0
    while size < megabytes << 20:
        x, y = i * 0.125, i * 0.0625
        w(0, "LINE"); w(8, layer(i)); w(10, x); w(20, y); w(30, 0.0); w(11, x + 10.5); w(21, y + 3.25); w(31, 0.0)
        w(0, "LWPOLYLINE"); w(8, layer(i)); w(90, 8.0); w(70, 1.0)
        for v in range(8):
            w(10, x + v); w(20, y + v * 0.5)
        w(0, "POLYLINE"); w(8, layer(i)); w(66, 1.0); w(10, 0.0); w(20, 0.0); w(30, 0.0); w(70, 0.0)
        for v in range(6):
            w(0, "VERTEX"); w(8, layer(i)); w(10, x - v); w(20, y + v); w(30, 0.0)
        w(0, "SEQEND"); w(8, layer(i))
        w(0, "ARC"); w(8, layer(i)); w(10, x); w(20, y); w(30, 0.0); w(40, 2.5); w(50, 30.0); w(51, 150.0)
        w(0, "CIRCLE"); w(8, layer(i)); w(10, x); w(20, y); w(30, 0.0); w(40, 1.25)
        w(0, "TEXT"); w(8, layer(i)); w(10, x); w(20, y); w(30, 0.0); w(40, 2.0); w(1, "Sample text %d" % i)
        if i % 10 == 0:
            w(0, "INSERT"); w(8, layer(i)); w(2, block(i % blocks)); w(10, x); w(20, y); w(30, 0.0)
        i += 1
    w(0, "ENDSEC"); w(0, "EOF")
    return "".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--workspace", required=True)
    parser.add_argument("--sample-tool", required=True)
    parser.add_argument("--terrain", type=int, default=500, help="vertices along each side")
    parser.add_argument("--outline", type=int, default=2000, help="points of the area outline")
    parser.add_argument("--dxf-mb", type=int, default=50, help="size of the base map, 0 for none")
    parser.add_argument("--materials", type=int, default=0, help="materials of the building model (default: the sample's)")
    args = parser.parse_args()

    ws = args.workspace
    shutil.rmtree(ws, ignore_errors=True)
    imports = os.path.join(ws, "Import", "Quorvik")
    os.makedirs(imports)
    os.makedirs(os.path.join(ws, "Documents", "Quorvik"))
    subprocess.run([args.sample_tool, "--unpacked", "--output", imports, "--name", "Big"], check=True)
    package = os.path.join(imports, "Big", "3D-modell")
    with open(os.path.join(package, "3ds", "Terreng.3ds"), "wb") as f:
        f.write(terrain_model(args.terrain))
    with open(os.path.join(package, "Area.json"), "w") as f:
        f.write(area_json(args.terrain, args.outline))
    if args.materials > 0:
        with open(os.path.join(package, "3ds", "Bygning.3ds"), "wb") as f:
            f.write(material_model(args.materials))
    dxf = os.path.join(package, "Basiskart", "Alle data.dxf")
    if args.dxf_mb > 0:
        with open(dxf, "w") as f:
            f.write(drawing(args.dxf_mb))
    elif os.path.exists(dxf):
        os.remove(dxf)
    keys = ["terrain", "houses", "roads", "fences", "customobj", "water", "vegetation", "customs_2d"]
    with open(os.path.join(ws, "Documents", "Quorvik", "terrainsettings.txt"), "w") as f:
        f.write("".join("[include_%s=1]\n" % key for key in keys))
    with open(os.path.join(ws, "answers.json"), "w") as f:
        f.write('[{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},'
                ' {"dialog": 32508, "do": [{"click": 1}]}]\n')


if __name__ == "__main__":
    main()
