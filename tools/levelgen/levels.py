#!/usr/bin/env python3
"""Authoring aid for the campaign: writes data/levels/Level1..29.json.

The JSON files are the content; this script is how they were laid out, so a
designer can change a curve or a pool here and write them all again:
    tools/levelgen/levels.py [--out data/levels]
Roads are short control polylines (the game resamples them); roads that
share an entry or an exit start or end on the very same point.
"""
import argparse, json, math, os, random

ROADS = {1: 1, 2: 1, 3: 2, 5: 2, 22: 6, 25: 6, 27: 6, 28: 6, 23: 8, 24: 5, 26: 5, 29: 5}
UNITS = os.path.join(os.path.dirname(__file__), '..', '..', 'data', 'units')

# Placed by the level scripts (design grid): roads pass near, posts keep clear.
SCRIPTED = {
    2: [(474, 107), (577, 304), (310, 570)],
    3: [(330, 280)],
    4: [(195, 407), (196, 536), (174, 292)],
    5: [(538, 308), (395, 324), (467, 257)],
    6: [(294, 340), (320, 168)],
    9: [(420, 300)],
    10: [(208, 343), (110, 225), (208, 225), (60, 353)],
    11: [(400, 400), (744, 164), (111, 508), (633, 524), (711, 140), (101, 503), (607, 526), (666, 122),
         (709, 171), (668, 503), (641, 501), (95, 487), (118, 519)],
    13: [(386, 96), (358, 124), (436, 101), (303, 92), (407, 343)],
    14: [(372, 269), (486, 286), (404, 374), (446, 403)],
    16: [(754, 238), (754, 250)],
    18: [(615, 155)],
    20: [(440, 245), (440, 320), (381, 320), (381, 245), (412, 238)],
    23: [(621, 32), (772, 188), (791, 61)],
    25: [(25, 500)],
    27: [(184, 257)],
}
# Tower posts the level scripts build: a road passes within their reach but
# never over them.
# Level 4's statue counts as one: the monster it becomes must be in reach.
SCRIPTED_POSTS = {4: [(174, 292)], 5: [(538, 308), (395, 324), (467, 257)], 6: [(294, 340)], 13: [(407, 343)],
                  14: [(446, 403)]}
POST_CLEAR = 45
# Points some road must pass close to, by level (where the script's units fight).
ATTRACT = {
    3: [(330, 230), (330, 340)],
    4: [(230, 330), None],
    5: [(460, 190), (470, 395)],
    6: [(300, 270), (330, 220)],
    13: [(380, 190), (420, 280)],
    14: [(430, 320), (400, 230)],
    16: [(600, 238)],
    23: [(600, 120)],
}

# Enemy families, introduced a few at a time: level -> new types.
INTRO = {
    1: [34, 32], 2: [30], 3: [52, 43], 4: [41, 54], 5: [36, 44], 6: [47, 49], 7: [48, 37],
    8: [35, 33], 9: [39, 46], 10: [40, 38], 11: [91, 31], 12: [55, 51], 13: [42, 45], 14: [53, 62],
    15: [94, 95], 16: [96, 98], 17: [92, 93], 18: [99, 101], 19: [56, 102], 20: [57, 103],
    21: [50, 110], 22: [104, 108], 23: [109, 113], 24: [111, 112], 25: [134], 26: [135],
    27: [136], 28: [], 29: [],
}
# The bosses come where the level scripts bring them (the statue monster of
# level 4); a boss in a wave would take more lives than a level has.
FLYERS = {31, 41, 47, 55, 56}
# Units that raise or breed others come in small groups.
SPAWNERS = {31: 2, 33: 2, 38: 3, 62: 3}


def unit(t):
    with open(os.path.join(UNITS, 'Man%d.json' % t)) as f:
        return json.load(f)


def threat(t):
    # Health through armour, and a fast walker spends less time in reach.
    u = unit(t)
    return u['maxHp'] * (1 + 0.05 * u['armor']) * math.sqrt(max(u['speed'], 0.05) / 0.25)


# A road's first point carries its incoming-wave icon (100 screen units
# square, centred there), so entries start that far inside the screen;
# exits run to the edge, where the heroes wait 20 points before the end.
# An entry at the top starts below the top bar and the level's title.
ICON_MARGIN = 42
TOP_ENTRY = 100


def entry_point(side, pos):
    m = ICON_MARGIN
    return {'L': (m, pos), 'R': (800 - m, pos), 'T': (pos, TOP_ENTRY), 'B': (pos, 600 - m)}[side]


