#!/usr/bin/env python3
"""Draws the game's art as SVG files into resources/art/.

The figures (bowler, fielders, keeper, the batsman's parts) come from one posed
skeleton so that every frame has the same proportions; the rest are simple drawings.
Sizes are in world units; an SVG's width and height are its size in the 1280 x 720
reference view (720 / 13.6 = 52.94 pixels a unit with the game's camera). Only paths, rects,
circles, ellipses and linear gradients are used: the window's SVG rasteriser reads
that subset.

Run from the repository root:  python3 scripts/art/draw_art.py
It prints the hand positions of the bowler's frames, which the bowler's component
uses to put the ball in his hand (scenes/figures/bowler_frames.hpp).
"""

import math
import os
import random
import re

PX = 720 / 13.6  # reference pixels per world unit: the game camera shows 13.6 units in 720 px
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "resources", "art")


def rgb(c):
    return "#%02x%02x%02x" % c


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c)


class Svg:
    """A drawing in world units, y up, over the box [x0, x1] x [y0, y1]."""

    def __init__(self, x0, y0, x1, y1):
        self.x0, self.y0, self.x1, self.y1 = x0, y0, x1, y1
        self.defs = []
        self.items = []

    def p(self, x, y):
        return (x - self.x0) * PX, (self.y1 - y) * PX

    def fmt(self, x, y):
        px, py = self.p(x, y)
        return "%.1f,%.1f" % (px, py)

    def gradient(self, gid, stops, vertical=True):
        # In percent: the window's rasteriser reads plain numbers as pixels, not as
        # fractions of the shape's box.
        x2, y2 = ("0%", "100%") if vertical else ("100%", "0%")
        s = "".join('<stop offset="%.2f" stop-color="%s" stop-opacity="%.2f"/>' % (o, rgb(c), a) for o, c, a in stops)
        self.defs.append('<linearGradient id="%s" x1="0%%" y1="0%%" x2="%s" y2="%s">%s</linearGradient>' % (gid, x2, y2, s))
        return "url(#%s)" % gid

    def line(self, a, b, width, color, opacity=1.0):
        self.items.append('<path d="M%s L%s" stroke="%s" stroke-width="%.1f" stroke-linecap="round" fill="none"%s/>'
                          % (self.fmt(*a), self.fmt(*b), rgb(color), width * PX, op(opacity)))

    def poly(self, pts, fill, opacity=1.0, stroke=None, sw=0.0):
        d = "M" + " L".join(self.fmt(*q) for q in pts) + " Z"
        st = ' stroke="%s" stroke-width="%.1f" stroke-linejoin="round"' % (rgb(stroke), sw * PX) if stroke else ""
        self.items.append('<path d="%s" fill="%s"%s%s/>' % (d, fill if fill.startswith("url") else fill, st, op(opacity)))

    def circle(self, c, r, fill, opacity=1.0):
        px, py = self.p(*c)
        self.items.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"%s/>' % (px, py, r * PX, fill, op(opacity)))

    def ellipse(self, c, rx, ry, fill, opacity=1.0):
        px, py = self.p(*c)
        self.items.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s"%s/>'
                          % (px, py, rx * PX, ry * PX, fill, op(opacity)))

    def rect(self, x, y, w, h, fill, rx=0.0, opacity=1.0):
        px, py = self.p(x, y + h)
        self.items.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s"%s/>'
                          % (px, py, w * PX, h * PX, rx * PX, fill, op(opacity)))

    def save(self, name):
        w = (self.x1 - self.x0) * PX
        h = (self.y1 - self.y0) * PX
        body = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %.1f %.1f">'
                % (round(w), round(h), w, h))
        if self.defs:
            body += "<defs>" + "".join(self.defs) + "</defs>"
        body += "".join(self.items) + "</svg>\n"
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(body)


def op(o):
    return ' opacity="%.2f"' % o if o < 1.0 else ""


def col(c):
    return rgb(c)


# ---------------------------------------------------------------- figures

SKIN = (196, 140, 98)
HAIR = (40, 28, 20)
SHOE = (245, 245, 245)
FIELD_KIT = {"shirt": (22, 104, 70), "trim": (245, 200, 40), "trousers": (24, 80, 56), "cap": (245, 200, 40)}
KEEPER_KIT = dict(FIELD_KIT, pads=(245, 245, 240), gloves=(240, 240, 235))

# Lengths (world units) of a figure 4.2 tall standing.
L = {"thigh": 1.0, "shin": 0.95, "upper": 0.82, "fore": 0.8, "torso": 1.35, "head": 0.36}
W = {"thigh": 0.4, "shin": 0.32, "arm": 0.26, "torso": 0.8}


def limb(start, length, angle):
    """End of a limb from `start`, `angle` degrees from straight down, positive forward (+x)."""
    a = math.radians(angle)
    return start[0] + length * math.sin(a), start[1] - length * math.cos(a)


def pose_points(p):
    """Joint positions of a pose; feet-centre origin, facing +x."""
    hip = (p.get("hx", 0.0), p.get("hy", 1.95))
    lean = math.radians(p.get("lean", 0))
    neck = (hip[0] + L["torso"] * math.sin(lean), hip[1] + L["torso"] * math.cos(lean))
    shoulder = (neck[0] - 0.05 * math.cos(lean), neck[1] - 0.12)
    head = (neck[0] + 0.05 + 0.32 * math.sin(lean), neck[1] + 0.38 * math.cos(lean))
    j = {"hip": hip, "neck": neck, "shoulder": shoulder, "head": head}
    for side in ("near", "far"):
        t, s = p[side + "_leg"]
        knee = limb(hip, L["thigh"], t)
        j[side + "_knee"] = knee
        j[side + "_ankle"] = limb(knee, L["shin"], t + s)
        u, f = p[side + "_arm"]
        elbow = limb(shoulder, L["upper"], u)
        j[side + "_elbow"] = elbow
        j[side + "_hand"] = limb(elbow, L["fore"], u + f)
    return j


