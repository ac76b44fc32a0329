"""Prints the game's figures under Xvfb: time from process start to the first
complete screen, resident memory, CPU use while idle (with the music
playing, after M, and without a sound device) and while the congratulation
text wobbles, the time from Ctrl+Q to the end of the process, and the frame
times of sliding blocks.

    python3 measure_game.py BUILD_DIR SOURCE_DIR [ARTIFACT_DIR]

RUNS (default 9) start-ups and quits are timed; each CPU share is the
median of WINDOWS (default 5) windows that together last IDLE_SECONDS
(default 10); SLIDES (default 30) moves are timed frame by frame.
VORNEXA_GAME names another build of the game to measure the same way (with
its own library through LD_LIBRARY_PATH), for figures side by side.
With COMPARE_WITH set to another build of the game, only the start-up and
the resident memory are measured, of both programs taking turns in one run
(each also with a session bus), and their ratio.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.argv += [tempfile.mkdtemp(prefix="vornexa-measure-")] if len(sys.argv) < 4 else []
import test_game  # noqa: E402  (reads BUILD, SOURCE and the artifact dir from argv)
from game_driver import Game  # noqa: E402
from xsession import XSession  # noqa: E402

GAME = os.environ.get("VORNEXA_GAME", test_game.GAME)


def cpu_seconds(pid):
    """CPU time of the process's threads to the nanosecond (the scheduler's
    own count; /proc/PID/stat counts in ticks of 10 ms, too coarse for an
    idle game)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def cpu_share(pid, seconds):
    """The median share of one core, with the lowest and highest, over
    WINDOWS windows that together last the given seconds."""
    windows = int(os.environ.get("WINDOWS", "5"))
    shares = []
    for _ in range(windows):
        before, start = cpu_seconds(pid), time.monotonic()
        time.sleep(seconds / windows)
        shares.append(100 * (cpu_seconds(pid) - before) / (time.monotonic() - start))
    return f"median {statistics.median(shares):.3f} % of one core (min {min(shares):.3f}, max {max(shares):.3f})"


def audio_threads(pid):
    names = []
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/comm") as f:
            names.append(f.read().strip())
    return sum(name.startswith("SDLAudio") for name in names)


def quit_times(artifacts, runs, music_off=False, **kwargs):
    """Milliseconds from the press of Ctrl+Q to the end of the process."""
    times = []
    for _ in range(runs):
        with XSession(artifacts) as session:
            game = Game(session, GAME, artifacts, "measure", **kwargs)
            game.wait_screen(lambda c: test_game.caption_shown(c, 1), "the first screen")
            if music_off:
                time.sleep(0.5)
                game.key("m")
            time.sleep(1.0)
            pressed = time.monotonic()
            session.run("xdotool", "key", "ctrl+q")
            game.wait_exit(10)
            times.append(1000 * (time.monotonic() - pressed))
    return times


def slide_frames(artifacts, slides):
    """The intervals between the frames painted while blocks slide, in ms,
    and the frames each slide took."""
    shim = os.path.join(artifacts, "frame_log.so")
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", shim,
                    os.path.join(os.path.dirname(os.path.abspath(__file__)), "frame_log.c"), "-ldl"], check=True)
    log = os.path.join(artifacts, "frames.log")
    with XSession(artifacts) as session:
        game = Game(session, GAME, artifacts, "measure", extra_env={"LD_PRELOAD": shim, "VORNEXA_FRAME_LOG": log})
        target, board, gap, held = test_game.TOOLS.predict(13, 1)
        game.choose_level(13)
        game.wait_screen(lambda c: c.shows_play(board), "level 13")
        time.sleep(0.5)
        keys = []
        for i in range(slides):
            with open(log) as f:
                before = len(f.read().split())
            session.run("xdotool", "key", "Up" if i % 2 == 0 else "Down")
            time.sleep(0.4)
            keys.append(before)
        game.quit_from_menu()
        game.wait_exit(2)
    with open(log) as f:
        stamps = [int(line) for line in f.read().split()]
    intervals, counts = [], []
    for n, start in enumerate(keys):
        end = keys[n + 1] if n + 1 < len(keys) else len(stamps)
        burst = stamps[start:end]
        counts.append(len(burst))
        intervals += [(b - a) / 1000 for a, b in zip(burst, burst[1:]) if b - a < 100000]
    return intervals, counts


def first_screen(session, binary, artifacts):
    """Milliseconds from process start to the first complete screen, and the
    resident memory then."""
    game = Game(session, binary, artifacts, "measure")
    game.wait_screen(lambda c: test_game.caption_shown(c, 1) and c.shows_target(test_game.TOOLS.target(1)),
                     "the first screen")
    elapsed = 1000 * (time.monotonic() - game.started)
    memory = resident_mib(game.process.pid)
    game.quit_from_menu()
    game.wait_exit(5)
    return elapsed, memory