def exit_point(side, pos):
    return {'L': (0, pos), 'R': (800, pos), 'T': (pos, 0), 'B': (pos, 600)}[side]


def inner(side, pos, d=60):
    return {'L': (d, pos), 'R': (800 - d, pos), 'T': (pos, d), 'B': (pos, 600 - d)}[side]


def layout(n, rng):
    """Entries and exits, and which entry goes to which exit, per road."""
    r = ROADS.get(n, 4)
    ys = lambda k: [int(90 + (420 * (i + 0.5) / k)) + rng.randint(-25, 25) for i in range(k)]
    if r == 1:
        return [('L', ys(1)[0])], [('R', ys(1)[0])], [(0, 0)]
    if r == 2:
        e = ys(2)
        return [('L', e[0]), ('L', e[1])], [('R', 300 + rng.randint(-60, 60))], [(0, 0), (1, 0)]
    if n == 16:
        e = ys(2)
        return [('L', e[0]), ('T', 380 + rng.randint(-80, 80))], [('R', 238)], [(0, 0), (0, 0), (1, 0), (1, 0)]
    nent = {4: 2, 5: 3, 6: 3}[r]
    sides = ['L', 'T' if n % 2 else 'B', 'L']
    ents = []
    ey = ys(2)
    for i in range(nent):
        s = sides[i]
        ents.append((s, ey[i] if s == 'L' and i == 0 else (ey[1] if s == 'L' else 410 + rng.randint(-100, 100))))
    if nent == 3:
        ents[0] = ('L', 185 + rng.randint(-15, 15))  # the icon clears the hero portraits
        ents[2] = ('L', 470 + rng.randint(-20, 20))
    exs = [('R', 170 + rng.randint(-40, 40)), ('R', 430 + rng.randint(-40, 40))]
    pairs = [(e, x) for e in range(nent) for x in range(2)][:r]
    return ents, exs, pairs


# Level 23 is drawn by hand: four entries (two on the left, one at the top,
# one at the bottom) and two exits (the top-right gate and the right side),
# joined through an upper and a lower trunk and a crossroads in the middle.
L23 = {
    'A0': (ICON_MARGIN, 175), 'A1': (130, 172), 'J1': (290, 175),
    'D0': (425, TOP_ENTRY), 'D1': (420, 150), 'D2': (395, 215),
    'B0': (ICON_MARGIN, 460), 'B1': (130, 455), 'J2': (280, 445),
    'C0': (330, 600 - ICON_MARGIN), 'C1': (335, 490), 'S': (430, 470),
    'M': (440, 310), 'U1': (480, 160), 'U2': (600, 120), 'G': (705, 72), 'X': (800, 61),
    'L1': (565, 420), 'L2': (690, 465), 'Y': (800, 470),
}
# Road 1 and the last road end at the right side, not in the gate under the
# pause button: the level script places the heroes near their ends.
ROADS23 = [
    'A0 A1 J1 M L1 L2 Y', 'A0 A1 J1 U1 U2 G X',
    'D0 D1 U1 U2 G X', 'D0 D1 D2 M L1 L2 Y',
    'B0 B1 J2 M U1 U2 G X', 'B0 B1 J2 S L1 L2 Y',
    'C0 C1 J2 M U1 U2 G X', 'C0 C1 S L1 L2 Y',
]


def near_post(n, pts):
    posts = SCRIPTED_POSTS.get(n, [])
    road = [{'x': x, 'y': y} for x, y in pts]
    return any(math.hypot(x - px, y - py) < POST_CLEAR for x, y in sample(road, 2) for px, py in posts)