def draw_figure(svg, p, kit, face_left=True, ball_in=None, keeper=False, cap=True):
    """Draws a posed cricketer. Returns the joints (in drawing coordinates)."""
    j = pose_points(p)
    m = -1.0 if face_left else 1.0
    J = {k: (m * v[0], v[1]) for k, v in j.items()}
    shirt, trousers = kit["shirt"], kit["trousers"]
    pads = kit.get("pads")
    gloves = kit.get("gloves")

    def leg(side, dark):
        f = 0.8 if dark else 1.0
        hip, knee, ankle = J["hip"], J[side + "_knee"], J[side + "_ankle"]
        svg.line(hip, knee, W["thigh"], shade(trousers, f))
        svg.line(knee, ankle, W["shin"], shade(pads if pads else trousers, f))
        if pads:
            svg.line(knee, (knee[0] + (ankle[0] - knee[0]) * 0.1, knee[1] + 0.1), W["shin"] * 1.05, shade(pads, f * 0.92))
        toe = (ankle[0] + m * 0.3, ankle[1] - 0.06)
        svg.line((ankle[0] - m * 0.04, ankle[1] - 0.02), toe, 0.2, shade(SHOE, f))

    def arm(side, dark):
        f = 0.8 if dark else 1.0
        sh, el, ha = J["shoulder"], J[side + "_elbow"], J[side + "_hand"]
        svg.line(sh, el, W["arm"] + 0.04, shade(shirt, f))
        svg.line(el, ha, W["arm"], shade(SKIN, f) if not keeper else shade(shirt, f))
        if gloves:
            svg.circle(ha, 0.2, col(shade(gloves, f)))
            svg.line((ha[0] - m * 0.05, ha[1] + 0.05), (ha[0] + m * 0.16, ha[1] - 0.1), 0.18, shade(gloves, f * 0.9))
        else:
            svg.circle(ha, 0.12, col(shade(SKIN, f)))
        if ball_in == side:
            svg.circle((ha[0], ha[1] + 0.08), 0.11, col((190, 25, 35)))
            svg.circle((ha[0] - 0.03, ha[1] + 0.11), 0.035, col((255, 160, 160)), 0.8)

    arm("far", True)
    leg("far", True)
    # Torso: a rounded block from the hips to the shoulders, with the trim down the side.
    hip, neck = J["hip"], J["neck"]
    svg.line((hip[0], hip[1] + 0.1), (neck[0], neck[1] - 0.15), W["torso"], shirt)
    svg.line((hip[0], hip[1] - 0.05), (hip[0] + m * 0.02, hip[1] + 0.12), W["torso"] * 0.95, trousers)
    svg.line((hip[0] - m * 0.05, hip[1] + 0.25), (neck[0] - m * 0.08, neck[1] - 0.2), 0.07, kit["trim"], 0.9)
    leg("near", False)
    # Head with the cap and its peak.
    hd = J["head"]
    svg.line(neck, hd, 0.26, SKIN)
    svg.circle(hd, L["head"], col(SKIN))
    svg.circle((hd[0] + m * 0.2, hd[1] + 0.02), 0.05, col(HAIR))  # eye
    svg.circle((hd[0] - m * 0.3, hd[1] - 0.05), 0.09, col(shade(SKIN, 0.85)))  # ear
    if cap:
        c = kit["cap"]
        svg.poly([(hd[0] - m * 0.36, hd[1] + 0.05), (hd[0] - m * 0.3, hd[1] + 0.28), (hd[0], hd[1] + 0.38),
                  (hd[0] + m * 0.3, hd[1] + 0.26), (hd[0] + m * 0.36, hd[1] + 0.1)], col(c))
        svg.line((hd[0] + m * 0.25, hd[1] + 0.12), (hd[0] + m * 0.58, hd[1] + 0.07), 0.09, shade(c, 0.85))
    arm("near", False)
    return J


def figure_svg(name, pose, kit, box, ball_in=None, keeper=False, face_left=True):
    svg = Svg(*box)
    svg.ellipse((0, 0.0), 0.9, 0.13, "#000000", 0.0)  # keeps nothing: the shadow is its own sprite
    svg.items.pop()
    J = draw_figure(svg, pose, kit, face_left=face_left, ball_in=ball_in, keeper=keeper)
    svg.save(name)
    return J


# Poses: thigh/shin and upper/fore angles in degrees from straight down, positive is
# forward (towards where the figure faces). hy is the hip height.
STAND = {"hy": 1.95, "lean": 4, "near_leg": (4, 0), "far_leg": (-4, 0), "near_arm": (8, 10), "far_arm": (-6, 8)}

BOWLER = {
    # Run-up: four frames of a run cycle, the ball held in the near (bowling) hand.
    "bowler_run1": {"hy": 1.9, "lean": 14, "near_leg": (38, -10), "far_leg": (-30, -60), "near_arm": (-40, 60), "far_arm": (40, 50)},
    "bowler_run2": {"hy": 1.98, "lean": 12, "near_leg": (10, -40), "far_leg": (-8, -20), "near_arm": (-15, 50), "far_arm": (15, 50)},
    "bowler_run3": {"hy": 1.9, "lean": 14, "near_leg": (-30, -60), "far_leg": (38, -10), "near_arm": (40, 50), "far_arm": (-40, 60)},
    "bowler_run4": {"hy": 1.98, "lean": 12, "near_leg": (-8, -20), "far_leg": (10, -40), "near_arm": (15, 50), "far_arm": (-15, 50)},
    # Bound: the leap into the delivery stride, both arms gathering up.
    "bowler_bound": {"hy": 2.25, "lean": 2, "near_leg": (-25, -70), "far_leg": (35, -30), "near_arm": (160, 10), "far_arm": (150, -10)},
    # Delivery stride: side-on, front arm high, bowling arm back and down.
    "bowler_stride": {"hy": 1.85, "lean": -14, "near_leg": (-35, 10), "far_leg": (35, -5), "near_arm": (-60, -10), "far_arm": (165, 0)},
    # Release: bowling arm straight up over the front foot, front arm pulled down.
    "bowler_release": {"hy": 1.95, "lean": 6, "near_leg": (-32, 5), "far_leg": (25, -5), "near_arm": (178, 0), "far_arm": (20, 20)},
    # Follow-through: the arm comes down across the body, the back leg swings through.
    "bowler_follow1": {"hy": 1.8, "lean": 32, "near_leg": (30, -25), "far_leg": (-20, -40), "near_arm": (40, 10), "far_arm": (-40, 20)},
    "bowler_follow2": {"hy": 1.85, "lean": 20, "near_leg": (10, -10), "far_leg": (-10, -30), "near_arm": (15, 15), "far_arm": (-25, 15)},
    # Walking back (drawn facing the same way; the game mirrors it).
    "bowler_walk1": {"hy": 1.98, "lean": 3, "near_leg": (20, -8), "far_leg": (-18, -20), "near_arm": (-18, 12), "far_arm": (18, 12)},
    "bowler_walk2": {"hy": 2.0, "lean": 3, "near_leg": (-18, -20), "far_leg": (20, -8), "near_arm": (18, 12), "far_arm": (-18, 12)},
}
BOWLER_BALL = {"bowler_run1": "near", "bowler_run2": "near", "bowler_run3": "near", "bowler_run4": "near",
               "bowler_bound": "near", "bowler_stride": "near"}
