#!/usr/bin/env python3
"""By-hand check of the 2D base map against an independent DXF reader.

For each drawing, the elements the plug-in places (dump_placed_2d) are
matched with the entities ezdxf gives when it expands every block reference
(virtual entities, insert grids copy by copy): lines by their ends, polylines
by their vertices, circles and arcs by centre and radius, texts by their
position, each within the tolerance. Prints, per drawing, what matched, what
is left on either side, and the kinds ezdxf has that the plug-in does not
place.

    compare_2d_placement.py [--dump build/bench/dump_placed_2d] [--tolerance 1e-4]
        [--write-sample SAMPLE.dxf] FILE...

Needs ezdxf (python3-ezdxf); not part of the test suite.
"""
import argparse
import collections
import json
import math
import subprocess
import sys

import ezdxf
from ezdxf import recover
from ezdxf.math import Vec3

PLACED_KINDS = {"LINE": "line", "LWPOLYLINE": "polyline", "POLYLINE": "polyline", "CIRCLE": "circle",
                "ARC": "arc", "TEXT": "text"}


def xy(v):
    return [float(v[0]), float(v[1])]


def closed(numbers, is_closed):
    """A closed outline ends at its first vertex again, as the plug-in places it."""
    return numbers + numbers[:2] if is_closed and numbers else numbers


def tilted(entity):
    """Whether the entity's plane is tilted against the plan (its normal is
    neither (0, 0, 1) nor (0, 0, -1)), so that a circle there is an ellipse
    in the plan."""
    normal = Vec3(entity.dxf.get("extrusion", (0, 0, 1))).normalize()
    return not (abs(normal.x) < 1e-12 and abs(normal.y) < 1e-12)


def polyline_2d_points(entity):
    """The vertices of a 2D POLYLINE in WCS: in its plane, at its elevation."""
    ocs = entity.ocs()
    elevation = entity.dxf.elevation.z if entity.dxf.hasattr("elevation") else None
    for vertex in entity.vertices:
        location = vertex.dxf.location
        yield ocs.to_wcs(location if elevation is None else location.replace(z=elevation))


def reference_elements(path):
    """The placed kinds of ezdxf's expansion, as (kind, numbers) pairs, and a
    count of the other kinds it meets."""
    try:
        doc = ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        doc, _ = recover.readfile(path)
    elements, others, extras, ellipses = [], collections.Counter(), {}, []

    def walk(entity, depth):
        kind = entity.dxftype()
        if kind == "INSERT":
            if depth > 50:
                others["INSERT deeper than 50"] += 1
                return
            copies = list(entity.multi_insert()) if entity.mcount > 1 else [entity]
            for copy in copies:
                try:
                    for inner in copy.virtual_entities():
                        walk(inner, depth + 1)
                except Exception as error:  # a block ezdxf cannot expand
                    others["INSERT not expanded: " + type(error).__name__] += 1
            return
        if entity.dxf.get("layer", "0") == "DEFAULT":
            return
        if kind == "ELLIPSE" or (kind in ("CIRCLE", "ARC") and tilted(entity)):
            # A circle or arc under a non-uniform scale or in a tilted plane:
            # kept with its own dense outline in the plan and its ends, for the
            # check of the plug-in's polylines.
            points = [xy(p) for p in entity.flattening(1e-6)]
            ellipses.append(points)
            return
        if kind not in PLACED_KINDS:
            others[kind] += 1
            return
        if kind == "LINE":
            numbers = xy(entity.dxf.start) + xy(entity.dxf.end)
        elif kind == "LWPOLYLINE":
            numbers = closed([c for p in entity.vertices_in_wcs() for c in xy(p)], entity.closed)
        elif kind == "POLYLINE":
            if not entity.is_2d_polyline:
                others["POLYLINE 3D or mesh"] += 1
                return
            numbers = closed([c for p in polyline_2d_points(entity) for c in xy(p)], entity.is_closed)
        elif kind in ("CIRCLE", "ARC"):
            numbers = xy(entity.ocs().to_wcs(entity.dxf.center)) + [entity.dxf.radius]
            if kind == "ARC":
                ocs, centre, r = entity.ocs(), entity.dxf.center, entity.dxf.radius
                ends = [xy(ocs.to_wcs(centre + Vec3.from_deg_angle(entity.dxf.get(name, 0.0), r)))
                        for name in ("start_angle", "end_angle")]
                extras[len(elements)] = ends
        else:  # TEXT
            numbers = xy(entity.ocs().to_wcs(entity.dxf.insert))
            direction = entity.ocs().to_wcs(Vec3.from_deg_angle(entity.dxf.get("rotation", 0.0)))
            extras[len(elements)] = math.degrees(math.atan2(direction.y, direction.x))
        elements.append((PLACED_KINDS[kind], numbers))

    for entity in doc.modelspace():
        walk(entity, 0)
    return elements, others, extras, ellipses