def make_roads(n, rng):
    if n == 23:
        return [[{'x': L23[k][0], 'y': L23[k][1]} for k in r.split()] for r in ROADS23]
    ents, exs, pairs = layout(n, rng)
    attract = ATTRACT.get(n, [])
    # A fork point per entry and a merge point per exit, shared exactly.
    forks = [inner(s, p, TOP_ENTRY + 50 if s == 'T' else 90) for s, p in ents]
    merges = [inner(s, p, 110) for s, p in exs]
    roads = []
    for k, (e, x) in enumerate(pairs):
        a, b = forks[e], merges[x]
        for attempt in range(60):
            mids = []
            for j, t in enumerate((0.3, 0.55, 0.8)):
                mx = a[0] + (b[0] - a[0]) * t
                my = a[1] + (b[1] - a[1]) * t
                wig = 110 * math.sin(math.pi * (t * 2 + k * 0.7 + n * 0.3 + attempt * 0.37))
                jit = 30 + 2 * attempt
                mids.append((mx + rng.randint(-jit, jit), min(560, max(40, my + wig + rng.randint(-attempt, attempt)))))
            if attract and attract[k % len(attract)]:
                mids[1] = attract[k % len(attract)]
            pts = [entry_point(*ents[e]), a] + mids + [b, exit_point(*exs[x])]
            if not near_post(n, pts):
                break
        else:
            raise SystemExit('level %d: road %d keeps crossing a scripted post' % (n, k + 1))
        roads.append([{'x': round(px, 1), 'y': round(py, 1)} for px, py in pts])
    return roads


def sample(road, step=4):
    pts = [(p['x'], p['y']) for p in road]
    out = []
    for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
        L = math.hypot(x2 - x1, y2 - y1)
        k = max(1, int(L / step))
        out += [(x1 + (x2 - x1) * i / k, y1 + (y2 - y1) * i / k) for i in range(k)]
    return out


# Where the battle's own controls lie over the map (design grid): the hero
# portraits under the top bar's left end, and the call, speed and pause buttons.
HUD = [(0, 0, 175, 155), (570, 0, 800, 80)]


def place_towers(n, roads, count, rng):
    samples = [p for r in roads for p in sample(r, 4) if 0 <= p[0] <= 800 and 0 <= p[1] <= 600]
    forbidden = SCRIPTED.get(n, [])
    cands = []
    for r in roads:
        s = sample(r, 18)
        for i in range(1, len(s) - 1):
            (x1, y1), (x2, y2) = s[i - 1], s[i + 1]
            L = math.hypot(x2 - x1, y2 - y1) or 1
            nx, ny = -(y2 - y1) / L, (x2 - x1) / L
            for side in (-1, 1):
                cx, cy = s[i][0] + side * 58 * nx, s[i][1] + side * 58 * ny
                if not (45 <= cx <= 755 and 60 <= cy <= 560):
                    continue
                if any(x0 <= cx <= x1 and y0 <= cy <= y1 for x0, y0, x1, y1 in HUD):
                    continue
                if min(math.hypot(cx - px, cy - py) for px, py in samples) < 42:
                    continue
                if any(math.hypot(cx - fx, cy - fy) < 72 for fx, fy in forbidden):
                    continue
                cands.append((cx, cy))
    chosen, covered = [], set()
    reach = 125
    for _ in range(count):
        best, gain = None, -1
        for c in cands:
            if any(math.hypot(c[0] - t[0], c[1] - t[1]) < 75 for t in chosen):
                continue
            g = sum(1 for i, (px, py) in enumerate(samples)
                    if i not in covered and math.hypot(c[0] - px, c[1] - py) < reach)
            if g > gain:
                best, gain = c, g
        if best is None:
            break
        chosen.append(best)
        covered |= {i for i, (px, py) in enumerate(samples) if math.hypot(best[0] - px, best[1] - py) < reach}
    return [{'x': round(x), 'y': round(y)} for x, y in chosen]


def scenery(n, roads, towers, rng):
    samples = [p for r in roads for p in sample(r, 8)]
    trees = []
    tries = 0
    while len(trees) < 10 + n % 5 and tries < 2000:
        tries += 1
        x, y = rng.randint(20, 780), rng.randint(20, 580)
        if min(math.hypot(x - px, y - py) for px, py in samples) < 55:
            continue
        if any(math.hypot(x - t['x'], y - t['y']) < 50 for t in towers):
            continue
        if any(math.hypot(x - fx, y - fy) < 45 for fx, fy in SCRIPTED.get(n, [])):
            continue
        s = round(rng.uniform(0.4, 0.6), 2)
        trees.append({'x': x, 'y': y, 'frame': rng.randint(1, 13), 'xScale': s, 'yScale': s})
    return trees


def pool_for(n):
    pool = []
    for lv in range(1, n + 1):
        pool += INTRO[lv]
    return pool


