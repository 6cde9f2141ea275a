#!/usr/bin/env python3
"""Renders sample report pages in headless Chromium and checks what a reader would see.

Usage: browser_check.py MAKE_SAMPLE_REPORTS [--save-screenshot PNG]
       browser_check.py --cli TARNWICK_CLI MAKE_WORKFLOW_IMAGES [--save-screenshot PNG]

The sample program writes a good and a damaged report and their index. With --cli, the
workflow program makes a good and a damaged image instead, with the same pictures and texts,
and the real tarnwick-cli reports them. Each page is drawn at
a desktop and a phone width in frames of a wrapper page whose script reads their layout (the
pages themselves carry no script and forbid them) and reports it through --dump-dom; a
screenshot shows the frame of the boot logo in its colour at its place; and a PDF print comes
out on A4. Exits 77 when no Chromium is installed.
"""
import html
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SKIP = 77
DESKTOP, PHONE = 1400, 375
EDGE_COLOUR = (0xE5, 0x00, 0x7D)
HOSTILE_MODEL = '<script>alert("型号")</script> "&\' NVR'
HOSTILE_FILE = "fw<img src=x onerror=alert(1)>&amp;.bin"
# What the sample pages hold: logo size, and each bitmap's size (None: not in the package).
EXPECTED = {
    "good": {"verdict": "OK", "logo": (1280, 720),
             "bitmaps": [(120, 50), (130, 100), (100, 100)]},
    "damaged": {"verdict": "FAILED", "logo": (1024, 600),
                "bitmaps": [None, (64, 64), (100, 100)]},
}

# The pages run no script and forbid scripts; a wrapper page holds them in frames of known
# widths and reads their layout from outside.
MEASURE = r"""<script>
window.addEventListener('load', () => {
  const results = {};
  for (const frame of document.querySelectorAll('iframe')) {
    const doc = frame.contentDocument, win = frame.contentWindow;
    const box = (e) => { if (!e) return null; const r = e.getBoundingClientRect();
      return {x: r.left + win.scrollX, y: r.top + win.scrollY, w: r.width, h: r.height,
              nw: e.naturalWidth, nh: e.naturalHeight, complete: e.complete}; };
    const text = (s) => { const e = doc.querySelector(s); return e ? e.textContent : null; };
    const bitmaps = [1, 2, 3].map((n) => ({
      present: !!doc.getElementById('bitmap-' + n + '-true'),
      trueSize: box(doc.getElementById('bitmap-' + n + '-true')),
      x4: box(doc.getElementById('bitmap-' + n + '-x4'))}));
    results[frame.id] = {frame: box(doc.getElementById('logo-frame')),
      logo: box(doc.getElementById('logo')), bitmaps,
      verdict: text('#verdict .word'), model: text('.model'), title: text('h1'),
      scripts: doc.scripts.length, innerWidth: win.innerWidth,
      clientWidth: doc.documentElement.clientWidth,
      scrollWidth: doc.documentElement.scrollWidth,
      scrollHeight: doc.documentElement.scrollHeight};
  }
  const pre = document.createElement('pre');
  pre.id = 'measurements';
  pre.textContent = JSON.stringify(results);
  document.body.appendChild(pre);
});
</script>"""

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)
    return condition


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    def __init__(self, program, work):
        self.program = program
        self.work = work
        self.runs = 0

    def run(self, url, width, height, *extra):
        # A fresh profile each time, so no state carries from one rendering to the next.
        self.runs += 1
        profile = os.path.join(self.work, "profile-%d" % self.runs)
        command = [self.program, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                   "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                   "--force-device-scale-factor=1", "--user-data-dir=" + profile,
                   "--window-size=%d,%d" % (width, height), *extra, url]
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=120, check=False)
        if result.returncode != 0:
            sys.stderr.write(result.stderr.decode("utf-8", "replace")[-2000:])
            raise RuntimeError("chromium failed with exit code %d" % result.returncode)
        return result.stdout.decode("utf-8", "replace")

    def measure(self, pages):
        """Layout of each page at each width: {(name, width): measurements}."""
        frames = []
        for name, path in pages.items():
            with open(path, encoding="utf-8") as f:
                page = f.read()
            check("<script" not in page.lower(), name + " carries a script")
            for width in (DESKTOP, PHONE):
                frames.append('<iframe id="%s-%d" width="%d" height="900" srcdoc="%s"></iframe>'
                              % (name, width, width, html_attribute(page)))
        wrapper = os.path.join(self.work, "measure.html")
        with open(wrapper, "w", encoding="utf-8") as f:
            f.write('<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>'
                    + "".join(frames) + MEASURE + "</body></html>")
        dom = self.run("file://" + wrapper, DESKTOP + PHONE + 40, 900,
                       "--virtual-time-budget=10000", "--dump-dom")
        found = re.search(r'<pre id="measurements">(.*?)</pre>', dom, re.S)
        if not found:
            raise RuntimeError("no measurements in the rendered wrapper")
        results = json.loads(html.unescape(found.group(1)))
        return {(key.rsplit("-", 1)[0], int(key.rsplit("-", 1)[1])): value
                for key, value in results.items()}