BOWLER_BOX = (-2.4, -0.3, 2.4, 5.6)

FIELDER = {
    "fielder_ready": {"hy": 1.55, "lean": 40, "near_leg": (40, -70), "far_leg": (-15, -35), "near_arm": (35, 25), "far_arm": (20, 30)},
    "fielder_run1": {"hy": 1.9, "lean": 18, "near_leg": (40, -15), "far_leg": (-30, -70), "near_arm": (-45, 70), "far_arm": (45, 60)},
    "fielder_run2": {"hy": 1.9, "lean": 18, "near_leg": (-30, -70), "far_leg": (40, -15), "near_arm": (45, 60), "far_arm": (-45, 70)},
    "fielder_throw": {"hy": 1.85, "lean": -8, "near_leg": (-30, 5), "far_leg": (30, -5), "near_arm": (-120, -40), "far_arm": (100, 0)},
    # Close in, as the ball is bowled: down low, hands cupped in front of the knees.
    "fielder_crouch": {"hy": 1.3, "lean": 38, "near_leg": (62, -105), "far_leg": (38, -92), "near_arm": (62, 2), "far_arm": (55, 8)},
    # Between balls: standing easy; and two steps of walking in with the bowler.
    "fielder_stand": {"hy": 1.97, "lean": 2, "near_leg": (5, 0), "far_leg": (-6, 0), "near_arm": (-10, 35), "far_arm": (12, 30)},
    "fielder_walk1": {"hy": 1.96, "lean": 6, "near_leg": (22, -10), "far_leg": (-18, -22), "near_arm": (-20, 15), "far_arm": (20, 15)},
    "fielder_walk2": {"hy": 1.98, "lean": 6, "near_leg": (-18, -22), "far_leg": (22, -10), "near_arm": (20, 15), "far_arm": (-20, 15)},
}
FIELDER_BOX = (-2.4, -0.3, 2.4, 4.8)

KEEPER = {
    "keeper_crouch": {"hy": 1.25, "lean": 30, "near_leg": (75, -120), "far_leg": (55, -110), "near_arm": (40, 50), "far_arm": (30, 55)},
    "keeper_reach": {"hy": 1.4, "lean": 22, "near_leg": (60, -100), "far_leg": (40, -90), "near_arm": (82, 0), "far_arm": (75, 5)},
    "keeper_take": {"hy": 1.4, "lean": 22, "near_leg": (60, -100), "far_leg": (40, -90), "near_arm": (82, 0), "far_arm": (75, 5)},
}
KEEPER_BOX = (-2.2, -0.3, 2.2, 4.2)


def figures():
    hands = {}
    for name, pose in BOWLER.items():
        J = figure_svg(name, pose, FIELD_KIT, BOWLER_BOX, ball_in=BOWLER_BALL.get(name))
        hands[name] = J["near_hand"]
    for name, pose in FIELDER.items():
        figure_svg(name, pose, FIELD_KIT, FIELDER_BOX, ball_in="near" if name == "fielder_throw" else None)
    for name, pose in KEEPER.items():
        J = figure_svg(name, pose, KEEPER_KIT, KEEPER_BOX, keeper=True, face_left=False,
                       ball_in="near" if name == "keeper_take" else None)
        hands[name] = (J["near_hand"][0], J["near_hand"][1] - (KEEPER_BOX[1] + KEEPER_BOX[3]) / 2 + (BOWLER_BOX[1] + BOWLER_BOX[3]) / 2)
    return hands


# ---------------------------------------------------------------- the batsman's parts
# Drawn in white and greys: the game tints each part with the batting side's kit colour.
# Each part's box is the size its renderer is given in the batsman template.

WHITE = (255, 255, 255)
LIGHT = (222, 222, 222)
MID = (180, 180, 180)


def part(name, box, draw):
    svg = Svg(*box)
    draw(svg)
    svg.save(name)


