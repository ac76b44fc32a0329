"""Builds the Debian packages of a build tree with CPack and checks them as a
user and a distribution would: their file lists, control fields and
dependencies, that they hold everything `cmake --install` installs, lintian
with no errors, the AppStream data of the unpacked tree, a C program built
against the unpacked development files, and the game (under a private X
server, to its first screen) and ymtool run from the unpacked packages.

    python3 check_packages.py BUILD_DIR SOURCE_DIR WORK_DIR VERSION CMAKE CPACK
"""

import configparser
import difflib
import glob
import os
import re
import shutil
import subprocess
import sys

BUILD, SOURCE, WORK, VERSION, CMAKE, CPACK = sys.argv[1:7]
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))

from game_driver import Game  # noqa: E402
from gamemodel import Tools  # noqa: E402
from xsession import XSession  # noqa: E402

EXPECTED_LISTS = os.path.join(SOURCE, "tests", "install", "packages")
OWN_LIBRARY = f"libymmusic1 (= {VERSION})"
# Package: (section, dependencies it must have, among those computed from its binaries).
PACKAGES = {
    "vornexa": ("games", [OWN_LIBRARY, "libc6", "libgtk-3-0", "libcairo2", "libpng16-16"]),
    "libymmusic1": ("libs", ["libc6", "libsdl2-2.0-0"]),
    "libymmusic-dev": ("libdevel", [OWN_LIBRARY]),
    "ymtool": ("sound", [OWN_LIBRARY, "libc6"]),
}
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, **kwargs)


def contents(deb):
    """The package's files as `dpkg-deb -c` lists them, without sizes and dates."""
    lines = []
    for line in run("dpkg-deb", "-c", deb, check=True).stdout.splitlines():
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        lines.append(f"{mode} {owner} {path}")
    return lines


def packaged_path(path):
    """Where a packaged file sits in a plain `cmake --install` tree, or None
    for the files only packages have."""
    path = path.split(" -> ")[0][len("./usr/"):]
    if re.match(r"share/doc/[^/]+/(copyright|changelog\.gz)$", path):
        return None
    path = re.sub(r"^games/", "bin/", path)
    return re.sub(r"^(share/man/.*)\.gz$", r"\1", path)