def placed_elements(dump, path):
    out = subprocess.run([dump, path], capture_output=True, text=True, check=True).stdout
    elements, reports, extras = [], [], {}
    for line in out.splitlines():
        item = json.loads(line)
        if "report" in item:
            reports.append(item["report"])
            continue
        kind = item["kind"]
        if kind == "line":
            numbers = item["begin"] + item["end"]
        elif kind == "polyline":
            numbers = [c for p in item["points"] for c in p]
        elif kind in ("circle", "arc"):
            numbers = item["centre"] + [item["radius"]]
            if kind == "arc":
                (cx, cy), r = item["centre"], item["radius"]
                extras[len(elements)] = [[cx + r * math.cos(a), cy + r * math.sin(a)] for a in (item["begin"], item["end"])]
        elif kind == "text":
            numbers = item["at"]
        else:
            numbers = []
        elements.append((kind, numbers))
    return elements, reports, extras


def distance(a, b):
    if len(a) != len(b):
        return math.inf
    return max((abs(p - q) for p, q in zip(a, b)), default=0.0)


def match(ours, theirs, tolerance):
    """Pairs each of ours with an unmatched one of theirs of the same kind
    within the tolerance; answers the unmatched of both sides."""
    cell = max(tolerance * 100, 1e-3)
    buckets = collections.defaultdict(list)
    for index, (kind, numbers) in enumerate(theirs):
        key = (kind, round(numbers[0] / cell), round(numbers[1] / cell)) if len(numbers) >= 2 else (kind,)
        buckets[key].append(index)
    used = [False] * len(theirs)
    left, pairs = [], []
    for mine, (kind, numbers) in enumerate(ours):
        found = None
        if len(numbers) >= 2:
            cx, cy = round(numbers[0] / cell), round(numbers[1] / cell)
            keys = [(kind, cx + i, cy + j) for i in (-1, 0, 1) for j in (-1, 0, 1)]
        else:
            keys = [(kind,)]
        for key in keys:
            for index in buckets.get(key, ()):
                if not used[index] and distance(numbers, theirs[index][1]) <= tolerance:
                    found = index
                    break
            if found is not None:
                break
        if found is None:
            left.append((kind, numbers))
        else:
            used[found] = True
            pairs.append((mine, found))
    return left, [theirs[i] for i in range(len(theirs)) if not used[i]], pairs


def off_curve(point, curve):
    """The distance of a point from a dense outline."""
    best = math.inf
    for (ax, ay), (bx, by) in zip(curve, curve[1:]):
        dx, dy = bx - ax, by - ay
        t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((point[0] - ax) * dx + (point[1] - ay) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(point[0] + 0.0 - (ax + t * dx), point[1] - (ay + t * dy)))
    return best


def explain_curves(left_ours, left_theirs, ellipses, tolerance):
    """Unmatched placed polylines that are ezdxf's ellipses (every point within
    1 mm of the curve, the same ends), or whose edges are ezdxf's lines and
    elliptic arcs (an outline with bulges or widths under a non-uniform
    scale, which ezdxf splits); prints them and answers what is left."""
    used_ellipses, used_lines, kept = set(), set(), []
    lines = [(i, n) for i, (k, n) in enumerate(left_theirs) if k == "line"]
    ends = lambda curve: curve[0] + curve[-1]
    for kind, numbers in left_ours:
        points = [numbers[i:i + 2] for i in range(0, len(numbers), 2)]
        if kind != "polyline":
            kept.append((kind, numbers))
            continue
        found = None
        for e, curve in enumerate(ellipses):
            # Either way round: a mirror reverses an arc's sense. A whole
            # ellipse may start anywhere on it.
            whole = distance(points[0], points[-1]) <= tolerance and distance(curve[0], curve[-1]) <= tolerance
            if e in used_ellipses or (not whole and min(distance(points[0] + points[-1], ends(curve)),
                                                        distance(points[-1] + points[0], ends(curve))) > tolerance):
                continue
            # The vertices and the middles of the chords between them.
            middles = [[(a[0] + b[0]) / 2, (a[1] + b[1]) / 2] for a, b in zip(points, points[1:])]
            worst = max(off_curve(p, curve) for p in points + middles)
            if worst <= 1e-3:
                found = e
                print("  placed polyline of %d points on ezdxf's ellipse, chords at most %.2g off" % (len(points), worst))
                break
        if found is not None:
            used_ellipses.add(found)
            continue
        edges, chain = list(zip(points, points[1:])), set()
        for a, b in edges:
            for i, n in lines:
                if i not in used_lines and i not in chain and min(distance(a + b, n), distance(b + a, n)) <= tolerance:
                    chain.add(i)
                    break
            else:
                for e, curve in enumerate(ellipses):
                    if e not in used_ellipses and min(distance(a + b, ends(curve)), distance(b + a, ends(curve))) <= tolerance:
                        used_ellipses.add(e)
                        break
                else:
                    chain = None
                    break
        if chain is None:
            kept.append((kind, numbers))
        else:
            used_lines |= chain
            print("  placed polyline of %d points whose edges ezdxf splits into lines and elliptic arcs" % len(points))
    if len(used_ellipses) < len(ellipses):
        print("  ezdxf ellipses not placed: %d" % (len(ellipses) - len(used_ellipses)))
    return kept, [item for i, item in enumerate(left_theirs) if i not in used_lines]