def batsman_parts():
    # Helmet: shell, peak and grille; box 0.9 x 0.7 around the helmet's centre.
    def helmet(s):
        s.poly([(-0.4, -0.08), (-0.36, 0.14), (-0.2, 0.28), (0.05, 0.32), (0.28, 0.22), (0.38, 0.02), (0.36, -0.08)], "#ffffff")
        s.line((0.2, 0.02), (0.44, -0.02), 0.08, LIGHT)
        for x in (0.27, 0.35):
            s.line((x, -0.02), (x - 0.02, -0.3), 0.03, MID)
        s.line((0.22, -0.2), (0.4, -0.2), 0.03, MID)
        s.line((-0.3, 0.15), (0.1, 0.27), 0.05, LIGHT)
    part("bat_helmet", (-0.45, -0.35, 0.45, 0.35), helmet)

    # Face: head and neck in skin colours (not tinted).
    def face(s):
        s.line((-0.05, -0.32), (-0.02, -0.1), 0.22, shade(SKIN, 0.9))
        s.circle((0, 0), 0.3, col(SKIN))
        s.circle((0.17, 0.02), 0.045, col(HAIR))
        s.circle((-0.2, -0.02), 0.08, col(shade(SKIN, 0.85)))
    part("bat_face", (-0.35, -0.38, 0.35, 0.35), face)

    # Shirt: the torso with its collar and the near sleeve; box 1.0 x 1.5.
    def shirt(s):
        s.poly([(-0.38, -0.72), (0.3, -0.72), (0.4, 0.2), (0.3, 0.62), (0.0, 0.72), (-0.32, 0.62), (-0.44, 0.2)], "#ffffff")
        s.poly([(-0.36, -0.72), (-0.2, -0.72), (-0.28, 0.55), (-0.4, 0.2)], col(LIGHT))
        s.line((-0.1, 0.66), (0.16, 0.66), 0.08, MID)
        s.line((0.05, 0.5), (0.1, -0.6), 0.05, LIGHT)
    part("bat_shirt", (-0.5, -0.75, 0.5, 0.75), shirt)

    # Trousers: hips and thighs, box 1.0 x 1.05; and two running frames.
    def trousers(front, back):
        def draw(s):
            s.line((0.0, 0.38), (0.0, 0.3), 0.78, WHITE)
            s.line((0.05, 0.3), front, 0.4, WHITE)
            s.line((-0.1, 0.3), back, 0.4, LIGHT)
        return draw
    part("bat_trousers", (-0.5, -0.52, 0.5, 0.52), trousers((0.25, -0.35), (-0.3, -0.35)))
    part("bat_trousers_run1", (-0.5, -0.52, 0.5, 0.52), trousers((0.38, -0.3), (-0.4, -0.25)))
    part("bat_trousers_run2", (-0.5, -0.52, 0.5, 0.52), trousers((0.1, -0.38), (-0.12, -0.38)))

    # Pads: shins, knee rolls and shoes, box 1.1 x 1.05; and two running frames.
    def pads(front, back):
        def draw(s):
            for (top, bottom), shade_ in ((back, LIGHT), (front, WHITE)):
                s.line(top, bottom, 0.34, shade_)
                s.line(top, (top[0] + 0.02, top[1] - 0.08), 0.38, MID if shade_ == LIGHT else LIGHT)
                for k in (0.33, 0.66):
                    a = (top[0] + (bottom[0] - top[0]) * k, top[1] + (bottom[1] - top[1]) * k)
                    s.line((a[0] - 0.12, a[1]), (a[0] + 0.12, a[1]), 0.04, MID)
                s.line((bottom[0] - 0.06, bottom[1] - 0.14), (bottom[0] + 0.24, bottom[1] - 0.18), 0.16, MID)
        return draw
    part("bat_pads", (-0.55, -0.52, 0.55, 0.52), pads(((0.25, 0.38), (0.3, -0.28)), ((-0.3, 0.38), (-0.32, -0.28))))
    part("bat_pads_run1", (-0.55, -0.52, 0.55, 0.52), pads(((0.35, 0.38), (0.45, -0.22)), ((-0.38, 0.38), (-0.28, -0.1))))
    part("bat_pads_run2", (-0.55, -0.52, 0.55, 0.52), pads(((0.12, 0.38), (0.0, -0.28)), ((-0.12, 0.38), (0.05, -0.26))))

    # Gloves round the handle, box 0.36 x 0.36.
    def gloves(s):
        s.circle((0, 0), 0.15, "#ffffff")
        s.line((-0.1, 0.04), (0.12, 0.06), 0.05, MID)
        s.line((-0.1, -0.05), (0.12, -0.03), 0.05, MID)
    part("bat_gloves", (-0.18, -0.18, 0.18, 0.18), gloves)

    # The sleeve and forearm from the shoulder to the hands: one unit long along x,
    # drawn in white; the game stretches and turns it.
    def arm(s):
        s.line((-0.42, 0), (0.42, 0), 0.2, WHITE)
        s.line((-0.42, -0.04), (0.42, -0.05), 0.06, LIGHT)
    part("bat_arm", (-0.5, -0.12, 0.5, 0.12), arm)

    # The bat: blade and handle, box 0.28 x 1.9 (handle up), in wood colours as drawn.
    def bat(s):
        blade = s.gradient("blade", [(0, (236, 206, 150), 1), (1, (200, 160, 100), 1)], vertical=False)
        s.rect(-0.12, -0.95, 0.24, 1.38, blade, rx=0.06)
        s.rect(-0.07, -0.9, 0.05, 1.25, "#f6e2b8", rx=0.02, opacity=0.7)
        s.rect(-0.05, 0.42, 0.1, 0.52, "#222222", rx=0.04)
        for y in (0.55, 0.7, 0.85):
            s.rect(-0.05, y, 0.1, 0.03, "#444444")
        s.rect(-0.12, 0.28, 0.24, 0.06, "#c03030")
    part("bat", (-0.14, -0.95, 0.14, 0.95), bat)


# ---------------------------------------------------------------- the ground