def compare(other, runs, artifacts):
    programs = {"this build": test_game.GAME, "other build": other}
    figures = {(name, bus): ([], []) for name in programs for bus in (False, True)}
    for _ in range(runs):
        for bus in (False, True):
            for name, binary in programs.items():
                with XSession(artifacts) as session:
                    if bus:
                        session.start_bus()
                    elapsed, memory = first_screen(session, binary, artifacts)
                figures[(name, bus)][0].append(elapsed)
                figures[(name, bus)][1].append(memory)
    for (name, bus), (starts, memories) in figures.items():
        print(f"{name}, {'with' if bus else 'without'} a session bus: first complete screen after "
              f"{statistics.median(starts):.0f} ms (median of {runs}), resident memory "
              f"{statistics.median(memories):.1f} MiB")
    for bus in (False, True):
        ratio = statistics.median(figures[("this build", bus)][0]) / statistics.median(figures[("other build", bus)][0])
        memory = statistics.median(figures[("this build", bus)][1]) / statistics.median(figures[("other build", bus)][1])
        print(f"{'with' if bus else 'without'} a bus: start-up {ratio:.2f} x, memory {memory:.2f} x the other build's")


def main():
    runs = int(os.environ.get("RUNS", "9"))
    idle = float(os.environ.get("IDLE_SECONDS", "10"))
    slides = int(os.environ.get("SLIDES", "30"))
    artifacts = sys.argv[3]
    if os.environ.get("COMPARE_WITH"):
        compare(os.environ["COMPARE_WITH"], runs, artifacts)
        return
    print(f"game: {GAME}")
    audio = os.path.join(artifacts, "audio.raw")
    for label, kwargs in (("music playing", {"audio_file": audio}),
                          ("music off by M", {"audio_file": audio, "music_off": True}),
                          ("no sound device", {"extra_env": {"SDL_AUDIODRIVER": "no-such-driver"}})):
        times = quit_times(artifacts, runs, **kwargs)
        print(f"Ctrl+Q to the end of the process ({label}): median {statistics.median(times):.0f} ms "
              f"(min {min(times):.0f}, max {max(times):.0f}, {runs} runs)")
    intervals, counts = slide_frames(artifacts, slides)
    if intervals:
        intervals.sort()
        print(f"frame times while sliding: median {statistics.median(intervals):.1f} ms, "
              f"95th percentile {intervals[int(0.95 * (len(intervals) - 1))]:.1f} ms, max {intervals[-1]:.1f} ms "
              f"({len(intervals)} intervals); frames painted per move: median {statistics.median(counts):.0f}")
    starts = []
    for _ in range(runs):
        with XSession(artifacts) as session:
            game = Game(session, GAME, artifacts, "measure")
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
        game = Game(session, GAME, artifacts, "measure", audio_file=os.path.join(artifacts, "audio.raw"))
        game.wait_screen(lambda c: test_game.caption_shown(c, 1), "the first screen")
        pid = game.process.pid
        print(f"resident memory after start-up: {resident_mib(pid):.1f} MiB")
        print(f"CPU while idle (music playing): {cpu_share(pid, idle)}")
        game.key("m")
        # The audio thread ends once the game has taken the key: count from then.
        time.sleep(0.5)
        print(f"CPU while idle after M (music off where M switches it): {cpu_share(pid, idle)} "
              f"({audio_threads(pid)} audio threads)")
        game.key("m")
        target, board, gap, held = test_game.TOOLS.predict(2, 1)
        game.choose_level(2)
        game.wait_screen(lambda c: c.shows_play(board), "level 2")
        moves = test_game.TOOLS.solve(2, board, held)
        game.key(*moves)
        game.wait_screen(lambda c: test_game.wobble_phase(c) is not None, "the wobble")
        print(f"CPU while the text wobbles: {cpu_share(pid, idle)}")
        print(f"resident memory while wobbling: {resident_mib(pid):.1f} MiB")
        game.quit_from_menu()
        game.wait_exit(2)

    with XSession(artifacts) as session:
        # Without a sound device only the game's own wake-ups are left.
        game = Game(session, GAME, artifacts, "measure", extra_env={"SDL_AUDIODRIVER": "no-such-driver"})
        game.wait_screen(lambda c: test_game.caption_shown(c, 1), "the first screen")
        print(f"CPU while idle without a sound device: {cpu_share(game.process.pid, idle)}")
        game.quit_from_menu()
        game.wait_exit(2)


if __name__ == "__main__":
    main()