def html_attribute(text):
    return (text.replace("&", "&amp;").replace('"', "&quot;")
            .replace("<", "&lt;").replace(">", "&gt;"))


def read_png(path):
    """Pixels of an 8-bit RGB or RGBA PNG as (width, height, rows of bytes, bytes per pixel)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise RuntimeError(path + " is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise RuntimeError("unexpected PNG format %r" % (header,))
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows, bpp


def pixel(png, x, y):
    _, _, rows, bpp = png
    x, y = int(round(x)), int(round(y))
    return tuple(rows[y][x * bpp:x * bpp + 3])


def near(colour, wanted, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


def check_desktop(kind, m):
    expected = EXPECTED[kind]
    frame, logo = m["frame"], m["logo"]
    check(frame is not None and (frame["w"], frame["h"]) == (1280, 720),
          "%s: the logo frame is %r, not 1280 x 720" % (kind, frame))
    check(logo is not None and logo["complete"] and (logo["nw"], logo["nh"]) == expected["logo"],
          "%s: the browser decoded the logo as %r, not %r" % (kind, logo, expected["logo"]))
    if logo:
        check((logo["w"], logo["h"]) == expected["logo"],
              "%s: the logo is drawn at %r x %r, not at its own size" % (kind, logo["w"], logo["h"]))
        check((logo["x"], logo["y"]) == (frame["x"], frame["y"]),
              "%s: the logo does not start at the frame's corner" % kind)
    for n, (bitmap, size) in enumerate(zip(m["bitmaps"], expected["bitmaps"]), 1):
        if size is None:
            check(not bitmap["present"], "%s: bitmap %d shown though not in the package" % (kind, n))
            continue
        true_size, x4 = bitmap["trueSize"], bitmap["x4"]
        check(true_size and (true_size["nw"], true_size["nh"]) == size and
              (true_size["w"], true_size["h"]) == size,
              "%s: bitmap %d at true size is %r, not %r" % (kind, n, true_size, size))
        check(x4 and (x4["w"], x4["h"]) == (4 * size[0], 4 * size[1]),
              "%s: bitmap %d magnified is %r, not four times %r" % (kind, n, x4, size))
    check(m["verdict"] == expected["verdict"],
          "%s: the verdict reads %r" % (kind, m["verdict"]))
    check(m["scripts"] == 0, "%s: the page holds %d scripts" % (kind, m["scripts"]))
    check(m["scrollWidth"] <= m["clientWidth"], "%s: the page is wider than the window" % kind)
    if kind == "damaged":
        check(m["model"] == HOSTILE_MODEL, "damaged: the model reads %r" % m["model"])
        check(m["title"].endswith(HOSTILE_FILE), "damaged: the heading reads %r" % m["title"])


def check_phone(kind, m):
    frame = m["frame"]
    check(m["scrollWidth"] <= m["clientWidth"],
          "%s: at %d pixels the page is %d wide" % (kind, PHONE, m["scrollWidth"]))
    check(frame is not None and 0 < frame["w"] <= PHONE and abs(frame["w"] * 9 - frame["h"] * 16) <= 16,
          "%s: at %d pixels the frame is %r, not a whole 16:9 frame" % (kind, PHONE, frame))


def check_screenshot(kind, png_path, m):
    png = read_png(png_path)
    width, height = png[0], png[1]
    check(width == DESKTOP, "%s: screenshot is %d wide" % (kind, width))
    colours = {pixel(png, x, y) for y in range(0, height, 37) for x in range(0, width, 41)}
    check(len(colours) > 50, "%s: the screenshot is nearly blank (%d colours)" % (kind, len(colours)))
    frame = m["frame"]
    left, top, right, bottom = frame["x"], frame["y"], frame["x"] + 1280, frame["y"] + 720
    for name, x, y in (("left", left - 1, top + 360), ("right", right, top + 360),
                       ("top", left + 640, top - 1), ("bottom", left + 640, bottom)):
        colour = pixel(png, x, y)
        check(near(colour, EDGE_COLOUR),
              "%s: the %s edge of the frame at (%d, %d) is %r" % (kind, name, x, y, colour))
    inside = pixel(png, left + 20, top + 20)
    check(not near(inside, (255, 255, 255), 10), "%s: the logo is not drawn in the frame" % kind)
    logo_w, logo_h = EXPECTED[kind]["logo"]
    if logo_w < 1280:
        # A logo narrower than the screen leaves the rest of it black, plain to see.
        bare = pixel(png, left + (logo_w + 1280) / 2, top + logo_h / 2)
        check(near(bare, (0, 0, 0), 12), "%s: the screen beside the logo is %r" % (kind, bare))


def check_print(pdf_path):
    with open(pdf_path, "rb") as f:
        data = f.read()
    boxes = re.findall(rb"/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\]", data)
    check(boxes and all(abs(float(w) - 595.3) < 2 and abs(float(h) - 841.9) < 2 for w, h in boxes),
          "the print is not on A4: %r" % boxes[:3])


def sample_pages(maker, work):
    out = subprocess.run([maker, work], stdout=subprocess.PIPE, check=True).stdout.decode()
    return dict(line.split("\t", 1) for line in out.splitlines() if "\t" in line)


def cli_pages(cli, maker, work):
    """Pages the real program writes for workflow images: {kind: path}."""
    images_dir = os.path.join(work, "images")
    os.mkdir(images_dir)
    out = subprocess.run([maker, images_dir], stdout=subprocess.PIPE, check=True).stdout.decode()
    images = dict(line.split("\t", 1) for line in out.splitlines() if "\t" in line)
    pages_dir = os.path.join(work, "pages")
    run = subprocess.run([cli, "report", images["good"], images["damaged"], "-o", pages_dir],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    check(run.returncode == 1, "report exited with %d, not 1 for a damaged image: %s"
          % (run.returncode, run.stderr.decode("utf-8", "replace")))
    lines = run.stdout.decode("utf-8").splitlines()
    check(len(lines) == 3 and lines[0].endswith(": OK") and lines[1].endswith(": FAILED"),
          "report printed %r" % lines)
    return {"good": lines[0].rsplit(": ", 1)[0], "damaged": lines[1].rsplit(": ", 1)[0],
            "index": lines[2]}


def main():
    args = sys.argv[1:]
    save = None
    if "--save-screenshot" in args:
        at = args.index("--save-screenshot")
        save = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    cli = None
    if "--cli" in args:
        at = args.index("--cli")
        cli = args[at + 1]
        del args[at:at + 2]
    if len(args) != 1:
        sys.stderr.write(__doc__)
        return 2
    program = find_chromium()
    if program is None:
        print("SKIP: no chromium found on PATH; install it (tools/setup.sh) to check report pages "
              "in a browser")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="tarnwick-report-") as work:
        pages = cli_pages(cli, args[0], work) if cli else sample_pages(args[0], work)
        browser = Browser(program, work)
        layout = browser.measure(pages)
        for kind in ("good", "damaged"):
            url = "file://" + pages[kind]
            desktop = layout[(kind, DESKTOP)]
            check_desktop(kind, desktop)
            check_phone(kind, layout[(kind, PHONE)])
            shot = os.path.join(work, kind + ".png")
            browser.run(url, DESKTOP, min(int(desktop["scrollHeight"]), 8000),
                        "--screenshot=" + shot)
            check_screenshot(kind, shot, desktop)
            if kind == "good" and save:
                shutil.copyfile(shot, save)
                print("saved " + save)
        pdf = os.path.join(work, "good.pdf")
        browser.run("file://" + pages["good"], DESKTOP, 900, "--no-pdf-header-footer",
                    "--print-to-pdf=" + pdf)
        check_print(pdf)
        for width in (DESKTOP, PHONE):
            index = layout[("index", width)]
            check(index["scrollWidth"] <= index["clientWidth"],
                  "index: at %d pixels the page is %d wide" % (width, index["scrollWidth"]))
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("report pages render as expected in %s" % program)
    return 0


if __name__ == "__main__":
    sys.exit(main())