def ground():
    # The outfield's light: a vertical gradient, stretched over the whole field.
    s = Svg(0, -6.4, 0.3, 4.6)
    g = s.gradient("grass", [(0, (74, 160, 74), 1), (0.5, (58, 146, 62), 1), (1, (40, 120, 52), 1)])
    s.rect(0, -6.4, 0.3, 11.0, g)
    s.save("field")

    # Pitch: the strip with its worn ends, box 19 x 1.6.
    s = Svg(-9.5, -0.8, 9.5, 0.8)
    g = s.gradient("strip", [(0, (214, 186, 128), 1), (0.5, (196, 164, 108), 1), (1, (178, 146, 92), 1)])
    s.rect(-9.5, -0.8, 19, 1.6, g, rx=0.1)
    for cx in (-7.4, 8.6):
        s.ellipse((cx, 0), 1.6, 0.55, col((168, 134, 84)), 0.6)
    rnd = random.Random(7)
    for _ in range(40):
        x = rnd.uniform(-9.2, 9.2)
        y = rnd.uniform(-0.7, 0.7)
        s.ellipse((x, y), rnd.uniform(0.05, 0.2), rnd.uniform(0.02, 0.06), col((160, 128, 80)), 0.35)
    s.save("pitch")

    # Crowd: a stand tile, box 4 x 1.7, with its rows and the people in them.
    s = Svg(0, 0, 4, 1.7)
    s.rect(0, 0, 4, 1.7, col((70, 70, 86)))
    rnd = random.Random(3)
    shirts = [(200, 40, 40), (240, 200, 40), (40, 90, 200), (240, 240, 240), (30, 140, 70), (250, 130, 30),
              (140, 60, 160), (20, 160, 190)]
    for row in range(4):
        y = 0.2 + row * 0.38
        s.rect(0, y - 0.2, 4, 0.08, col((96, 96, 112)))
        for i in range(11):
            x = 0.18 + i * 0.36 + rnd.uniform(-0.05, 0.05) + (0.18 if row % 2 else 0)
            if x > 3.9:
                continue
            c = rnd.choice(shirts)
            s.rect(x - 0.13, y - 0.12, 0.26, 0.2, col(c), rx=0.08)
            s.circle((x, y + 0.13), 0.085, col(rnd.choice([SKIN, (150, 100, 70), (230, 180, 140), (110, 70, 50)])))
    s.save("crowd")

    # Advertising boards on the rope, box 4 x 0.36, three panels.
    s = Svg(0, 0, 4, 0.36)
    for i, (c, stripe) in enumerate([((20, 60, 160), (250, 250, 250)), ((220, 40, 40), (250, 220, 60)),
                                     ((30, 140, 80), (250, 250, 250))]):
        x = i * 4 / 3
        s.rect(x + 0.02, 0, 4 / 3 - 0.04, 0.36, col(c), rx=0.03)
        s.rect(x + 0.2, 0.13, 4 / 3 - 0.4, 0.1, col(stripe), rx=0.05)
    s.save("boards")

    # The boundary rope, box 4 x 0.14.
    s = Svg(0, -0.07, 4, 0.07)
    s.rect(0, -0.05, 4, 0.1, col((245, 245, 245)), rx=0.05)
    s.rect(0, 0.0, 4, 0.03, col((255, 255, 255)), opacity=0.8)
    s.rect(0, -0.05, 4, 0.025, col((190, 190, 190)))
    s.save("rope")

    # Sightscreen in the stands behind the bowler, box 2.6 x 1.6.
    s = Svg(-1.3, 0, 1.3, 1.6)
    s.rect(-1.3, 0.35, 2.6, 1.25, col((250, 250, 250)), rx=0.05)
    s.rect(-1.2, 0.45, 2.4, 1.05, col((235, 235, 240)), rx=0.03)
    for x in (-1.0, 1.0):
        s.rect(x - 0.06, 0, 0.12, 0.4, col((120, 120, 130)))
    s.save("sightscreen")

    # Stumps and bails, in cream wood.
    s = Svg(-0.05, -0.7, 0.05, 0.7)
    g = s.gradient("stump", [(0, (255, 248, 225), 1), (1, (214, 196, 160), 1)], vertical=False)
    s.rect(-0.05, -0.7, 0.1, 1.4, g, rx=0.04)
    s.rect(-0.05, 0.5, 0.1, 0.05, col((200, 40, 40)))
    s.save("stump")
    s = Svg(-0.17, -0.03, 0.17, 0.03)
    s.rect(-0.17, -0.03, 0.34, 0.06, col((250, 240, 215)), rx=0.03)
    s.save("bail")


def small_things():
    # Ball with its seam, box 0.3 x 0.3, in white and greys: the game tints it red.
    s = Svg(-0.15, -0.15, 0.15, 0.15)
    s.circle((0, 0), 0.15, col((150, 150, 150)))
    s.circle((0.01, 0.01), 0.135, "#ffffff")
    s.line((-0.1, -0.09), (0.1, 0.09), 0.025, (120, 120, 120))
    s.save("ball")
    # A soft shadow: black, the game sets its strength with the renderer's alpha.
    s = Svg(-0.5, -0.2, 0.5, 0.2)
    s.ellipse((0, 0), 0.5, 0.2, "#000000", 0.5)
    s.ellipse((0, 0), 0.38, 0.14, "#000000", 0.6)
    s.save("shadow")
    # Pitch marker: a ring with a bright centre, box 0.5 x 0.18.
    s = Svg(-0.25, -0.09, 0.25, 0.09)
    s.ellipse((0, 0), 0.25, 0.09, "#ffffff", 0.9)
    s.ellipse((0, 0), 0.19, 0.065, col((250, 220, 60)))
    s.ellipse((0, 0), 0.08, 0.028, "#ffffff")
    s.save("marker")
    # Dust of the bounce, box 0.9 x 0.5.
    s = Svg(-0.45, -0.15, 0.45, 0.35)
    for (x, y, r) in ((-0.2, 0.0, 0.14), (0.05, 0.08, 0.18), (0.25, 0.0, 0.12), (-0.05, -0.03, 0.12)):
        s.circle((x, y), r, col((226, 206, 160)), 0.7)
    s.save("dust")
    # Coin badge, box 0.7 x 0.7 (UI: drawn over its rect).
    s = Svg(-0.35, -0.35, 0.35, 0.35)
    g = s.gradient("coin", [(0, (255, 230, 110), 1), (1, (220, 150, 20), 1)])
    s.circle((0, 0), 0.35, g)
    s.circle((0, 0), 0.26, col((245, 190, 40)))
    s.rect(-0.06, -0.16, 0.12, 0.32, col((255, 236, 150)), rx=0.05)
    s.save("coin")


