#!/usr/bin/env python3
"""Writes the Debian changelog of the package, gzip-compressed without a time stamp.

    changelog.py VERSION "NAME <MAIL>" OUT.gz

The package is built from this tree and not from a Debian source package, so its changelog
has one entry: the version that the project sets. The date is the commit's (SOURCE_DATE_EPOCH
when given), so that a rebuild of the same tree gives the same bytes.
"""
import datetime
import email.utils
import gzip
import os
import subprocess
import sys


def entry_time():
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    here = os.path.dirname(os.path.abspath(__file__))
    try:
        out = subprocess.run(["git", "-C", here, "log", "-1", "--format=%ct"],
                             capture_output=True, text=True, check=True).stdout.strip()
        return int(out)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return 0


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    version, maintainer, out = sys.argv[1:]
    text = ("vaskor (%s) unstable; urgency=medium\n\n"
            "  * Release %s of the Linux program.\n\n"
            " -- %s  %s\n") % (version, version, maintainer,
                               email.utils.format_datetime(
                                   datetime.datetime.fromtimestamp(entry_time(),
                                                                   datetime.timezone.utc)))
    with open(out, "wb") as f:
        f.write(gzip.compress(text.encode("utf-8"), compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
