#!/usr/bin/env python3
"""Measures what each control does in each delay type, and the stereo picture of each type.

    python3 docs/measure-controls.py [RENDERER] [--pictures]

Renders, with veltrane-render, one source (plucked notes and a noise burst, the same on both
channels) through every control at two settings in each of the four delay types, and prints a
Markdown table of how much the output changes: the level of the difference between the two renders
against the level of the first, in dB. -6 dB is a change as loud as half the output; below -40 dB
nothing a listener hears. The guide's table "What each control does in each type" is this output.

Then it renders a centred noise hit through each type and prints, for each of the first eight
repeats, the left and right level, the left/right correlation and what a mono sum keeps of the
repeat's level. With --pictures it also draws that as docs/pictures/stereo-<type>.svg.
Needs only Python's standard library and the renderer (build/test or build/release, or on the PATH).
"""
import array
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 48000
TYPES = ["Ceruvan Sync", "Razo Zuvo", "Diffusion Cloud", "Gravity Bloom"]
# Every sound starts from these: dotted eighths at 120 BPM, 8 repeats, half wet, engines off.
BASE = ["noteDivision=1/8D", "repeat=8", "mix=50%"]
ENGINE = ["feedbackEngine=on"]
# control, the settings compared (as --set takes them), settings it needs to act at all
CONTROLS = [
    ("MIX", ["mix=20%", "mix=60%"], []),
    ("REPEAT", ["repeat=4", "repeat=16"], []),
    ("STEREO MODE", ["stereoMode=Straight", "stereoMode=Ping"], []),
    ("WIDTH", ["width=0", "width=100%"], []),
    ("DIFFUSE", ["diffusion=0", "diffusion=100%"], []),
    ("LOW CUT", ["lowCut=20 Hz", "lowCut=500 Hz"], []),
    ("HIGH CUT", ["highCut=20000 Hz", "highCut=2000 Hz"], []),
    ("DAMPING", ["damping=20000 Hz", "damping=1000 Hz"], []),
    ("DRIVE", ["drive=0", "drive=100%"], []),
    ("DUCK", ["duck=0", "duck=100%"], []),
    ("EPIC", ["epicEngine=0", "epicEngine=100%"], []),
    ("TAIL", ["tail=0", "tail=100%"], []),
    ("FEEDBACK ENGINE", ["feedbackEngine=off", "feedbackEngine=on"], []),
    ("BLOOM (engine on)", ["bloom=0", "bloom=100%"], ENGINE),
    ("DENSITY (engine on)", ["density=0", "density=100%"], ENGINE),
    ("SMEAR (engine on)", ["smear=0", "smear=100%"], ENGINE),
    ("BLOOM (engine off)", ["bloom=0", "bloom=100%"], []),
]


def find_renderer(argument):
    for candidate in [argument, shutil.which("veltrane-render"),
                      os.path.join(HERE, "..", "build", "release", "tools", "veltrane-render"),
                      os.path.join(HERE, "..", "build", "test", "tools", "veltrane-render")]:
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    sys.exit("no veltrane-render found: run scripts/build.sh first, or name it")


def write_source(path, samples):
    """A 16-bit stereo WAV of the same samples on both channels."""
    frames = array.array("h")
    for s in samples:
        v = int(max(-1.0, min(1.0, s)) * 32767)
        frames.extend((v, v))
    with wave.open(path, "wb") as f:
        f.setnchannels(2)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(frames.tobytes())


def pluck(frequency, seconds):
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        s = sum(math.sin(2 * math.pi * frequency * h * t) / h * math.exp(-t * (6 + 3 * h)) for h in range(1, 7))
        out.append(s * min(1.0, t / 0.002))
    return out


def phrase():
    rng = random.Random(16)
    samples = pluck(220, 0.4) + pluck(261.63, 0.4) + pluck(329.63, 0.4) + [0.0] * int(0.3 * RATE)
    samples += [0.8 * (rng.random() * 2 - 1) for _ in range(int(0.12 * RATE))]
    peak = max(abs(s) for s in samples)
    return [s * 0.5 / peak for s in samples]


def read_float_wav(path):
    """The channels of a 32-bit float WAV as the renderer writes it."""
    with open(path, "rb") as f:
        data = f.read()
    pos, channels, samples = 12, 2, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        if tag == b"fmt ":
            channels = int.from_bytes(data[pos + 10:pos + 12], "little")
        elif tag == b"data":
            samples = array.array("f", data[pos + 8:pos + 8 + size])
        pos += 8 + size + (size & 1)
    return [samples[c::channels] for c in range(channels)]


def render(renderer, source, settings, work, tail):
    out = os.path.join(work, "out.wav")
    command = [renderer, source, out, "--bpm", "120", "--tail", str(tail), "--bit-depth", "32f"]
    for s in settings:
        command += ["--set", s]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return read_float_wav(out)


def energy(xs):
    return sum(x * x for x in xs)


def decibels(ratio):
    return 10 * math.log10(ratio) if ratio > 1e-30 else -300.0


def difference_db(a, b):
    diff = sum(energy([x - y for x, y in zip(ca, cb)]) for ca, cb in zip(a, b))
    return decibels(diff / sum(energy(c) for c in a))


