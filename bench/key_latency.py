#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
"""Key-to-screen latency of a terminal window in an X server (Xvfb: no compositor, so the
first Damage event after a key is the frame that shows it).

usage: key_latency.py WINDOW_ID [N]   prints: median_ms p90_ms min_ms max_ms samples
The window must have the keyboard focus and a shell that echoes what is typed; the cursor
should not blink (a blink is a frame that no key caused). Needs the Debian package python3-xlib.
"""
import statistics
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import damage, xtest

d = display.Display()
win = d.create_resource_object('window', int(sys.argv[1], 0))
n = int(sys.argv[2]) if len(sys.argv) > 2 else 60
d.damage_query_version()


watched = []


def watch(w):
    """Damage on the window and every window inside it: some toolkits draw in child windows."""
    w.damage_create(damage.DamageReportRawRectangles)
    watched.append(w)
    for child in w.query_tree().children:
        watch(child)


watch(win)
d.flush()


def drain(quiet_s):
    """Swallow events until none came for quiet_s seconds."""
    last = time.monotonic()
    while time.monotonic() - last < quiet_s:
        while d.pending_events():
            d.next_event()
            last = time.monotonic()
        time.sleep(0.002)


def press(keysym):
    code = d.keysym_to_keycode(keysym)
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    d.flush()


def pixels(drawable, area):
    return drawable.get_image(area.x, area.y, area.width, area.height, X.ZPixmap, 0xffffffff).data


def first_frame(t0, before, timeout_s=2.0):
    """The time of the first damage whose pixels differ from what the window showed before the key:
    a repaint of the same picture is not the answer."""
    while time.monotonic() - t0 < timeout_s:
        while d.pending_events():
            ev = d.next_event()
            if type(ev).__name__ != 'DamageNotify':   # the extension registers a copy of the class
                continue
            t = time.monotonic()
            a = ev.area
            if a.width <= 0 or a.height <= 0:
                continue
            try:
                now = pixels(ev.drawable, a)
            except Exception:
                return t
            old = before.get(ev.drawable.id)
            if old is None:
                return t
            w, stride = old[0], old[1]
            rows = [old[2][(a.y + r) * stride + a.x * 4:(a.y + r) * stride + (a.x + a.width) * 4] for r in range(a.height)]
            if b''.join(rows) != now:
                return t
        time.sleep(0.0002)
    return None


def snapshot():
    """Every watched window's picture, to tell a changed frame from a repaint of the same one."""
    shots = {}
    for w in watched:
        g = w.get_geometry()
        shots[w.id] = (g.width, g.width * 4, w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xffffffff).data)
    return shots


samples = []
letters = [XK.string_to_keysym(c) for c in 'abcdefghij']
drain(0.5)
for i in range(n):
    before = snapshot()
    drain(0.05)
    t0 = time.monotonic()
    press(letters[i % len(letters)])
    t1 = first_frame(t0, before)
    if t1 is not None:
        samples.append((t1 - t0) * 1000)
    drain(0.15)
    if i % len(letters) == len(letters) - 1:   # keep the line short
        for _ in letters:
            press(XK.XK_BackSpace)
        drain(0.3)
for _ in range(n % len(letters)):
    press(XK.XK_BackSpace)
drain(0.2)
if not samples:
    print('no frames')
    sys.exit(1)
samples.sort()
p90 = samples[int(0.9 * (len(samples) - 1))]
print('%.1f %.1f %.1f %.1f %d' % (statistics.median(samples), p90, samples[0], samples[-1], len(samples)))
