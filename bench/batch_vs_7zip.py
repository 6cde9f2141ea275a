#!/usr/bin/env python3
"""Times a 20-variant `tarnwick-cli make --batch` against 7-Zip's own work for the same archives.

Usage: batch_vs_7zip.py TARNWICK_CLI PICTURE_FOLDER [ROUNDS]

Also times `tarnwick-cli verify` of the same images, which the batch runs on every image before
it takes its name, and prints the ratio without it.

PICTURE_FOLDER holds logo.jpg, idle_channel.bmp, singleipc.bmp and versionlogo.bmp. Each round
makes the batch (one job), then unpacks every package it made and packs each again with the
same 7-Zip and the same switches, timing only the packing. The ratio of the batch's time to the
sum of 7-Zip's times, taken from the rounds' medians, is what the command line costs on top of
7-Zip (the goal: at most 1.5 with one job). Each round also makes the batch with the default
number of jobs (one per processor) and prints its wall time against the same sum (the goal:
at most 1.0).
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

VARIANTS = 20


def archiver():
    for name in ("7zz", "7z"):
        found = shutil.which(name)
        if found:
            return found
    sys.exit("no 7-Zip on PATH")


def write_manifest(folder, pictures):
    variants = []
    for i in range(1, VARIANTS + 1):
        variants.append({"output": f"NVR-{i}.bin", "model": f"NVR-{i}"})
    manifest = {
        "defaults": {
            "boot_logo": os.path.join(pictures, "logo.jpg"),
            "idle_channel": os.path.join(pictures, "idle_channel.bmp"),
            "single_ipc": os.path.join(pictures, "singleipc.bmp"),
            "version_logo": os.path.join(pictures, "versionlogo.bmp"),
        },
        "variants": variants,
    }
    path = os.path.join(folder, "manifest.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(manifest, f)
    return path


def archive_of(image):
    """The tgz section of an image, read at the header's fixed offsets."""
    with open(image, "rb") as f:
        data = f.read()
    flags = int.from_bytes(data[16:20], "little")
    if not flags & 0x08:
        sys.exit(f"{image}: no package section")
    start = int.from_bytes(data[568:572], "little")
    size = int.from_bytes(data[572:576], "little")
    return data[start:start + size]


def timed_batch(cli, manifest, out, jobs):
    """The batch's wall time; with jobs None, the command line's default number of jobs."""
    shutil.rmtree(out, ignore_errors=True)
    began = time.perf_counter()
    subprocess.run([cli, "make", "--batch", manifest, "-d", out]
                   + ([] if jobs is None else ["--jobs", str(jobs)]),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - began


def one_round(cli, seven, manifest, work, jobs):
    out = os.path.join(work, "out")
    parallel = timed_batch(cli, manifest, out, None)
    batch = timed_batch(cli, manifest, out, 1)

    images = [os.path.join(out, f"NVR-{i}.bin") for i in range(1, VARIANTS + 1)]
    began = time.perf_counter()
    subprocess.run([cli, "verify", *images], check=True, stdout=subprocess.DEVNULL)
    verifying = time.perf_counter() - began

    packing = 0.0
    for i in range(1, VARIANTS + 1):
        unpacked = os.path.join(work, f"u{i}")
        shutil.rmtree(unpacked, ignore_errors=True)
        os.makedirs(unpacked)
        archive = os.path.join(unpacked, "given.7z")
        with open(archive, "wb") as f:
            f.write(archive_of(os.path.join(out, f"NVR-{i}.bin")))
        subprocess.run([seven, "x", "-y", f"-o{unpacked}", archive], check=True,
                       stdout=subprocess.DEVNULL)
        again = os.path.join(unpacked, "again.7z")
        began = time.perf_counter()
        subprocess.run([seven, "a", "-t7z", "-spd", again, os.path.join(unpacked, "cust")],
                       check=True, stdout=subprocess.DEVNULL)
        packing += time.perf_counter() - began
    return batch, packing, verifying, parallel


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    cli, pictures = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    jobs = os.cpu_count() or 1
    seven = archiver()
    with tempfile.TemporaryDirectory() as work:
        manifest = write_manifest(work, os.path.abspath(pictures))
        batches, packings, verifyings, parallels = [], [], [], []
        for _ in range(rounds):
            batch, packing, verifying, parallel = one_round(cli, seven, manifest, work, jobs)
            batches.append(batch)
            packings.append(packing)
            verifyings.append(verifying)
            parallels.append(parallel)
    batch = statistics.median(batches)
    packing = statistics.median(packings)
    verifying = statistics.median(verifyings)
    print(f"{VARIANTS}-variant batch:              {batch:8.3f} s (median of {rounds})")
    print(f"7-Zip packing the same archives:   {packing:8.3f} s")
    print(f"verify of the same images, alone:  {verifying:8.3f} s")
    ratio = batch / packing
    print(f"ratio with one job: {ratio:.3f} (goal <= 1.5)")
    # Every image is verified before it takes its name: what the batch costs besides that check.
    print(f"ratio without the verification:   {(batch - verifying) / packing:.3f}")
    # Wall time of the same batch with the default number of jobs (one per processor, here
    # {jobs}), against the same sum of 7-Zip's times one after the other: what a build engineer
    # waits for.
    parallel = statistics.median(parallels)
    print(f"{VARIANTS}-variant batch, default jobs ({jobs}): {parallel:8.3f} s")
    print(f"ratio with the default jobs: {parallel / packing:.3f} (goal <= 1.0)")
    return 0 if ratio <= 1.5 and parallel / packing <= 1.0 else 1


if __name__ == "__main__":
    sys.exit(main())