def buttons():
    # Buttons drawn in white and greys, tinted by the game with each button's colour.
    s = Svg(-2.0, -0.6, 2.0, 0.6)
    g = s.gradient("btn", [(0, (255, 255, 255), 1), (0.55, (225, 225, 225), 1), (1, (175, 175, 175), 1)])
    s.rect(-2.0, -0.6, 4.0, 1.2, "#8c8c8c", rx=0.3)
    s.rect(-1.94, -0.5, 3.88, 1.06, g, rx=0.26)
    s.rect(-1.8, 0.12, 3.6, 0.36, "#ffffff", rx=0.18, opacity=0.35)
    s.save("button")
    s = Svg(-1.0, -1.0, 1.0, 1.0)
    g = s.gradient("rbtn", [(0, (255, 255, 255), 1), (0.55, (225, 225, 225), 1), (1, (170, 170, 170), 1)])
    s.circle((0, 0), 1.0, "#8c8c8c")
    s.circle((0, 0.02), 0.92, g)
    s.ellipse((0, 0.42), 0.6, 0.3, "#ffffff", 0.35)
    s.save("button_round")
    # A panel: rounded card with a lighter top edge.
    s = Svg(-2.0, -1.5, 2.0, 1.5)
    g = s.gradient("panel", [(0, (255, 255, 255), 1), (1, (205, 205, 205), 1)])
    s.rect(-2.0, -1.5, 4.0, 3.0, g, rx=0.18)
    s.rect(-1.9, 1.3, 3.8, 0.1, "#ffffff", rx=0.05, opacity=0.6)
    s.save("panel")


# ---------------------------------------------------------------- team logos

HERE = os.path.dirname(__file__)
SCENES = os.path.join(HERE, "..", "..", "scenes")


def team_table():
    """(code, kit) for every team, read from the game's own table (scenes/teams.cpp), so
    a logo always wears the colours the team plays in."""
    text = open(os.path.join(SCENES, "teams.cpp")).read()
    c = r"c\((\d+), (\d+), (\d+)\)"
    row = re.compile(r'\{"(\w+)", "[^"]+", \{%s, %s, %s, kPads, %s\}\}' % (c, c, c, c))
    out = []
    for m in row.finditer(text):
        v = [int(x) for x in m.groups()[1:]]
        out.append((m.group(1), [tuple(v[i:i + 3]) for i in range(0, 12, 3)]))
    return out


def flag_bands():
    """The world-cup teams' flag stripes by code, from the board's table (scenes/leaderboard_flags.cpp)."""
    text = open(os.path.join(SCENES, "leaderboard_flags.cpp")).read()
    named = {"kWhite": (255, 255, 255), "kBlack": (0, 0, 0)}
    out = {}
    for m in re.finditer(r'\{"[^"]+", "(\w+)", \{([^}]*)\}\}', text):
        bands = []
        for b in re.finditer(r"rgb\((\d+), (\d+), (\d+)\)|(kWhite|kBlack)", m.group(2)):
            bands.append(named[b.group(4)] if b.group(4) else tuple(int(x) for x in b.groups()[:3]))
        out[m.group(1)] = bands
    return out


def bezier(a, b, c, n=10):
    return [((1 - t) ** 2 * a[0] + 2 * (1 - t) * t * b[0] + t * t * c[0],
             (1 - t) ** 2 * a[1] + 2 * (1 - t) * t * b[1] + t * t * c[1]) for t in (i / n for i in range(n + 1))]


def shield(k, dx=0.0, dy=0.0):
    """A crest's outline scaled by k about its centre."""
    pts = [(-0.8, 0.88), (-0.4, 0.8), (0.0, 0.9), (0.4, 0.8), (0.8, 0.88)]
    pts += bezier((0.8, 0.88), (0.86, -0.35), (0.0, -0.95))[1:]
    pts += bezier((0.0, -0.95), (-0.86, -0.35), (-0.8, 0.88))[1:-1]
    return [(x * k + dx, y * k + dy) for x, y in pts]


def disc(r, n=48, cx=0.0, cy=0.0):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]


def band_in_circle(r, top, bottom, n=16):
    """The part of a disc of radius r between two heights, as a polygon."""
    top, bottom = min(top, r - 1e-3), max(bottom, -r + 1e-3)
    pts = []
    for i in range(n + 1):
        y = top - (top - bottom) * i / n
        pts.append((math.sqrt(max(0.0, r * r - y * y)), y))
    return pts + [(-x, y) for x, y in reversed(pts)]


def star(cx, cy, r, points=5):
    out = []
    for i in range(points * 2):
        a = math.pi / 2 + math.pi * i / points
        rr = r if i % 2 == 0 else r * 0.45
        out.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return out


def emblem(s, kind, color):
    """A small device above the name ribbon: a star, crossed bats, a ball or a wicket."""
    if kind == 0:
        s.poly(star(0, 0.56, 0.24), col(color))
    elif kind == 1:
        for sgn in (-1, 1):
            s.line((-0.2 * sgn, 0.38), (0.18 * sgn, 0.74), 0.1, color)
            s.line((0.18 * sgn, 0.74), (0.25 * sgn, 0.8), 0.05, shade(color, 0.7))
    elif kind == 2:
        s.circle((0, 0.56), 0.2, col(color))
        s.line((-0.13, 0.43), (0.13, 0.69), 0.04, shade(color, 0.6))
    else:
        for x in (-0.13, 0.0, 0.13):
            s.line((x, 0.38), (x, 0.74), 0.07, color)
        s.line((-0.16, 0.77), (0.16, 0.77), 0.04, color)


def name_ribbon(s, edge, width=0.98):
    """The band across the middle that the game writes the team's code on."""
    for sgn in (-1, 1):  # folded ends behind the band
        s.poly([(sgn * width, 0.22), (sgn * (width + 0.1), 0.28), (sgn * (width + 0.02), 0.0),
                (sgn * (width + 0.1), -0.3), (sgn * width, -0.24)], col(shade(edge, 0.55)))
    s.rect(-width, -0.28, 2 * width, 0.58, col((16, 22, 44)), rx=0.05, opacity=0.92)
    s.rect(-width, 0.26, 2 * width, 0.04, col(edge))
    s.rect(-width, -0.28, 2 * width, 0.04, col(edge))