def build_packages():
    out = os.path.join(BUILD, "packages")
    shutil.rmtree(out, ignore_errors=True)
    result = run(CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"), cwd=BUILD)
    if result.returncode != 0:
        sys.exit(f"cpack failed:\n{result.stdout}{result.stderr}")
    return out


def check_packages(out):
    arch = run("dpkg", "--print-architecture", check=True).stdout.strip()
    debs = {name: os.path.join(out, f"{name}_{VERSION}_{arch}.deb") for name in PACKAGES}
    found = sorted(os.path.basename(p) for p in glob.glob(os.path.join(out, "*.deb")))
    if not check(found == sorted(os.path.basename(p) for p in debs.values()), f"packages built: {found}"):
        return None
    packaged = set()
    for name, deb in debs.items():
        listed = contents(deb)
        with open(os.path.join(EXPECTED_LISTS, name + ".txt")) as f:
            expected = f.read().splitlines()
        difference = difflib.unified_diff(expected, listed, "expected", "packaged", lineterm="")
        check(listed == expected, f"{name}: files differ from tests/install/packages/{name}.txt"
              " (update it when the change is meant):\n" + "\n".join(difference))
        files = (line.split(" ", 2)[2] for line in listed if not line.startswith("d"))
        packaged.update(p for p in map(packaged_path, files) if p)

        control = run("dpkg-deb", "-f", deb, "Version", "Section", "Priority", "Depends", check=True).stdout
        fields = dict(line.split(": ", 1) for line in control.splitlines())
        section, needed = PACKAGES[name]
        check(fields.get("Version") == VERSION, f"{name}: version {fields.get('Version')}, not {VERSION}")
        check(fields.get("Section") == section, f"{name}: section {fields.get('Section')}, not {section}")
        check(fields.get("Priority") == "optional", f"{name}: priority {fields.get('Priority')}")
        depends = [d.strip() for d in fields.get("Depends", "").split(",")]
        for dependency in needed:
            check(any(d == dependency or d.split(" ")[0] == dependency for d in depends),
                  f"{name}: depends on {depends}, missing {dependency}")

    shlibs = run("dpkg-deb", "-I", debs["libymmusic1"], "shlibs", check=True).stdout.strip()
    check(shlibs == f"libymmusic 1 libymmusic1 (>= {VERSION})", f"libymmusic1 shlibs: {shlibs!r}")

    # Everything a plain install puts in place is in one of the packages.
    prefix = os.path.join(WORK, "install")
    shutil.rmtree(prefix, ignore_errors=True)
    run(CMAKE, "--install", BUILD, "--prefix", prefix, check=True)
    installed = {os.path.relpath(os.path.join(d, f), prefix) for d, _, files in os.walk(prefix) for f in files}
    check(installed == packaged, "installed but in no package: %s; packaged but not installed: %s"
          % (sorted(installed - packaged), sorted(packaged - installed)))
    return debs


def check_lintian(debs):
    result = run("lintian", "--pedantic", "--display-info", "--fail-on", "error", *debs.values())
    print("lintian:\n" + (result.stdout + result.stderr).strip())
    check(result.returncode == 0, f"lintian reports errors (exit status {result.returncode})")


def unpack(debs):
    root = os.path.join(WORK, "root")
    shutil.rmtree(root, ignore_errors=True)
    for deb in debs.values():
        run("dpkg", "-x", deb, root, check=True)
    return root


def check_desktop_integration(root):
    result = run("appstreamcli", "validate-tree", "--no-net", root)
    check(result.returncode == 0, f"appstreamcli validate-tree:\n{result.stdout}{result.stderr}")
    entry = configparser.ConfigParser(interpolation=None)
    entry.read(os.path.join(root, "usr/share/applications/org.vornexa.Vornexa.desktop"))
    program, icon = entry["Desktop Entry"]["Exec"], entry["Desktop Entry"]["Icon"]
    check(os.access(os.path.join(root, "usr/games", program), os.X_OK), f"Exec={program} is not in /usr/games")
    for size in ICON_SIZES:
        check(os.path.isfile(os.path.join(root, f"usr/share/icons/hicolor/{size}x{size}/apps/{icon}.png")),
              f"Icon={icon} has no {size} px icon")
    return os.path.join(root, "usr/games", program)


def check_ymtool(root, env):
    song = os.path.join(SOURCE, "game", "assets", "song.lzh")
    result = run(os.path.join(root, "usr/bin/ymtool"), "info", song, env=env)
    check(result.returncode == 0 and "Gapwalker" in result.stdout,
          f"ymtool info: exit {result.returncode}\n{result.stdout}{result.stderr}")


def check_development_files(root, env):
    """A C program builds against the unpacked development package alone."""
    flags = run("pkg-config", "--cflags", "--libs", "ymmusic", check=True,
                env=dict(env, PKG_CONFIG_PATH=os.path.join(root, "usr/lib/pkgconfig"))).stdout.split()
    client = os.path.join(WORK, "client")
    source = os.path.join(SOURCE, "tests", "install", "LibraryClient.c")
    built = run("cc", "-std=c99", "-Wall", "-Werror", source, *flags, "-o", client)
    check(built.returncode == 0 and run(client, env=env).returncode == 0,
          f"a client of libymmusic-dev does not build or run:\n{built.stderr}")


def check_translations(game_path, env):
    """The unpacked game reads its installed catalogues: without a display it says so in French."""
    quiet = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = run(game_path, env=dict(quiet, LC_ALL="C.UTF-8", LANGUAGE="fr"), timeout=10)
    check(result.stderr == "vornexa: impossible d\u2019ouvrir la fen\u00eatre du jeu (pas d\u2019affichage\u00a0?)\n",
          f"the game without a display, in French: {result.stderr!r}")


def check_game(game_path, env):
    artifacts = os.path.join(WORK, "artifacts")
    os.makedirs(artifacts, exist_ok=True)
    target = Tools(BUILD).target(1)
    with XSession(artifacts) as session:
        game = Game(session, game_path, artifacts, "packaged-game", extra_env=env)
        game.wait_screen(lambda c: c.shows_target(target, exact=True), "the first screen", timeout=30)
        icons = session.run("xprop", "-len", "16000000", "-id", str(game.window), "_NET_WM_ICON").stdout
        sizes = tuple(int(w) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", icons) if w == h)
        check(sizes == ICON_SIZES, f"the window offers icons of {sizes}")
        game.quit_from_menu()
        check(game.wait_exit(5) == 0, "the game did not end cleanly")


def main():
    os.makedirs(WORK, exist_ok=True)
    debs = check_packages(build_packages())
    if debs:
        check_lintian(debs)
        root = unpack(debs)
        game = check_desktop_integration(root)
        # The unpacked library stands where the system's search path would find it.
        env = dict(os.environ, LD_LIBRARY_PATH=os.path.join(root, "usr/lib"), SDL_AUDIODRIVER="dummy")
        check_ymtool(root, env)
        check_development_files(root, env)
        check_translations(game, env)
        check_game(game, {"LD_LIBRARY_PATH": env["LD_LIBRARY_PATH"], "SDL_AUDIODRIVER": "dummy"})
    for failure in failures:
        print("FAILED: " + failure)
    print("packages: %d problems" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
