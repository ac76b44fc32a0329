"""Prints the game's figures under Xvfb: time from process start to the first
complete screen, resident memory, and CPU use while idle (with the music
playing, after M, and without a sound device) and while the congratulation
text wobbles.

    python3 measure_game.py BUILD_DIR SOURCE_DIR [ARTIFACT_DIR]

RUNS (default 9) start-ups are timed; IDLE_SECONDS (default 10) each CPU
share is measured over.
"""

import os
import statistics
import sys
import tempfile
import time

sys.argv += [tempfile.mkdtemp(prefix="vornexa-measure-")] if len(sys.argv) < 4 else []
import test_game  # noqa: E402  (reads BUILD, SOURCE and the artifact dir from argv)
from game_driver import Game  # noqa: E402
from xsession import XSession  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def cpu_share(pid, seconds):
    before, start = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - before) / (time.monotonic() - start)


def main():
    runs = int(os.environ.get("RUNS", "9"))
    idle = float(os.environ.get("IDLE_SECONDS", "10"))
    artifacts = sys.argv[3]
    starts = []
    for _ in range(runs):
        with XSession(artifacts) as session:
            game = Game(session, test_game.GAME, artifacts, "measure")
            game.wait_screen(lambda c: test_game.caption_shown(c, 1) and c.shows_target(test_game.TOOLS.target(1)),
                             "the first screen")
            starts.append(1000 * (time.monotonic() - game.started))
            game.quit_from_menu()
            game.wait_exit(2)
    print(f"first complete screen after process start: median {statistics.median(starts):.0f} ms "
          f"(min {min(starts):.0f}, max {max(starts):.0f}, {runs} runs)")

    with XSession(artifacts) as session:
        # The audio goes to SDL's disk driver, in real time, so the figures
        # include the music's refills.
        game = Game(session, test_game.GAME, artifacts, "measure", audio_file=os.path.join(artifacts, "audio.raw"))
        game.wait_screen(lambda c: test_game.caption_shown(c, 1), "the first screen")
        pid = game.process.pid
        print(f"resident memory after start-up: {resident_mib(pid):.1f} MiB")
        print(f"CPU while idle (music playing): {cpu_share(pid, idle):.2f} % of one core")
        game.key("m")
        print(f"CPU while idle after M (music off where M switches it): {cpu_share(pid, idle):.2f} % of one core")
        game.key("m")
        target, board, gap, held = test_game.TOOLS.predict(2, 1)
        game.choose_level(2)
        game.wait_screen(lambda c: c.shows_play(board), "level 2")
        moves = test_game.TOOLS.solve(2, board, held)
        game.key(*moves)
        game.wait_screen(lambda c: test_game.wobble_phase(c) is not None, "the wobble")
        print(f"CPU while the text wobbles: {cpu_share(pid, idle):.2f} % of one core")
        print(f"resident memory while wobbling: {resident_mib(pid):.1f} MiB")
        game.quit_from_menu()
        game.wait_exit(2)

    with XSession(artifacts) as session:
        # Without a sound device only the game's own wake-ups are left.
        game = Game(session, test_game.GAME, artifacts, "measure", extra_env={"SDL_AUDIODRIVER": "no-such-driver"})
        game.wait_screen(lambda c: test_game.caption_shown(c, 1), "the first screen")
        print(f"CPU while idle without a sound device: {cpu_share(game.process.pid, idle):.2f} % of one core")
        game.quit_from_menu()
        game.wait_exit(2)


if __name__ == "__main__":
    main()
