#!/usr/bin/env python3
"""Makes the default pictures that ship in picture/ beside Tarnwick.exe.

They are plain placeholders of our own: a dark gradient, a frame and a label saying what the
picture is and what size it must have, so that an OEM sees at a glance what to replace.
Drawn with ImageMagick's convert (Debian's imagemagick) and the WenQuanYi font
(fonts-wqy-microhei), both installed by tools/setup.sh.

  logo.jpg          1280x720, 24-bit JPEG, well under 128 KB (the boot logo)
  idle_channel.bmp  130x100, 24-bit BMP
  singleipc.bmp     120x50, 24-bit BMP
  versionlogo.bmp   100x100, 24-bit BMP

Usage: make_pictures.py OUTPUT_FOLDER
"""

import os
import shutil
import subprocess
import sys

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
BOOT_LOGO_LIMIT = 128 * 1024


def convert(args, output):
    tool = shutil.which("convert")
    if tool is None:
        sys.exit("make_pictures: ImageMagick's convert is missing (run tools/setup.sh)")
    font = ["-font", FONT] if os.path.exists(FONT) else []
    subprocess.run([tool] + font + args + [output], check=True)


def text(pointsize, offset, label, colour="white"):
    return ["-fill", colour, "-stroke", "none", "-pointsize", str(pointsize),
            "-gravity", "center", "-annotate", offset, label]


def boot_logo(path):
    width, height = 1280, 720
    convert(["-size", f"{width}x{height}", "gradient:#1d2b40-#3b5b82",
             "-fill", "none", "-stroke", "#6f87a6", "-strokewidth", "2",
             "-draw", f"line 60,60 {width - 61},{height - 61}",
             "-draw", f"line {width - 61},60 60,{height - 61}",
             "-fill", "#26384f", "-stroke", "#c9d4e2", "-strokewidth", "3",
             "-draw", "roundrectangle 250,210 1030,510 24,24",
             "-fill", "none", "-stroke", "#c9d4e2", "-strokewidth", "6",
             "-draw", f"rectangle 40,40 {width - 41},{height - 41}"]
            + text(130, "+0-50", "OEM LOGO")
            + text(34, "+0+60", "1280 × 720  ·  24-bit JPEG  ·  < 128 KB", "#c9d4e2")
            + text(30, "+0+115", "请替换为贵公司的开机画面", "#c9d4e2")
            + ["-type", "TrueColor", "-strip", "-quality", "85"], "JPEG:" + path)
    size = os.path.getsize(path)
    if size >= BOOT_LOGO_LIMIT:
        sys.exit(f"make_pictures: {path} is {size} bytes, not under {BOOT_LOGO_LIMIT}")


def small_picture(path, width, height, lines, size_label):
    """A framed placeholder with a label of one or two lines and its size below."""
    pointsize = max(10, min(18, width // 7))
    if len(lines) == 1:
        label = text(pointsize, f"+0-{height // 8}", lines[0])
    else:
        label = (text(pointsize, f"+0-{height // 4}", lines[0])
                 + text(pointsize, "+0+0", lines[1]))
    convert(["-size", f"{width}x{height}", "gradient:#2a2f36-#474f5a",
             "-fill", "none", "-stroke", "#9aa6b5", "-strokewidth", "1",
             "-draw", f"rectangle 2,2 {width - 3},{height - 3}"]
            + label
            + text(max(9, pointsize - 6), f"+0+{height // 2 - pointsize // 2 - 4}", size_label,
                   "#9aa6b5")
            + ["-alpha", "off", "-type", "TrueColor"], "BMP3:" + path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_pictures.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    boot_logo(os.path.join(folder, "logo.jpg"))
    small_picture(os.path.join(folder, "idle_channel.bmp"), 130, 100, ["IDLE", "CHANNEL"],
                  "130×100")
    small_picture(os.path.join(folder, "singleipc.bmp"), 120, 50, ["NO CHANNEL"], "120×50")
    small_picture(os.path.join(folder, "versionlogo.bmp"), 100, 100, ["VERSION", "LOGO"],
                  "100×100")


if __name__ == "__main__":
    main()