def controls_table(renderer, work):
    source = os.path.join(work, "phrase.wav")
    write_source(source, phrase())
    print("| control | compared | " + " | ".join(TYPES) + " |")
    print("|---|---|" + "---|" * len(TYPES))
    for name, (first, second), needs in CONTROLS:
        cells = []
        for kind in TYPES:
            common = BASE + needs + ["delayType=" + kind]
            a = render(renderer, source, common + [first], work, 3)
            b = render(renderer, source, common + [second], work, 3)
            change = difference_db(a, b)
            if change < -200:
                cells.append("no effect (identical)")
            else:
                cells.append("no effect (%.0f dB)" % change if change < -40 else "%+.0f dB" % change)
        print("| %s | %s / %s | %s |" % (name, first.split("=")[1], second.split("=")[1], " | ".join(cells)))


def stereo_of_repeats(left, right, delay, count):
    rows = []
    for k in range(1, count + 1):
        lo, hi = int((k - 0.5) * delay), int((k + 0.5) * delay)
        l, r = left[lo:hi], right[lo:hi]
        el, er = energy(l), energy(r)
        lr = sum(x * y for x, y in zip(l, r))
        mono = energy([(x + y) / 2 for x, y in zip(l, r)])
        rows.append((k, decibels(el / len(l)), decibels(er / len(r)), lr / math.sqrt(el * er + 1e-30),
                     decibels(mono / ((el + er) / 2 + 1e-30))))
    return rows


def svg_picture(kind, rows, path):
    """Bars of the left and right level per repeat, and the correlation as a line, in an SVG."""
    width, height, left_margin, top = 640, 400, 60, 40
    plot_w, plot_h = width - left_margin - 20, 180
    step = plot_w / len(rows)
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
             'font-size="12">' % (width, height),
             '<rect width="100%" height="100%" fill="white"/>',
             '<text x="%d" y="20" font-size="14">%s: repeats of a centred hit</text>' % (left_margin, kind)]
    def y_level(db):
        return top + plot_h * min(1.0, max(0.0, -db / 60.0))
    for db in (0, -20, -40, -60):
        y = y_level(db)
        lines.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="#ddd"/>' % (left_margin, width - 20, y, y))
        lines.append('<text x="%d" y="%.1f" text-anchor="end">%d dB</text>' % (left_margin - 5, y + 4, db))
    top_db = max(max(r[1], r[2]) for r in rows)
    points = []
    for i, (k, l_db, r_db, corr, mono) in enumerate(rows):
        x = left_margin + i * step
        for j, (db, colour) in enumerate(((l_db - top_db, "#2f6fb0"), (r_db - top_db, "#d0702a"))):
            y = y_level(db)
            lines.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>'
                         % (x + 6 + j * (step / 2 - 6), y, step / 2 - 8, top + plot_h - y, colour))
        lines.append('<text x="%.1f" y="%d" text-anchor="middle">%d</text>' % (x + step / 2, top + plot_h + 15, k))
        points.append("%.1f,%.1f" % (x + step / 2, top + plot_h + 85 - 40 * corr))
    base = top + plot_h + 85
    lines.append('<line x1="%d" x2="%d" y1="%d" y2="%d" stroke="#bbb"/>' % (left_margin, width - 20, base, base))
    lines.append('<polyline points="%s" fill="none" stroke="#333" stroke-width="2"/>' % " ".join(points))
    for value in (1, 0, -1):
        lines.append('<text x="%d" y="%d" text-anchor="end">corr. %+d</text>' % (left_margin - 5, base + 4 - 40 * value, value))
    lines.append('<text x="%d" y="%d">repeat</text>' % (width - 70, top + plot_h + 15))
    lines.append('<text x="%d" y="%d"><tspan fill="#2f6fb0">left</tspan> and <tspan fill="#d0702a">right</tspan> '
                 'level against the loudest repeat; the line is their correlation (+1 above, -1 below the '
                 'grey line)</text>' % (left_margin, height - 8))
    lines.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def stereo_tables(renderer, work, pictures):
    source = os.path.join(work, "hit.wav")
    rng = random.Random(7)
    write_source(source, [0.5 * (rng.random() * 2 - 1) * math.exp(-i / 480) for i in range(int(0.02 * RATE))])
    delay = 0.5 * RATE  # quarter notes at 120 BPM
    for kind in TYPES:
        left, right = render(renderer, source, ["noteDivision=1/4", "repeat=8", "mix=100%", "delayType=" + kind],
                             work, 4.5)
        rows = stereo_of_repeats(left, right, delay, 8)
        print("\n%s, quarter notes, repeat 8, full wet:\n" % kind)
        print("| repeat | left, dB | right, dB | correlation | mono sum keeps, dB |")
        print("|---|---|---|---|---|")
        top = max(max(r[1], r[2]) for r in rows)
        for k, l_db, r_db, corr, mono in rows:
            print("| %d | %.1f | %.1f | %.2f | %.1f |" % (k, l_db - top, r_db - top, corr, mono))
        if pictures:
            slug = kind.lower().replace(" ", "-")
            svg_picture(kind, rows, os.path.join(HERE, "pictures", "stereo-%s.svg" % slug))


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    renderer = find_renderer(arguments[0] if arguments else None)
    with tempfile.TemporaryDirectory() as work:
        controls_table(renderer, work)
        stereo_tables(renderer, work, "--pictures" in sys.argv)


if __name__ == "__main__":
    main()
