#!/usr/bin/env python3
"""Renders the page of `tarnwick-cli diff --html` in headless Chromium and checks what a reader sees.

Usage: diff_browser_check.py TARNWICK_CLI MAKE_DIFF_IMAGES [--save-screenshot PNG]

The maker writes two workflow images that differ in the model, in a block of the version
logo's pixels and in the size of the idle-channel picture. The page must show both pictures
of each changed pair at their true sizes, outline the changed block where it lies, carry no
script and fit a phone's width without sideways scrolling. Exits 77 when no Chromium is
installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import browser_check
from browser_check import (DESKTOP, EDGE_COLOUR, HOSTILE_MODEL, PHONE, SKIP, Browser, check,
                           failures, find_chromium, near, pixel, read_png)

# Each changed picture: its sizes old and new, and the outlined block (left, top, width,
# height) where the pixels differ, if they were compared.
EXPECTED = {
    "cust/idle_channel.bmp": {"old": (130, 100), "new": (64, 64), "area": None},
    "cust/versionlogo.bmp": {"old": (100, 100), "new": (100, 100), "area": (20, 30, 12, 6)},
}

MEASURE = r"""<script>
window.addEventListener('load', () => {
  const results = {};
  for (const frame of document.querySelectorAll('iframe')) {
    const doc = frame.contentDocument, win = frame.contentWindow;
    const box = (e) => { if (!e) return null; const r = e.getBoundingClientRect();
      return {x: r.left + win.scrollX, y: r.top + win.scrollY, w: r.width, h: r.height,
              nw: e.naturalWidth, nh: e.naturalHeight, complete: e.complete}; };
    const pictures = {};
    for (const article of doc.querySelectorAll('article[id^="picture-"]')) {
      const id = article.id;
      pictures[article.querySelector('h3 code').textContent] = {
        old: box(doc.getElementById(id + '-old')), new: box(doc.getElementById(id + '-new')),
        oldArea: box(doc.getElementById(id + '-old-area')),
        newArea: box(doc.getElementById(id + '-new-area'))};
    }
    const cells = [...doc.querySelectorAll('#documents td')].map((td) => td.textContent);
    results[frame.id] = {pictures, cells, verdict: doc.querySelector('#verdict .word').textContent,
      scripts: doc.scripts.length, clientWidth: doc.documentElement.clientWidth,
      scrollWidth: doc.documentElement.scrollWidth,
      scrollHeight: doc.documentElement.scrollHeight};
  }
  const pre = document.createElement('pre');
  pre.id = 'measurements';
  pre.textContent = JSON.stringify(results);
  document.body.appendChild(pre);
});
</script>"""


def check_layout(width, m):
    where = "at %d pixels" % width
    check(m["scripts"] == 0, "%s: the page holds %d scripts" % (where, m["scripts"]))
    check(m["verdict"] == "DIFFERENT", "%s: the verdict reads %r" % (where, m["verdict"]))
    check(m["scrollWidth"] <= m["clientWidth"],
          "%s: the page is %d wide, wider than the window" % (where, m["scrollWidth"]))
    check(HOSTILE_MODEL in m["cells"], "%s: the new model is not shown as text: %r" % (where, m["cells"]))
    check(sorted(m["pictures"]) == sorted(EXPECTED),
          "%s: changed pictures shown: %r" % (where, sorted(m["pictures"])))
    for name, expected in EXPECTED.items():
        shown = m["pictures"].get(name)
        if not shown:
            continue
        for side in ("old", "new"):
            img, size = shown[side], expected[side]
            check(img and img["complete"] and (img["nw"], img["nh"]) == size and (img["w"], img["h"]) == size,
                  "%s: %s (%s) is %r, not at its true size %r" % (where, name, side, img, size))
        if expected["area"] is None:
            check(shown["newArea"] is None, "%s: %s has an outline without a pixel comparison" % (where, name))
            continue
        left, top, w, h = expected["area"]
        for side in ("old", "new"):
            area, img = shown[side + "Area"], shown[side]
            check(area and img and (area["x"] - img["x"], area["y"] - img["y"], area["w"], area["h"]) ==
                  (left, top, w, h),
                  "%s: the outline on %s (%s) is %r on a picture at %r, not %r"
                  % (where, name, side, area, img, expected["area"]))


def check_outline(png_path, m):
    """The outline is drawn just outside the changed block, in the report's edge colour."""
    png = read_png(png_path)
    shown = m["pictures"].get("cust/versionlogo.bmp")
    if not shown or not shown["newArea"]:
        return
    area = shown["newArea"]
    for name, x, y in (("left", area["x"] - 2, area["y"] + area["h"] / 2),
                       ("top", area["x"] + area["w"] / 2, area["y"] - 2)):
        colour = pixel(png, x, y)
        check(near(colour, EDGE_COLOUR), "the %s side of the outline at (%d, %d) is %r" % (name, x, y, colour))


def main():
    args = sys.argv[1:]
    save = None
    if "--save-screenshot" in args:
        at = args.index("--save-screenshot")
        save = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    if len(args) != 2:
        sys.stderr.write(__doc__)
        return 2
    cli, maker = args
    program = find_chromium()
    if program is None:
        print("SKIP: no chromium found on PATH; install it (tools/setup.sh) to check pages in a browser")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="tarnwick-diff-") as work:
        out = subprocess.run([maker, work], stdout=subprocess.PIPE, check=True).stdout.decode()
        images = dict(line.split("\t", 1) for line in out.splitlines() if "\t" in line)
        page = os.path.join(work, "diff.html")
        run = subprocess.run([cli, "diff", images["old"], images["new"], "--html", page],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
        check(run.returncode == 1, "diff exited with %d, not 1: %s"
              % (run.returncode, run.stderr.decode("utf-8", "replace")))
        browser = Browser(program, work)
        # The same frames and wrapper as the report pages', measuring what this page holds.
        browser_check.MEASURE = MEASURE
        layout = browser.measure({"diff": page})
        for width in (DESKTOP, PHONE):
            check_layout(width, layout[("diff", width)])
        desktop = layout[("diff", DESKTOP)]
        shot = os.path.join(work, "diff.png")
        browser.run("file://" + page, DESKTOP, min(int(desktop["scrollHeight"]), 8000), "--screenshot=" + shot)
        check_outline(shot, desktop)
        if save:
            shutil.copyfile(shot, save)
            print("saved " + save)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("the diff page renders as expected in %s" % program)
    return 0


if __name__ == "__main__":
    sys.exit(main())