def waves_for(n, nroads, rng, strength):
    count = {1: 6, 2: 7}.get(n, min(20, 7 + (n + 1) // 2))
    pool = pool_for(n)
    new = INTRO[n]
    # Older families drop out once they are far too weak to matter.
    tough = sorted(pool, key=threat)
    keep = tough[max(0, len(tough) - 14):]
    waves = []
    for w in range(1, count + 1):
        frac = (w - 1) / max(1, count - 1)
        budget = strength * (1 + 1.6 * frac)
        used = min(nroads, 1 + (w - 1) * nroads // max(1, count - 1) if nroads > 1 else 1)
        used = max(used, min(nroads, 2) if w > 2 else 1)
        roads_used = sorted(rng.sample(range(nroads), used))
        wave = [[[0, 0]] for _ in range(nroads)]
        for r in roads_used:
            line = []
            groups = 1 + min(3, (w + 1) // 3)
            for g in range(groups):
                if new and (w <= 2 or rng.random() < 0.35):
                    t = rng.choice(new)
                else:
                    t = rng.choice(keep)
                if t in FLYERS and w == 1 and n > 1:
                    t = rng.choice([u for u in keep if u not in FLYERS] or keep)
                c = round(budget / used / groups / threat(t))
                c = min(c, SPAWNERS.get(t, 99))
                if c < 1:
                    continue
                if g:
                    line.append([0, rng.randint(2, 5)])
                line.append([t, min(c, 24)])
            if not line:
                line = [[rng.choice(pool[:3]), 1]]
            if line[0][0] == 0:
                line = line[1:]
            wave[r] = line
        waves.append(wave)
    # A family too tough for its first level's early waves still comes there,
    # one at the end of the last wave, rather than sprung on a later level.
    shown = {e[0] for wave in waves for line in wave for e in line}
    for i, t in enumerate(u for u in new if u not in shown):
        line = waves[-1][i % nroads]
        if line == [[0, 0]]:
            line[:] = [[t, 1]]
        else:
            line += [[0, 3], [t, 1]]
    # The scripted last waves that must outlast a set time keep releasing.
    need = {4: 14, 16: 20, 20: 20}.get(n)
    if need:
        line = waves[-1][0]
        slots = sum(c for _, c in line)
        if slots < need:
            line.insert(0, [0, need - slots])
    if n == 1:
        waves[0] = [[[34, 3]]]
    return waves


# The burnt lands of the second region carry dead trees, not green ones.
ASH_LEVELS = (24, 27, 28, 29)
ASH_TREES = 'backs/LevelTrees2'


def level(n, strength, money, lives):
    rng = random.Random(1000 + n)
    roads = make_roads(n, rng)
    towers = place_towers(n, roads, {1: 6, 2: 7}.get(len(roads), 4 + 2 * len(roads)) if len(roads) < 3 else
                          min(18, 8 + len(roads)), rng)
    if len(towers) < 6 and n == 1:
        raise SystemExit('level 1 needs six posts')
    d = {
        'level': n, 'startMoney': money, 'monstersTotal': lives, 'pointSpacing': 1,
        'MPoints': towers, 'TreeSprite': ASH_TREES if n in ASH_LEVELS else 'backs/LevelBackTree2',
        'TreeArray': scenery(n, roads, towers, rng),
        'roads': [{'points': r} for r in roads],
        'waves': waves_for(n, len(roads), rng, strength),
    }
    if n % 3 == 0:
        d['AnimationsArray'] = [{'x': t['x'], 'y': t['y'] - 10, 'name': 'backs/LevelTrees1', 'xScale': 0.5,
                                 'yScale': 0.5} for t in d['TreeArray'][:2]]
    return d


# Tuned with the balance check: wave strength (threat per wave at its start),
# start money and lives by level.
CURVE = {n: (150 + 90 * (n - 1), 300 + 25 * (n - 1), 20) for n in range(1, 30)}
CURVE_FILE = os.path.join(os.path.dirname(__file__), 'curve.json')
CURVE_USED = dict(CURVE)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', default=os.path.join(os.path.dirname(__file__), '..', '..', 'data', 'levels'))
    ap.add_argument('--only', type=int, default=0)
    a = ap.parse_args()
    if os.path.exists(CURVE_FILE):
        with open(CURVE_FILE) as f:
            for k, v in json.load(f).items():
                CURVE_USED[int(k)] = tuple(v)
    for n in range(1, 30):
        if a.only and n != a.only:
            continue
        with open(os.path.join(a.out, 'Level%d.json' % n), 'w') as f:
            json.dump(level(n, *CURVE_USED[n]), f, separators=(',', ':'))
            f.write('\n')


if __name__ == '__main__':
    main()
