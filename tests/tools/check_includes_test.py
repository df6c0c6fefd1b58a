#!/usr/bin/env python3
"""Each wrong include, planted in a scratch copy of the tree, is named by tools/check-includes.

Every row plants one include line at the end of one file of the copy and expects the check to
fail, naming that file and line, the include and the rule it breaks; the untouched copy passes.
Usage: check_includes_test.py SOURCE_DIR
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

# (file, include line planted at its end, words the check's message must hold)
CASES = [
    # The machine's core: the standard library and its own headers only.
    ("platform/keyboard.cpp", "#include <png.h>", "only the PNG writer"),
    ("platform/keyboard.cpp", "#include <png.h>", "only the C++ standard library"),
    ("platform/machine.cpp", "#include <fcntl.h>", "only the C++ standard library"),
    ("platform/machine.h", "#include <sys/stat.h>", "only the C++ standard library"),
    ("platform/screen.cpp", "#include <unistd.h>", "only the C++ standard library"),
    ("platform/machine.cpp", '#include "services/file_services.h"', "may not include"),
    ("platform/machine.cpp", '#include "shell/program.h"', "may not include"),
    ("platform/machine.cpp", '#include "png.h"', "may not include"),
    ("platform/speaker.cpp", '#include "platform/host/window/sdl_sound.h"', "only hosts and app/"),
    ("platform/machine.cpp", '#include "platform/host/headless/headless_host.h"',
     "only hosts and app/"),
    ("platform/key_feed.cpp", '#include "platform/host/shared/key_input.h"', "only hosts and app/"),
    # Libraries where they belong.
    ("platform/host/shared/pacer.cpp", "#include <emscripten/emscripten.h>", "(page/ folders)"),
    ("platform/host/page/web_host.cpp", "#include <SDL.h>", "(platform/host/window/)"),
    ("platform/host/shared/frame_pixels.cpp", "#include <SDL.h>", "(platform/host/window/)"),
    ("platform/host/headless/headless_host.h", "#include <SDL2/SDL.h>", "(platform/host/window/)"),
    ("services/file_services.cpp", "#include <png.h>", "only the PNG writer"),
    ("services/file_services.cpp", '#include "png.h"', "only the PNG writer"),
    ("services/file_services.cpp", "#include <emscripten.h>", "(page/ folders)"),
    ("app/main.cpp", "#include <emscripten/em_js.h>", "(page/ folders)"),
    ("shell/program.cpp", "#include <SDL2/SDL.h>", "(platform/host/window/)"),
    # Hosts apart, and their shared parts no host's.
    ("platform/host/shared/pacer.cpp", '#include "platform/host/window/sdl_display.h"',
     "no host's own files"),
    ("platform/host/shared/frame_pixels.cpp", '#include "platform/host/page/web_display.h"',
     "no host's own files"),
    ("platform/host/window/sdl_host.cpp", '#include "platform/host/page/web_keys.h"',
     "no other host's"),
    ("platform/host/page/web_host.cpp", '#include "platform/host/window/sdl_keys.h"',
     "no other host's"),
    ("platform/host/window/sdl_host.cpp", '#include "platform/host/headless/headless_host.h"',
     "no other host's"),
    ("platform/host/headless/headless_host.h", '#include "platform/host/page/web_sound.h"',
     "no other host's"),
    # A host is handed what it needs of a service.
    ("platform/host/window/sdl_host.cpp", '#include "services/numbered_screenshot.h"',
     "includes no service"),
    ("platform/host/page/web_display.cpp", '#include "services/file_services.h"',
     "includes no service"),
    ("platform/host/shared/host_loop.cpp", '#include "services/output_file.h"',
     "includes no service"),
    ("platform/host/shared/pacer.cpp", '#include "shell/program.h"', "may not include"),
    # Nothing of the game, and no service, includes a host.
    ("shell/program.cpp", '#include "platform/host/window/sdl_host.h"', "only hosts and app/"),
    ("services/session_plan.cpp", '#include "platform/host/page/web_host.h"',
     "only hosts and app/"),
    ("services/page/page_services.cpp", '#include "platform/host/shared/pacer.h"',
     "only hosts and app/"),
    ("games/bullet_pong.cpp", '#include "shell/program.h"', "games/ may not include"),
    # The board takes the minigame and level counts from the game, and nothing else of it.
    ("board/board_api.cpp", '#include "state/shared_state.h"', "board/ may not include"),
    ("board/board_api.cpp", '#include "platform/key_script.h"', "board/ may not include"),
]


def run_check(check, root):
    return subprocess.run([sys.executable, str(check), str(root)], capture_output=True, text=True)


def copy_sources(source, scratch):
    for path in source.rglob("*"):
        relative = path.relative_to(source)
        if path.suffix not in {".h", ".cpp"} or relative.parts[0].startswith(("build", ".")):
            continue
        if "node_modules" in relative.parts:
            continue
        (scratch / relative).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(path, scratch / relative)


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    check = source / "tools" / "check-includes"
    failures = []
    with tempfile.TemporaryDirectory(prefix="check-includes-") as scratch_name:
        scratch = pathlib.Path(scratch_name)
        copy_sources(source, scratch)
        untouched = run_check(check, scratch)
        if untouched.returncode != 0:
            failures.append(f"the untouched tree fails:\n{untouched.stdout}")
        for path, line, words in CASES:
            planted = scratch / path
            if not planted.is_file():
                failures.append(f"{path}: no such file to plant {line} in")
                continue
            original = planted.read_text()
            text = original if original.endswith("\n") else original + "\n"
            planted.write_text(text + line + "\n")
            number = text.count("\n") + 1
            result = run_check(check, scratch)
            planted.write_text(original)
            place = f"{path}:{number}:"
            named = [out for out in result.stdout.splitlines() if out.startswith(place)]
            header = line.split(None, 1)[1].strip('<>"')
            if result.returncode != 1 or not any(header in out and words in out for out in named):
                failures.append(f"{path}: planted {line}: expected exit 1 and a line naming "
                                f"{path}:{number}, {header} and '{words}'; got exit "
                                f"{result.returncode}:\n{result.stdout}")
    for failure in failures:
        print(failure)
    if not failures:
        print(f"all {len(CASES)} planted includes named")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