def gloss(s, outline):
    s.poly([(x, y) for x, y in outline if y > 0.05] + [(0.7, 0.1), (-0.7, 0.25)], "#ffffff", 0.14)


def crest_logo(code, kit, device):
    helmet, shirt, trousers, gloves = kit
    s = Svg(-1.1, -1.1, 1.1, 1.1)
    s.poly(shield(1.04, 0.04, -0.06), "#000000", 0.35)
    rim = s.gradient("rim", [(0, shade(gloves, 1.2), 1), (1, shade(gloves, 0.7), 1)])
    s.poly(shield(1.04), rim, stroke=(20, 20, 30), sw=0.03)
    field = s.gradient("field", [(0, shade(shirt, 1.25), 1), (1, shade(shirt, 0.7), 1)])
    s.poly(shield(0.9), field)
    # A chevron in the second colour under the ribbon.
    second = helmet if sum(abs(a - b) for a, b in zip(helmet, shirt)) > 60 else trousers
    s.poly([(-0.62, -0.3), (0.0, -0.72), (0.62, -0.3), (0.62, -0.5), (0.0, -0.9), (-0.62, -0.5)], col(second))
    emblem(s, device, shade(gloves, 1.15))
    gloss(s, shield(0.9))
    name_ribbon(s, gloves)
    s.save("logo_" + code)


def flag_logo(code, bands, edge):
    s = Svg(-1.1, -1.1, 1.1, 1.1)
    s.poly(disc(0.98, cx=0.04, cy=-0.06), "#000000", 0.35)
    ring = s.gradient("ring", [(0, (70, 80, 110), 1), (1, (20, 24, 44), 1)])
    s.poly(disc(0.98), ring)
    s.poly(disc(0.9), col(edge))
    r = 0.84
    h = 2 * r / len(bands)
    for i, b in enumerate(bands):
        s.poly(band_in_circle(r, r - i * h, r - (i + 1) * h), col(b))
    s.poly(band_in_circle(r, r, 0.1), "#ffffff", 0.16)
    name_ribbon(s, edge)
    s.save("logo_" + code)


def logos():
    bands = flag_bands()
    for i, (code, kit) in enumerate(team_table()):
        if i >= 11:  # the world-cup sides wear their flags
            flag_logo(code, bands[code], (240, 200, 60))
        elif code == "PRACTICE":
            flag_logo(code, [(240, 240, 240), (60, 60, 60)], (200, 200, 200))
        else:
            crest_logo(code, kit, i % 4)
    # The badge of a side the table does not know.
    flag_logo("default", [(40, 120, 60), (250, 250, 250), (40, 120, 60)], (250, 250, 250))


# ---------------------------------------------------------------- menu art

