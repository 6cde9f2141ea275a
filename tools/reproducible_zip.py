#!/usr/bin/env python3
"""Zips a folder so that the same files always give the same bytes.

Usage: reproducible_zip.py OUTPUT.zip FOLDER EPOCH

The zip holds FOLDER itself (its name is the top entry), entries in sorted order, every
entry dated EPOCH (seconds since 1970, as in SOURCE_DATE_EPOCH, written as UTC), folders
with mode 755 and files with mode 644, whatever the files on disk say.
"""
import os
import sys
import time
import zipfile


def entry(name, epoch, is_folder):
    # The zip format keeps local times from 1980 on, in steps of two seconds.
    stamp = time.gmtime(max(epoch, 315532800))
    info = zipfile.ZipInfo(name, date_time=stamp[:6])
    info.create_system = 3  # Unix, so that the modes below are read
    if is_folder:
        info.external_attr = (0o040755 << 16) | 0x10  # 0x10: MS-DOS folder flag
    else:
        info.external_attr = 0o100644 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    output, folder, epoch = argv[1], os.path.normpath(argv[2]), int(argv[3])
    parent = os.path.dirname(folder)
    names = []
    for here, folders, files in os.walk(folder):
        for name in folders:
            names.append(os.path.join(here, name))
        for name in files:
            names.append(os.path.join(here, name))
    names.append(folder)
    relative = sorted(os.path.relpath(n, parent).replace(os.sep, "/") for n in names)
    with zipfile.ZipFile(output, "w") as archive:
        for name in relative:
            path = os.path.join(parent, name)
            if os.path.isdir(path):
                archive.writestr(entry(name + "/", epoch, True), b"")
            else:
                with open(path, "rb") as source:
                    archive.writestr(entry(name, epoch, False), source.read(),
                                     compresslevel=9)


if __name__ == "__main__":
    main(sys.argv)
