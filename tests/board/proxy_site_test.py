#!/usr/bin/env python3
"""The nginx site the repository gives (data/nginx-board.conf) is the one the README quotes, and
it waits for the board longer than a verification may take (the board's --verify-seconds).
Usage: proxy_site_test.py BOARD_PROGRAM SOURCE_DIR
"""
import pathlib
import re
import subprocess
import sys


def main(program, source):
    root = pathlib.Path(source)
    site = (root / "data/nginx-board.conf").read_text()
    readme = (root / "README.md").read_text()
    failures = []
    quoted = re.findall(r"^```nginx\n(.*?)^```$", readme, flags=re.M | re.S)
    if quoted != [site]:
        failures.append(f"the README quotes {len(quoted)} nginx blocks, not data/nginx-board.conf "
                        "as it is")
    usage = subprocess.run([program, "--help"], capture_output=True, text=True).stdout
    verify = re.search(r"--verify-seconds.*?\(default (\d+)\)", usage, flags=re.S)
    for timeout in ("proxy_read_timeout", "proxy_send_timeout"):
        given = re.findall(rf"^\s*{timeout} (\d+)s;", site, flags=re.M)
        if not verify or len(given) != 1 or int(given[0]) <= int(verify[1]):
            failures.append(f"{timeout} {given} is not longer than --verify-seconds "
                            f"({verify and verify[1]})")
    for failure in failures:
        print("FAILED:", failure)
    print(f"{3 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