def icons():
    """Round icons of the menus' top bar and settings, drawn in their own colours."""
    def base(s, top, bottom):
        g = s.gradient("face", [(0, top, 1), (1, bottom, 1)])
        s.circle((0.02, -0.04), 0.6, "#000000", 0.3)
        s.circle((0, 0), 0.6, col(shade(bottom, 0.6)))
        s.circle((0, 0.01), 0.54, g)
        s.ellipse((0, 0.26), 0.38, 0.2, "#ffffff", 0.22)

    def speaker(s, c):
        s.poly([(-0.3, -0.12), (-0.16, -0.12), (0.04, -0.3), (0.04, 0.3), (-0.16, 0.12), (-0.3, 0.12)], col(c))

    s = Svg(-0.62, -0.62, 0.62, 0.62)
    base(s, (70, 150, 240), (20, 80, 170))
    speaker(s, (255, 255, 255))
    for r in (0.16, 0.3):
        pts = [(0.06 + r * math.cos(a), r * math.sin(a)) for a in (math.radians(d) for d in range(-50, 51, 10))]
        s.items.append('<path d="M%s" stroke="#ffffff" stroke-width="%.1f" stroke-linecap="round" fill="none"/>'
                       % (" L".join(s.fmt(*q) for q in pts), 0.07 * PX))
    s.save("icon_soundOn")

    s = Svg(-0.62, -0.62, 0.62, 0.62)
    base(s, (150, 155, 170), (80, 84, 100))
    speaker(s, (235, 235, 240))
    s.line((0.14, -0.14), (0.38, 0.14), 0.08, (235, 60, 50))
    s.line((0.14, 0.14), (0.38, -0.14), 0.08, (235, 60, 50))
    s.save("icon_soundOff")

    s = Svg(-0.62, -0.62, 0.62, 0.62)
    base(s, (90, 104, 130), (40, 48, 70))
    teeth = []
    for i in range(32):
        a = 2 * math.pi * i / 32
        r = 0.34 if (i // 2) % 2 == 0 else 0.26
        teeth.append((r * math.cos(a), r * math.sin(a)))
    s.poly(teeth, "#f0f0f4")
    s.circle((0, 0), 0.12, col((60, 70, 95)))
    s.save("icon_gear")

    s = Svg(-0.62, -0.62, 0.62, 0.62)
    base(s, (170, 80, 200), (90, 30, 120))
    gold = s.gradient("gold", [(0, (255, 230, 120), 1), (1, (220, 150, 20), 1)])
    s.poly([(-0.22, 0.3), (0.22, 0.3), (0.18, 0.06), (0.06, -0.04), (-0.06, -0.04), (-0.18, 0.06)], gold)
    for sgn in (-1, 1):
        s.line((sgn * 0.2, 0.26), (sgn * 0.3, 0.18), 0.05, (240, 190, 50))
        s.line((sgn * 0.3, 0.18), (sgn * 0.18, 0.06), 0.05, (240, 190, 50))
    s.rect(-0.04, -0.2, 0.08, 0.18, col((230, 170, 30)))
    s.rect(-0.16, -0.3, 0.32, 0.1, gold, rx=0.03)
    s.save("icon_trophy")

    s = Svg(-0.5, -0.5, 0.5, 0.5)
    s.items.append('<path d="M%s L%s L%s L%s" stroke="#c8c8d2" stroke-width="%.1f" fill="none"/>'
                   % (s.fmt(-0.2, -0.05), s.fmt(-0.2, 0.22), s.fmt(0.2, 0.22), s.fmt(0.2, -0.05), 0.1 * PX))
    s.circle((0, 0.22), 0.2, "none")
    body = s.gradient("lock", [(0, (250, 210, 80), 1), (1, (200, 140, 20), 1)])
    s.rect(-0.34, -0.42, 0.68, 0.46, body, rx=0.08)
    s.circle((0, -0.16), 0.07, col((70, 45, 10)))
    s.rect(-0.025, -0.32, 0.05, 0.14, col((70, 45, 10)))
    s.save("icon_lock")


def cards():
    """Cards and bars drawn in white and greys; the game tints them with each one's colour."""
    # A card with a bevelled rim and a soft top light: panels, dialogs, team buttons.
    s = Svg(-2.0, -1.5, 2.0, 1.5)
    g = s.gradient("card", [(0, (255, 255, 255), 1), (0.5, (232, 232, 232), 1), (1, (196, 196, 196), 1)])
    s.rect(-2.0, -1.5, 4.0, 3.0, "#a8a8a8", rx=0.16)
    s.rect(-1.95, -1.45, 3.9, 2.9, g, rx=0.13)
    s.rect(-1.85, 1.05, 3.7, 0.3, "#ffffff", rx=0.1, opacity=0.25)
    s.save("card")
    # A wide bar (4:1) for the scoreboard and the over display, with a gold rule at the foot.
    s = Svg(-2.0, -0.5, 2.0, 0.5)
    g = s.gradient("bar", [(0, (255, 255, 255), 1), (0.5, (226, 226, 226), 1), (1, (190, 190, 190), 1)])
    s.rect(-2.0, -0.5, 4.0, 1.0, "#ffffff", rx=0.14, opacity=0.6)
    s.rect(-1.97, -0.47, 3.94, 0.94, g, rx=0.12)
    s.rect(-1.9, 0.22, 3.8, 0.18, "#ffffff", rx=0.08, opacity=0.3)
    s.save("bar")
    # The menus' backdrop, stretched over the screen: floodlit sky over a dark ground.
    s = Svg(0, -6.4, 0.3, 6.4)
    g = s.gradient("sky", [(0, (22, 60, 110), 1), (0.45, (16, 88, 70), 1), (0.62, (14, 76, 48), 1),
                           (1, (8, 40, 28), 1)])
    s.rect(0, -6.4, 0.3, 12.8, g)
    s.save("menu_backdrop")


def ui_svg(w, h):
    """A drawing for the canvas, `w` x `h` reference pixels, in pixels from its centre
    (y up): drawn at the size it was made for, it is copied straight to the screen."""
    return Svg(-w / 2 / PX, -h / 2 / PX, w / 2 / PX, h / 2 / PX)


def px(*v):
    return tuple(x / PX for x in v)


def scoreboard():
    """The match's scoreboard: a plate for the side's badge at the left, the side's name,
    score and overs on a dark glass body with a gold rule, and a tab under it for the
    wicket scores."""
    s = ui_svg(420, 110)
    body = s.gradient("body", [(0, (40, 58, 104), 1), (0.5, (18, 28, 60), 1), (1, (10, 16, 36), 1)])
    s.rect(*px(-210, -55, 420, 110), "#000000", rx=16 / PX, opacity=0.35)
    s.rect(*px(-208, -53, 416, 106), body, rx=14 / PX)
    plate = s.gradient("plate", [(0, (255, 222, 110), 1), (1, (214, 150, 24), 1)])
    s.rect(*px(-208, -53, 90, 106), plate, rx=14 / PX)
    s.rect(*px(-140, -53, 22, 106), plate)
    s.circle(px(-165, 0), 42 / PX, col((120, 80, 10)), 0.45)
    s.rect(*px(-118, -53, 4, 106), col((255, 240, 190)), opacity=0.7)
    s.rect(*px(102, -40, 2, 80), "#ffffff", opacity=0.18)  # before the overs
    s.rect(*px(-114, 8, 216, 2), "#ffffff", opacity=0.12)  # under the side's name
    s.rect(*px(-114, -53, 322, 5), col((250, 200, 40)))
    s.rect(*px(-200, 20, 400, 30), "#ffffff", rx=12 / PX, opacity=0.07)
    s.save("scoreboard")
    s = ui_svg(400, 62)
    tab = s.gradient("tab", [(0, (16, 24, 52), 1), (1, (8, 12, 30), 1)])
    s.rect(*px(-200, -31, 400, 62), "#000000", rx=12 / PX, opacity=0.3)
    s.rect(*px(-198, -29, 396, 60), tab, rx=10 / PX, opacity=0.92)
    s.rect(*px(-198, 26, 396, 5), col((18, 28, 60)))
    s.rect(*px(-186, -1, 372, 1.5), "#ffffff", opacity=0.12)
    s.save("scoreboard_tab")
    # The over display under the pitch: six slots for the balls of the over.
    s = ui_svg(420, 64)
    s.rect(*px(-210, -32, 420, 64), "#000000", rx=32 / PX, opacity=0.35)
    s.rect(*px(-207, -29, 414, 58), body, rx=29 / PX)
    for i in range(6):
        s.circle(px(-175 + 70 * i, 0), 25 / PX, "#000000", 0.35)
        s.circle(px(-175 + 70 * i, 0), 22 / PX, "#ffffff", 0.08)
    s.rect(*px(-190, 8, 380, 14), "#ffffff", rx=7 / PX, opacity=0.08)
    s.save("over_bar")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    hands = figures()
    batsman_parts()
    ground()
    small_things()
    buttons()
    logos()
    icons()
    cards()
    scoreboard()
    # The bowler's hand in each frame, relative to the centre of the frame's box.
    cx = (BOWLER_BOX[0] + BOWLER_BOX[2]) / 2
    cy = (BOWLER_BOX[1] + BOWLER_BOX[3]) / 2
    for name, (x, y) in hands.items():
        print("%-16s hand %+.2f %+.2f" % (name, x - cx, y - cy))