def nearest(item, pool):
    kind, numbers = item
    best = min((distance(numbers, other[1]), other) for other in pool if other[0] == kind) if any(
        other[0] == kind for other in pool) else (math.inf, None)
    return best


def short(numbers, n=6):
    text = ", ".join("%.6g" % v for v in numbers[:n])
    return "[" + text + (", ..." if len(numbers) > n else "") + "] (%d numbers)" % len(numbers)


def write_sample(path):
    """A drawing of rotated, scaled, mirrored and nested block references
    (with base points, an insert grid and a non-uniform scale of a circle and
    an arc) around lines, outlines with bulges and widths, circles, arcs and
    texts."""
    doc = ezdxf.new("R2000")
    inner = doc.blocks.new("INNER", base_point=(1.5, -2.0))
    inner.add_line((0, 0), (3, 1))
    inner.add_lwpolyline([(0, 0, 0.5, 0.5, 0), (2, 0, 0, 0, 0.4), (2, 2), (0, 2)], format="xyseb", close=True)
    inner.add_circle((1, 1), 0.75)
    inner.add_arc((1, 1), 1.25, 20, 200)
    inner.add_text("inner", dxfattribs={"insert": (0.5, 0.25), "rotation": 15})
    outer = doc.blocks.new("OUTER", base_point=(-4, 3))
    outer.add_line((-4, 3), (2, 5))
    outer.add_blockref("INNER", (2, 1), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})
    outer.add_blockref("INNER", (-3, -1), dxfattribs={"xscale": -1, "yscale": 1, "rotation": 75})
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (4, 0, 0.3), (4, 3), (0, 3)], format="xyb", close=True)
    msp.add_blockref("INNER", (10, 10))
    msp.add_blockref("INNER", (20, 5), dxfattribs={"rotation": 37.5})
    msp.add_blockref("INNER", (30, 5), dxfattribs={"xscale": 0.5, "yscale": 0.5, "rotation": -120})
    msp.add_blockref("INNER", (40, 5), dxfattribs={"xscale": 1, "yscale": -1, "rotation": 10})
    msp.add_blockref("INNER", (50, 5), dxfattribs={"xscale": 3, "yscale": 1, "rotation": 25})
    msp.add_blockref("OUTER", (60, 20), dxfattribs={"xscale": 1.25, "yscale": 1.25, "rotation": 140})
    msp.add_blockref("OUTER", (80, 20), dxfattribs={"xscale": -0.8, "yscale": 0.8, "rotation": 200})
    msp.add_blockref("INNER", (0, 40), dxfattribs={"rotation": 15}).grid(size=(2, 3), spacing=(5, 7))
    msp.add_blockref("OUTER", (0, 80), dxfattribs={"rotation": 20}).grid(size=(5, 5), spacing=(30, 25))
    # Entity planes: flipped (as mirroring writes them) and tilted, at map
    # coordinates and near the origin, alone and in block references.
    flip = {"extrusion": (0, 0, -1)}
    tilt = {"extrusion": (0.021, 0.324, 0.946)}
    planar = doc.blocks.new("PLANAR", base_point=(0.5, 0.5, 0.25))
    planar.add_circle((1, 1), 0.5, dxfattribs=flip)
    planar.add_arc((2, 1, 0.5), 0.75, 30, 160, dxfattribs=flip)
    planar.add_text("flipped", dxfattribs={"insert": (1, 2, 0.5), **flip})
    planar.add_lwpolyline([(0, 0), (2, 0), (2, 1)], dxfattribs={"elevation": 0.75, **flip})
    planar.add_line((0, 0, 1), (1, 1, 2))
    planar.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1)], close=True, dxfattribs={"elevation": 0.3, **tilt})
    planar.add_polyline2d([(0, 0), (1, 0.5), (3, 0)], dxfattribs={"elevation": (0, 0, 0.4), **flip})
    for east, north in ((0.0, 0.0), (600000.0, 6600000.0)):
        msp.add_text("Top", dxfattribs={"insert": (-east - 2119.04, north + 1686.08), **flip})
        msp.add_circle((-east - 5, north + 6), 2, dxfattribs=flip)
        msp.add_arc((-east - 1, north + 1), 3, 10, 100, dxfattribs=flip)
        msp.add_lwpolyline([(-east, north), (-east - 4, north), (-east - 4, north + 3)], dxfattribs=flip)
        msp.add_blockref("PLANAR", (-east - 100, north + 50), dxfattribs=flip)
        msp.add_blockref("PLANAR", (-east - 120, north + 50, 3), dxfattribs={"rotation": 30, **flip}).grid(
            size=(2, 2), spacing=(4, 6))
        msp.add_blockref("PLANAR", (east + 10, north + 20, 5),
                         dxfattribs={"xscale": 1.5, "yscale": 1.5, "zscale": 2, "rotation": 45, **tilt})
        msp.add_lwpolyline([(east, north), (east + 5, north), (east + 5, north + 5)],
                           dxfattribs={"elevation": 2, **tilt})
        msp.add_circle((east + 3, north + 3, 1), 2.5, dxfattribs=tilt)
    doc.saveas(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--write-sample", metavar="FILE", help="write the sample drawing of block references first")
    parser.add_argument("--dump", default="build/bench/dump_placed_2d")
    parser.add_argument("--tolerance", type=float, default=1e-4)
    parser.add_argument("--examples", type=int, default=3)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    if args.write_sample:
        write_sample(args.write_sample)
        args.files.append(args.write_sample)
    all_equal = True
    for path in args.files:
        ours, reports, our_extras = placed_elements(args.dump, path)
        try:
            theirs, others, their_extras, ellipses = reference_elements(path)
        except Exception as error:
            print("%s: ezdxf cannot read it (%s); placed %d" % (path, error, len(ours)))
            continue
        left_ours, left_theirs, pairs = match(ours, theirs, args.tolerance)
        # Matched arcs: the same two ends (in either order, a mirror swaps
        # them); matched texts: ezdxf's direction, which the plug-in does not
        # carry over.
        arcs_off, turned_texts = 0, collections.Counter()
        for mine, found in pairs:
            if ours[mine][0] == "arc":
                a, b = our_extras[mine], their_extras[found]
                if min(distance(a[0] + a[1], b[0] + b[1]), distance(a[0] + a[1], b[1] + b[0])) > args.tolerance:
                    arcs_off += 1
            elif ours[mine][0] == "text":
                degrees = round(their_extras[found], 6) % 360.0
                if degrees != 0.0:
                    turned_texts[degrees] += 1
        counts = collections.Counter(k for k, _ in ours)
        print("%s: placed %d %s, ezdxf %d; unmatched placed %d, unmatched ezdxf %d" % (
            path, len(ours), dict(counts), len(theirs), len(left_ours), len(left_theirs)))
        if reports:
            print("  reports: %s" % reports)
        if arcs_off:
            all_equal = False
            print("  matched arcs with other ends: %d" % arcs_off)
        if turned_texts:
            print("  texts ezdxf turns (placed unturned), by degrees: %s" % dict(turned_texts))
        if others:
            print("  ezdxf kinds not placed: %s" % dict(others))
        left_ours, left_theirs = explain_curves(left_ours, left_theirs, ellipses, args.tolerance)
        for side, left, pool in (("placed", left_ours, theirs), ("ezdxf", left_theirs, ours)):
            by_kind = collections.Counter(k for k, _ in left)
            if by_kind:
                all_equal = False
                print("  unmatched %s by kind: %s" % (side, dict(by_kind)))
            for item in left[:args.examples]:
                gap, other = nearest(item, pool)
                print("    %s %s %s; nearest %s at %.3g" % (side, item[0], short(item[1]),
                                                          short(other[1]) if other else "-", gap))
    return 0 if all_equal else 1


if __name__ == "__main__":
    sys.exit(main())
