"""End-to-end scenarios of the real game: a real X server and window manager,
real key presses and clicks, exact screenshots, and the real audio stream
captured through SDL's disk driver.

Run by CTest, one scenario per test:
    python3 test_game.py BUILD_DIR SOURCE_DIR ARTIFACT_DIR [Scenarios.test_name]
"""

import os
import random
import subprocess
import sys
import time
import unittest

from game_driver import Game, home_for
from gamemodel import (PLAY_ORIGIN, Font, Tools, blocks_of, colour_of_code, expected_screen, glyph_x, move_gap,
                       sine_table, slide_frame)
from xsession import XSession, wait_for

BUILD, SOURCE, ARTIFACTS = sys.argv[1:4]
GAME = os.path.join(BUILD, "game", "vornexa")
YMTOOL = os.path.join(BUILD, "ymtool", "ymtool")
SONG = os.path.join(SOURCE, "game", "assets", "song.lzh")
FONT = Font(os.path.join(SOURCE, "game", "assets", "font.png"))
TOOLS = Tools(BUILD)
SINE = sine_table()
BLACK = (0, 0, 0)
RATE = 44100
# The sound server renders whole buffers of this many samples.
BUFFER = 11025


def caption_shown(canvas, level):
    return all(canvas.shows_glyph(FONT.cell(char), glyph_x(i), 0, lambda x, y: BLACK)
               for i, char in enumerate("LEVEL:%02d" % level, start=1))


def codes_to_colours(block):
    return tuple(colour_of_code(code) for code in block)


def shows_blocks_of(canvas, target, gap):
    """The play board holds the target's blocks in some order, the gap is
    black, and the held block is the one missing from the board."""
    play = [[canvas.pixel(PLAY_ORIGIN[0] + 16 * x + 8, PLAY_ORIGIN[1] + 16 * y + 8) for y in range(12)] for x in range(12)]
    gx, gy = gap
    if any(play[gx + dx][gy + dy] != BLACK for dx in range(2) for dy in range(2)):
        return False
    held = canvas.held_colours()
    colour_target = [[colour_of_code(target[x][y]) for y in range(12)] for x in range(12)]
    on_screen = blocks_of(play, gap) + [held]
    return sorted(on_screen) == blocks_of(colour_target)


def status_bar(game):
    """The status bar's pixels, below the canvas widget."""
    shot = game.session.screenshot(game.window)
    return shot.rgb(0, shot.height - game.status_height, shot.width, game.status_height)


def level_ticks(session, game, level):
    """The tick areas of the level submenu's items around level (one above,
    itself, one below) as the open submenu shows them; the menu is closed
    again afterwards."""
    before = set(session.run("xdotool", "search", "--onlyvisible", "--class", "vornexa").stdout.split())
    game.open_level_submenu(level)

    def submenu():
        found = set(session.run("xdotool", "search", "--onlyvisible", "--class", "vornexa").stdout.split()) - before
        shown = [(session.geometry(w), w) for w in found]
        tall = [(g, w) for g, w in shown if g[3] > 150]
        return max(tall)[1] if tall else None

    window = wait_for(submenu, 5, "the level submenu")
    time.sleep(0.3)
    shot = session.screenshot(window)
    game.key("Escape", "Escape", "Escape")
    row = shot.height / 10
    index = (level - 1) % 10
    return [shot.rgb(0, int(row * i + row / 4), 24, int(row / 2)) for i in (index - 1, index, index + 1)]


def glyph_top(phase, i):
    """Top of the i-th glyph of "CONGRATS!" in the frame drawn at this phase."""
    return 120 + SINE[(phase + 17 * (i - 1)) % 256]


def wobble_phase(canvas):
    """The phase of the congratulation frame on the screen, or None when the
    nine glyphs are not all where one frame puts them."""
    for phase in range(256):
        if all(_strokes_at(canvas, char, glyph_x(i), glyph_top(phase, i))
               for i, char in enumerate("CONGRATS!", start=1)):
            return phase
    return None


def _strokes_at(canvas, char, x, y):
    # Only the strokes are the text's own; between them the picture shows.
    cell = FONT.cell(char)
    return all(canvas.pixel(x + k, y + j) == cell[j][k]
               for j in range(32) for k in range(32) if cell[j][k] != BLACK)


def uncovered_cells_show(canvas, phase, target):
    """Every play board cell whose centre no glyph of the frame covers shows the target."""
    for x in range(12):
        for y in range(12):
            cx, cy = PLAY_ORIGIN[0] + 16 * x + 8, PLAY_ORIGIN[1] + 16 * y + 8
            covered = any(glyph_x(i) <= cx < glyph_x(i) + 32 and glyph_top(phase, i) <= cy < glyph_top(phase, i) + 32
                          for i in range(1, 10))
            if not covered and canvas.pixel(cx, cy) != colour_of_code(target[x][y]):
                return False
    return True


def stream_start(captured):
    """Where the song starts in a captured stream: after the server's 22,050
    zero samples and, as SDL plays its own silence in whole device periods of
    441 samples while a freshly opened device has not yet been started, a
    period or two more under load. None when no such start is found."""
    period = 441
    extra = next((n for n in range(0, BUFFER, period) if captured[2 * (22050 + n)] | captured[2 * (22050 + n) + 1]), None)
    if extra is None:
        return None
    if extra:
        print(f"sound: {extra} samples of device silence before the stream", file=sys.stderr)
    return 2 * (22050 + extra)


def rendered_song(samples):
    """The song as ymtool renders it, looping, asking for whole server buffers
    as the sound server does (the library's default frame timing)."""
    buffers = -(-samples // BUFFER)
    return subprocess.run([YMTOOL, "render", SONG, "--loop", "--samples", str(buffers * BUFFER), "--chunk", str(BUFFER),
                           "-o", "-"],
                          capture_output=True, check=True).stdout


def keeps_invariants(canvas, levels):
    level = next((n for n, target in levels.items() if canvas.shows_target(target)), None)
    if level is None:
        return False
    target = levels[level]
    play = canvas.board_colours(PLAY_ORIGIN)
    if play == [[colour_of_code(target[x][y]) for y in range(12)] for x in range(12)]:
        return True
    gaps = [(x, y) for x in range(0, 12, 2) for y in range(0, 12, 2)
            if all(play[x + dx][y + dy] == BLACK for dx in range(2) for dy in range(2))]
    return any(shows_blocks_of(canvas, target, gap) for gap in gaps)


# A screen with room for the window at 2x and for 1280 x 1024.
LARGE_SCREEN = "1920x1200x24"


class Scenarios(unittest.TestCase):
    def setUp(self):
        self.artifacts = os.path.join(ARTIFACTS, self._testMethodName)
        os.makedirs(self.artifacts, exist_ok=True)
        screen = LARGE_SCREEN if getattr(self, self._testMethodName).__doc__ == "large screen" else "1024x768x24"
        self.session = XSession(self.artifacts, screen).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)

    def start(self, level=1, **kwargs):
        """The game, once its first screen is up."""
        game = Game(self.session, GAME, self.artifacts, self._testMethodName, **kwargs)
        game.wait_screen(lambda c: caption_shown(c, level), "the first screen")
        return game

    def quit(self, game):
        game.quit_from_menu()
        self.assertEqual(game.wait_exit(1), 0)

    def load_via_menu(self, game, level, load):
        target, board, gap, held = TOOLS.predict(level, load)
        game.choose_level(level)
        game.wait_screen(lambda c: c.shows_target(target) and c.shows_play(board), f"level {level} scrambled as predicted")
        return target, board, gap, held

    def test_start_shows_level_one(self):
        game = self.start()
        target = TOOLS.target(1)
        canvas = game.wait_screen(lambda c: c.shows_target(target) and caption_shown(c, 1) and c, "the first screen")
        title = self.session.run("xdotool", "getwindowname", str(game.window)).stdout.strip()
        self.assertEqual(title, "Vornexa")
        self.assertEqual(canvas.screenshot.width, 640)
        self.assertGreater(canvas.top, 0, "a menu bar above the canvas")
        self.assertGreater(canvas.screenshot.height, canvas.top + 480, "a status bar below the canvas")
        self.assertTrue(canvas.shows_target(target, exact=True))
        self.assertTrue(shows_blocks_of(canvas, target, (0, 10)))
        self.assertEqual(canvas.square_colour(PLAY_ORIGIN[0], PLAY_ORIGIN[1] + 160, 32), BLACK, "the gap, bottom-left")
        held = canvas.held_colours()
        self.assertNotIn(None, held, "the held block is four whole cells")
        self.assertNotEqual(held, (BLACK,) * 4)
        self.quit(game)

    def test_menu_loads_level_thirteen_as_predicted(self):
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, 13, 1)
        canvas = game.wait_screen(lambda c: caption_shown(c, 13) and c, "LEVEL:13")
        self.assertTrue(canvas.shows_play(board, exact=True))
        self.assertTrue(canvas.shows_target(target, exact=True))
        self.assertEqual(canvas.held_colours(), codes_to_colours(held))
        self.assertTrue(canvas.rgb() == expected_screen(FONT, 13, target, board, held),
                        "the whole canvas, pixel for pixel, between the menu bar and the status bar")
        self.quit(game)

    def test_three_moves_and_three_undos_restore_the_start_pixel_for_pixel(self):
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, 13, 1)
        start = game.wait_screen(lambda c: caption_shown(c, 13) and c, "LEVEL:13").rgb()
        moved = board
        for name in ("Up", "Right", "Up"):
            moved, gap = move_gap(moved, gap, name)
        game.key("Up", "Right", "Up")
        game.wait_screen(lambda c: c.shows_play(moved), "the board after three moves")
        game.key("BackSpace", "ctrl+z", "BackSpace")
        game.wait_screen(lambda c: c.rgb() == start, "the starting screen again, pixel for pixel")
        # Nothing is left to take back.
        game.key("BackSpace")
        time.sleep(0.2)
        self.assertTrue(game.shot().rgb() == start)
        self.quit(game)

    def solve_by_hints(self, game, target):
        """Presses H until the wobble starts; checks the completed picture."""
        for _ in range(60):
            game.key(*["h"] * 5)
            canvas = game.shot()
            phase = wobble_phase(canvas)
            if phase is not None:
                break
        canvas, phase = game.wait_screen(lambda c: (p := wobble_phase(c)) is not None and (c, p), "CONGRATS! wobbling")
        self.assertTrue(uncovered_cells_show(canvas, phase, target), "the completed picture under the text")
        game.wait_screen(lambda c: wobble_phase(c) not in (None, phase), "the wobble going on")

    def test_hints_one_after_another_solve_level_one_and_level_fifty(self):
        game = self.start()
        self.solve_by_hints(game, TOOLS.target(1))
        target, _, _, _ = self.load_via_menu(game, 50, 1)
        self.solve_by_hints(game, target)
        self.quit(game)

    def test_control_q_quits(self):
        game = self.start()
        game.key("ctrl+q")
        self.assertEqual(game.wait_exit(2), 0)

    def test_arrow_keys_move_the_gap(self):
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, 13, 1)
        # Left and Down hit the edges from the bottom-left; Up then proves
        # that they changed nothing: the screen shows exactly one move.
        for keys, expected in ((["Left", "Down", "Up"], "Up"), (["Right"], "Right"), (["Up", "Up"], "Up Up"),
                               (["Left"], "Left"), (["Down"], "Down")):
            for name in expected.split():
                board, gap = move_gap(board, gap, name)
            game.key(*keys)
            game.wait_screen(lambda c: c.shows_play(board), f"the board after {keys}")
        # Once the slide has ended the screen is the designed one, pixel for pixel.
        canvas = game.wait_screen(lambda c: c.rgb() == expected_screen(FONT, 13, target, board, held) and c,
                                  "the designed screen after the last move")
        self.assertTrue(canvas.shows_play(board, exact=True))
        self.assertEqual(canvas.held_colours(), codes_to_colours(held))
        self.quit(game)

    def test_solving_wobbles_and_a_click_moves_on(self):
        game = self.start()
        level = 2
        target, board, gap, held = self.load_via_menu(game, level, 1)
        game.click(400, 400)  # a click while playing changes nothing
        moves = TOOLS.solve(level, board, held)
        self.assertTrue(moves, "the solver found moves")
        for name in moves[:-1]:
            board, gap = move_gap(board, gap, name)
        game.key(*moves[:-1])
        game.wait_screen(lambda c: c.shows_play(board), "the board one move before solved")
        game.key(moves[-1])
        canvas, phase = game.wait_screen(lambda c: (p := wobble_phase(c)) is not None and (c, p), "CONGRATS! wobbling")
        self.assertTrue(uncovered_cells_show(canvas, phase, target), "the completed picture under the text")
        later = game.wait_screen(lambda c: (p := wobble_phase(c)) not in (None, phase) and p, "the next frames")
        self.assertEqual((later - phase) % 256 % 5, 0, "the phase advances by 5 a frame")
        # Keys are ignored while solved: the picture stays complete.
        game.key("Up", "Left")
        canvas, phase = game.wait_screen(lambda c: (p := wobble_phase(c)) not in (None, later) and (c, p),
                                         "frames after the keys")
        self.assertTrue(uncovered_cells_show(canvas, phase, target))
        next_target, next_board, _, _ = TOOLS.predict(level + 1, 2)
        game.click(400, 400)
        canvas = game.wait_screen(lambda c: caption_shown(c, level + 1) and c.shows_play(next_board) and c,
                                  "the next level after the click")
        self.assertTrue(canvas.shows_target(next_target, exact=True))
        self.quit(game)

    def test_keys_work_after_minimize_and_restore(self):
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, 13, 1)
        self.session.run("xdotool", "windowminimize", "--sync", str(game.window))
        self.session.run("xdotool", "windowactivate", "--sync", str(game.window))
        board, gap = move_gap(board, gap, "Up")
        game.key("Up")
        game.wait_screen(lambda c: c.shows_play(board), "a move after the restore, without a click")
        self.quit(game)

    def test_close_box_ends_the_game(self):
        game = self.start()
        self.session.run("wmctrl", "-i", "-c", "0x%08x" % game.window)
        self.assertEqual(game.wait_exit(1), 0)

    def test_sound_is_the_song_after_half_a_second_of_silence(self):
        audio = os.path.join(self.artifacts, "audio.raw")
        game = self.start(audio_file=audio)
        # Let the stream run past its silent start into the song.
        wait_for(lambda: os.path.exists(audio) and os.path.getsize(audio) >= 4 * 44100, 10, "two seconds of audio")
        self.quit(game)
        with open(audio, "rb") as f:
            captured = f.read()
        self.assertEqual(len(captured) % 2, 0)
        silence = stream_start(captured)
        self.assertIsNotNone(silence, "the song follows 22,050 zero samples and at most a few silent device periods")
        self.assertEqual(captured[:silence], bytes(silence), "22,050 zero samples first")
        played = len(captured) - silence
        # A frame's registers are written at the request that completes it, so
        # render in the same requests and compare what was played of them.
        rendered = rendered_song(played // 2)[:played]
        self.assertEqual(len(rendered), played)
        first_difference = next((i for i in range(0, played, 2)
                                 if captured[silence + i:silence + i + 2] != rendered[i:i + 2]), None)
        self.assertIsNone(first_difference, "the captured stream is the song as ymtool renders it")
        self.assertNotEqual(rendered, bytes(played), "the song is not silent")

    def test_m_stops_the_sound_and_m_again_brings_the_song_back(self):
        audio = os.path.join(self.artifacts, "audio.raw")
        game = self.start(audio_file=audio)
        size = lambda: os.path.getsize(audio) if os.path.exists(audio) else 0

        def wait_until_still(what):
            sizes = []
            wait_for(lambda: (sizes.append(size()) or len(sizes) > 20) and len(set(sizes[-20:])) == 1, 10, what,
                     interval=0.01)

        wait_for(lambda: size() >= 2 * 2 * RATE, 10, "two seconds of audio")
        asked = size()
        game.key("m")
        # The stream closes the device at once: the file stops growing.
        wait_until_still("the audio to stop")
        with open(audio, "rb") as f:
            first = f.read()
        time.sleep(1.0)
        self.assertEqual(size(), len(first), "sound went on with the music off")
        self.assertLess((len(first) - asked) / 2 / RATE, 0.2, "the sound stopped late")
        game.key("m")
        # SDL's disk driver writes its file afresh when the device opens again.
        wait_for(lambda: size() < len(first), 10, "the device to open again")
        wait_for(lambda: size() >= 2 * 2 * RATE, 10, "two more seconds after M again")
        # Quitting with the music off ends the game as usual.
        game.key("m")
        wait_until_still("the audio to stop again")
        self.quit(game)
        with open(audio, "rb") as f:
            second = f.read()

        start = stream_start(first)
        self.assertIsNotNone(start, "the song starts as usual")
        heard = first[start:]
        song = rendered_song(len(heard) // 2 + 3 * BUFFER + len(second) // 2)
        self.assertEqual(heard, song[:len(heard)], "the song as ymtool renders it up to M")
        resumed = stream_start(second)
        self.assertIsNotNone(resumed, "the song back after the stream's half second of silence")
        self.assertEqual(second[:resumed], bytes(resumed), "silence until the song comes back")
        again = second[resumed:]
        self.assertGreaterEqual(len(again), 2 * RATE, "a second and more of the song back")
        # The position is taken as the music goes off. The server had
        # rendered it ahead of what was heard: the buffers queued then are
        # dropped unheard, so the song comes back from up to two buffers
        # (half a second) ahead of the last sample heard (and of the device
        # period or two SDL had taken but not yet written), and, as the
        # server renders whole buffers, at a buffer's start.
        heard_end = len(heard) // 2
        at = next((k for k in range(heard_end, heard_end + 2 * BUFFER + 2 * 441 + 1)
                   if k % BUFFER == 0 and song[2 * k:2 * k + len(again)] == again), None)
        self.assertIsNotNone(at, "the song goes on, sample for sample, from where it was when M went off")
        print(f"music: back {(at - heard_end) / RATE:.3f} s ahead of the last sample heard", file=sys.stderr)

    def block_pixel(self, block, offset=(0, 0)):
        """Canvas coordinates of a point inside a block of the play board."""
        return PLAY_ORIGIN[0] + 16 * block[0] + 10 + offset[0], PLAY_ORIGIN[1] + 16 * block[1] + 10 + offset[1]

    def test_a_click_moves_the_blocks_between_it_and_the_gap(self):
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, 13, 1)
        start = game.wait_screen(lambda c: c.rgb() == expected_screen(FONT, 13, target, board, held) and c,
                                 "the designed screen").rgb()
        # Off the gap's lines, on the target board, on the held block, on
        # the gap itself: nothing changes.
        for x, y in (self.block_pixel((gap[0] + 2, gap[1] - 2)), (400, 200), (320, 260), self.block_pixel(gap)):
            game.click(x, y)
        time.sleep(0.3)
        self.assertTrue(game.shot().rgb() == start, "clicks away from the gap's lines changed the screen")
        # Three blocks up the gap's column: three moves, as three presses of Up.
        three = board
        moved_gap = gap
        for _ in range(3):
            three, moved_gap = move_gap(three, moved_gap, "Up")
        game.click(*self.block_pixel((gap[0], gap[1] - 6)))
        game.wait_screen(lambda c: c.rgb() == expected_screen(FONT, 13, target, three, held),
                         "the designed screen of three moves up")
        # An undo takes back one block, the last to move.
        two, _ = move_gap(three, moved_gap, "Down")
        game.key("ctrl+z")
        game.wait_screen(lambda c: c.rgb() == expected_screen(FONT, 13, target, two, held), "one block taken back")
        # The same three moves by the arrow keys give the same screen.
        game.key("Up")
        game.wait_screen(lambda c: c.rgb() == expected_screen(FONT, 13, target, three, held), "the third move again")
        self.quit(game)

    def at_2x(self, level):
        """The game at zoom 2x showing the level's first menu load, checked pixel for pixel."""
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, level, 1)
        game.key("ctrl+2")
        game.zoom = 2
        canvas = game.wait_screen(lambda c: c.scale == 2 and c.rgb() == expected_screen(FONT, level, target, board, held)
                                  and c, "the designed screen at 2x")
        return game, canvas, target, board, gap, held

    def test_clicks_move_the_right_blocks_at_2x_and_in_a_wider_window(self):
        "large screen"
        game, _, target, board, gap, held = self.at_2x(13)
        # Two blocks up the gap's column, clicked near the far corner of the
        # block's doubled pixels.
        for _ in range(2):
            board, gap_after = move_gap(board, gap, "Up")
            gap = gap_after
        game.click(*self.block_pixel((gap[0], gap[1]), (20, 20)))
        game.wait_screen(lambda c: c.rgb() == expected_screen(FONT, 13, target, board, held),
                         "two blocks moved by a click at 2x")
        # At a scale between whole numbers, with bars beside the image.
        game.key("ctrl+0")
        game.zoom = 0
        self.resize(game, 1600, 700 + sum(game.layout()))
        game.wait_screen(lambda c: c.left > 0 and c.shows_play(board), "the board fitted to a wider window")
        board, gap = move_gap(board, gap, "Right")
        game.click(*self.block_pixel(gap))
        game.wait_screen(lambda c: c.shows_play(board), "the block right of the gap moved by a click")
        self.quit(game)

    def test_a_slide_shows_the_block_between_its_places(self):
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, 13, 1)
        game.wait_screen(lambda c: c.shows_play(board, exact=True), "level 13")
        caught = None
        for name in ["Up", "Down"] * 4:
            before = board
            board, new_gap = move_gap(board, gap, name)
            designed = expected_screen(FONT, 13, target, board, held)
            # The block that moved stands where the gap was; it came from the new gap.
            step = (gap[0] - new_gap[0], gap[1] - new_gap[1])
            frames = {slide_frame(designed, board, [gap], step, offset): offset for offset in range(1, 32)}
            game.key(name)
            end = time.monotonic() + 0.5
            while caught is None and time.monotonic() < end:
                canvas = game.shot()
                caught = frames.get(canvas.rgb())
                if caught is not None:
                    canvas.screenshot.save_png(os.path.join(self.artifacts, "mid-slide.png"))
            gap = new_gap
            game.wait_screen(lambda c: c.rgb() == designed, f"the designed screen after {name}")
            if caught is not None:
                break
            self.assertNotEqual(before, board)
        self.assertIsNotNone(caught, "no screenshot showed a block between its two places")
        print(f"slide: caught {caught} pixels short of the block's place", file=sys.stderr)
        self.quit(game)

    def test_no_slide_with_animations_off(self):
        config = os.path.join(self.artifacts, "config")
        os.makedirs(os.path.join(config, "gtk-3.0"), exist_ok=True)
        with open(os.path.join(config, "gtk-3.0", "settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-enable-animations=false\n")
        game = self.start(extra_env={"XDG_CONFIG_HOME": config})
        target, board, gap, held = self.load_via_menu(game, 13, 1)
        before = game.wait_screen(lambda c: c.shows_play(board, exact=True) and c, "level 13").rgb()
        board, gap = move_gap(board, gap, "Up")
        designed = expected_screen(FONT, 13, target, board, held)
        game.key("Up")
        # Every screen from the key on is either the one before or the one after.
        end = time.monotonic() + 0.4
        while time.monotonic() < end:
            shown = game.shot().rgb()
            self.assertIn(shown, (before, designed), "a screen between the two")
        self.assertEqual(game.shot().rgb(), designed)
        self.quit(game)

    def test_enter_after_a_solve_loads_the_next_level(self):
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, 2, 1)
        moves = TOOLS.solve(2, board, held)
        game.key(*moves)
        game.wait_screen(lambda c: wobble_phase(c) is not None, "CONGRATS! wobbling")
        next_target, next_board, _, next_held = TOOLS.predict(3, 2)
        game.key("Return")
        game.wait_screen(lambda c: c.rgb() == expected_screen(FONT, 3, next_target, next_board, next_held),
                         "level 3 after Enter")
        self.quit(game)

    def test_a_double_click_on_a_solved_picture_goes_on_once_and_moves_nothing(self):
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, 2, 1)
        game.key(*TOOLS.solve(2, board, held))
        game.wait_screen(lambda c: wobble_phase(c) is not None, "CONGRATS! wobbling")
        next_target, next_board, next_gap, next_held = TOOLS.predict(3, 2)
        # On a block three places along the new level's gap column, where a
        # click of its own would move three blocks.
        game.click(*self.block_pixel((next_gap[0], (next_gap[1] + 6) % 12)), presses=2)
        designed = expected_screen(FONT, 3, next_target, next_board, next_held)
        game.wait_screen(lambda c: c.rgb() == designed, "level 3 after the double click")
        time.sleep(0.4)
        self.assertTrue(game.shot().rgb() == designed, "the double click moved blocks on level 3")
        self.quit(game)

    def test_new_scramble_restart_and_redo(self):
        game = self.start()
        target, first, gap, held = self.load_via_menu(game, 13, 1)
        # Ctrl+N scrambles the same level afresh: the next load of the seed.
        _, board, gap, held = TOOLS.predict(13, 2)
        game.key("ctrl+n")
        start = expected_screen(FONT, 13, target, board, held)
        game.wait_screen(lambda c: c.rgb() == start, "level 13 scrambled afresh")
        boards = [board]
        for name in ("Up", "Right", "Up"):
            board, gap = move_gap(board, gap, name)
            boards.append(board)
        game.key("Up", "Right", "Up")
        game.wait_screen(lambda c: c.rgb() == expected_screen(FONT, 13, target, boards[3], held), "three moves")
        game.key("ctrl+r")
        game.wait_screen(lambda c: c.rgb() == start, "the start of the scramble after Ctrl+R")
        game.key("ctrl+shift+z", "ctrl+y")
        game.wait_screen(lambda c: c.rgb() == expected_screen(FONT, 13, target, boards[2], held), "two moves redone")
        game.key("BackSpace")
        game.wait_screen(lambda c: c.rgb() == expected_screen(FONT, 13, target, boards[1], held), "one taken back")
        self.quit(game)

    def solve_by_menu(self, game, target):
        game.choose("s")
        canvas, phase = game.wait_screen(lambda c: (p := wobble_phase(c)) is not None and (c, p),
                                         "CONGRATS! wobbling after Solve", timeout=120)
        self.assertTrue(uncovered_cells_show(canvas, phase, target), "the completed picture under the text")

    def test_solve_finishes_level_one_and_level_fifty(self):
        game = self.start()
        self.solve_by_menu(game, TOOLS.target(1))
        target, _, _, _ = self.load_via_menu(game, 50, 1)
        self.solve_by_menu(game, target)
        self.quit(game)

    def test_a_key_stops_solve(self):
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, 50, 1)
        game.choose("s")
        game.wait_screen(lambda c: not c.shows_play(board), "Solve's first moves")
        game.key("space")
        time.sleep(0.3)
        stopped = game.shot().rgb()
        time.sleep(0.6)
        self.assertTrue(game.shot().rgb() == stopped, "moves went on after the key")
        self.quit(game)

    def test_no_sound_device_plays_silently(self):
        game = self.start(extra_env={"SDL_AUDIODRIVER": "no-such-driver"})
        target, board, gap, held = self.load_via_menu(game, 13, 1)
        board, gap = move_gap(board, gap, "Right")
        game.key("Right")
        game.wait_screen(lambda c: c.shows_play(board), "a move without sound")
        self.quit(game)

    def test_no_display_is_reported(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run([GAME], env=env, capture_output=True, text=True, timeout=10)
        self.assertEqual(result.returncode, 1)
        lines = result.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn("display", lines[0].lower())

    def resize(self, game, width, height):
        self.session.xdotool("windowsize", "--sync", game.window, width, height)
        wait_for(lambda: self.session.geometry(game.window)[2:] == (width, height), 5, f"the window at {width} x {height}")

    def test_window_resized_to_1280_by_1024_and_wider_than_four_to_three_scales_the_canvas(self):
        "large screen"
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, 13, 1)
        designed = expected_screen(FONT, 13, target, board, held)
        game.wait_screen(lambda c: c.rgb() == designed, "the designed screen")
        # 1280 wide holds the canvas at exactly 2x; the rest of the height is bars.
        self.resize(game, 1280, 1024)
        canvas = game.wait_screen(lambda c: c.scale == 2 and c.rgb() == designed and c, "the screen at 2x")
        self.assertTrue(canvas.bars_black(), "black bars above and below")
        self.assertGreater(canvas.top, canvas.widget[1], "a bar above")
        # Wider than 4:3: the height decides, bars left and right.
        self.resize(game, 1600, 700 + sum(game.layout()))
        canvas = game.wait_screen(lambda c: c.width < 1600 and c.shows_target(target) and c.shows_play(board) and c,
                                  "the screen scaled between 1x and 2x")
        self.assertAlmostEqual(canvas.scale, 700 / 480)
        self.assertGreater(canvas.left, 0)
        self.assertTrue(canvas.bars_black(), "black bars left and right")
        game.save("wider")
        self.quit(game)

    def test_zoom_two_is_the_designed_screen_doubled_and_the_click_after_a_solve_works(self):
        "large screen"
        game, canvas, target, board, gap, held = self.at_2x(2)
        self.assertEqual(canvas.screenshot.width, 1280, "the window takes the size for 2x")
        self.assertEqual(canvas.top, canvas.widget[1], "no bars at the size chosen")
        moves = TOOLS.solve(2, board, held)
        for name in moves[:-1]:
            board, gap = move_gap(board, gap, name)
        game.key(*moves)
        game.wait_screen(lambda c: wobble_phase(c) is not None, "CONGRATS! wobbling at 2x")
        next_target, next_board, _, next_held = TOOLS.predict(3, 2)
        game.click(639, 479)  # the last canvas pixel, at the far corner of the window's canvas
        canvas = game.wait_screen(lambda c: caption_shown(c, 3) and c.shows_play(next_board) and c,
                                  "the next level after a click at 2x")
        self.assertEqual(canvas.rgb(), expected_screen(FONT, 3, next_target, next_board, next_held))
        # Ctrl+1 and Ctrl+0 bring back the designed window.
        game.key("ctrl+1")
        game.zoom = 1
        wait_for(lambda: self.session.geometry(game.window)[2] == 640, 5, "the window at 1x")
        game.key("ctrl+0")
        game.zoom = 0
        game.wait_screen(lambda c: c.scale == 1 and c.rgb() == expected_screen(FONT, 3, next_target, next_board, next_held),
                         "the designed screen")
        self.quit(game)

    def test_f11_fills_the_screen_and_f11_again_brings_the_window_back(self):
        "large screen"
        game = self.start()
        target, board, gap, held = self.load_via_menu(game, 13, 1)
        designed = expected_screen(FONT, 13, target, board, held)
        before = self.session.geometry(game.window)
        game.key("F11")
        wait_for(lambda: self.session.geometry(game.window)[2:] == (1920, 1200), 5, "the window over the whole screen")
        canvas = game.wait_screen(lambda c: c.shows_target(target) and c.shows_play(board) and c, "the screen fullscreen")
        self.assertAlmostEqual(canvas.scale, min(3, (1200 - sum(game.layout())) / 480))
        self.assertTrue(canvas.bars_black())
        game.key("F11")
        wait_for(lambda: self.session.geometry(game.window)[2:] == before[2:], 5, "the window as it was")
        game.wait_screen(lambda c: c.rgb() == designed, "the designed screen again")
        self.quit(game)

    def test_level_option_starts_at_level_thirteen(self):
        game = self.start(level=13, args=["--level", "13"])
        game.wait_screen(lambda c: c.shows_target(TOOLS.target(13), exact=True), "level 13's picture")
        self.quit(game)

    def test_second_start_raises_the_first_window(self):
        self.session.start_bus()
        game = self.start()
        self.session.xdotool("windowminimize", game.window)
        wait_for(lambda: "_NET_WM_STATE_HIDDEN" in self.session.run("xprop", "-id", str(game.window),
                                                                     "_NET_WM_STATE").stdout, 5, "the window minimized")
        second = subprocess.run([GAME, "--level", "20"], env=dict(self.session.env, DBUS_SESSION_BUS_ADDRESS=self.session.bus,
                                XDG_CONFIG_HOME=os.path.join(game.home, "config")),
                                capture_output=True, text=True, timeout=10)
        self.assertEqual(second.returncode, 0, second.stderr)
        wait_for(lambda: "HIDDEN" not in self.session.run("xprop", "-id", str(game.window), "_NET_WM_STATE").stdout,
                 5, "the first window shown again")
        wait_for(lambda: self.session.xdotool("getactivewindow").strip() == str(game.window), 5, "the first window active")
        windows = self.session.run("xdotool", "search", "--onlyvisible", "--name", "^Vornexa$").stdout.split()
        self.assertEqual(windows, [str(game.window)], "one window")
        self.assertIsNone(game.process.poll())
        # The first game goes on where it was, keys and all.
        game.wait_screen(lambda c: caption_shown(c, 1), "level 1 still")
        game.key("ctrl+q")
        self.assertEqual(game.wait_exit(2), 0)

    def test_settings_survive_a_restart(self):
        "large screen"
        home = home_for(self.artifacts)
        audio = os.path.join(self.artifacts, "first.raw")
        game = self.start(home=home, audio_file=audio)
        layout = game.layout()
        game.key("m", "ctrl+2")
        game.zoom = 2
        game.wait_screen(lambda c: c.scale == 2 and caption_shown(c, 1), "the screen at 2x")
        target, board, gap, held = self.load_via_menu(game, 3, 1)
        unsolved_status = status_bar(game)
        ticks_before = level_ticks(self.session, game, 3)
        moves = TOOLS.solve(3, board, held)
        game.key(*moves)
        game.wait_screen(lambda c: wobble_phase(c) is not None, "level 3 solved")
        self.quit(game)
        with open(os.path.join(home, "state", "vornexa", "progress.ini")) as f:
            self.assertIn(f"[Level 3]\nfewest-moves={len(moves)}\n", f.read())

        audio = os.path.join(self.artifacts, "second.raw")
        game = Game(self.session, GAME, self.artifacts, self._testMethodName, home=home, audio_file=audio,
                    args=["--level", "3"], layout=layout)
        game.zoom = 2
        canvas = game.wait_screen(lambda c: caption_shown(c, 3) and c, "level 3 at 2x after the restart")
        self.assertEqual(canvas.scale, 2)
        self.assertEqual(canvas.screenshot.width, 1280)
        self.assertNotEqual(status_bar(game), unsolved_status, "the status bar adds the best count")
        ticks_after = level_ticks(self.session, game, 3)
        self.assertTrue(ticks_before[0] == ticks_before[1] == ticks_before[2], "levels 2 to 4 unticked at first")
        self.assertEqual(ticks_after[0], ticks_after[2], "levels 2 and 4 still unticked")
        self.assertNotEqual(ticks_after[1], ticks_after[0], "level 3 ticked in the level list")
        time.sleep(1.5)
        with open(audio, "rb") as f:
            self.assertEqual(f.read().strip(b"\0"), b"", "the music stays off")
        self.quit(game)

    def test_a_maximised_window_comes_back_maximised(self):
        "large screen"
        home = home_for(self.artifacts)
        game = self.start(home=home)
        layout = game.layout()
        self.session.run("wmctrl", "-i", "-r", str(game.window), "-b", "add,maximized_vert,maximized_horz")
        wait_for(lambda: self.session.geometry(game.window)[2] > 1800, 5, "the window maximised")
        target = TOOLS.target(1)
        game.wait_screen(lambda c: c.scale > 2 and c.shows_target(target), "the screen scaled to the maximised window")
        self.quit(game)
        game = Game(self.session, GAME, self.artifacts, self._testMethodName, home=home, layout=layout)
        wait_for(lambda: "MAXIMIZED_HORZ" in self.session.run("xprop", "-id", str(game.window), "_NET_WM_STATE").stdout,
                 5, "the window maximised again")
        canvas = game.wait_screen(lambda c: c.scale > 2 and c.shows_target(target) and c, "the first screen, maximised")
        self.assertGreater(canvas.scale, 2)
        self.assertTrue(canvas.bars_black())
        # Unmaximised, it has the designed size it had before.
        self.session.run("wmctrl", "-i", "-r", str(game.window), "-b", "remove,maximized_vert,maximized_horz")
        game.wait_screen(lambda c: c.scale == 1 and caption_shown(c, 1), "the designed window")
        self.quit(game)

    def test_damaged_settings_file_is_survived_with_one_warning(self):
        home = home_for(self.artifacts)
        settings = os.path.join(home, "config", "vornexa", "settings.ini")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "wb") as f:
            f.write(b"[View]\nzoom=\xff\xfe\n\x00garbage")
        game = self.start(home=home)
        game.wait_screen(lambda c: c.shows_target(TOOLS.target(1)), "level 1")
        warning = game.stderr().splitlines()
        self.assertEqual(len(warning), 1, warning)
        self.assertIn("settings.ini", warning[0])
        game.key("ctrl+0")
        time.sleep(0.3)
        with open(settings, "rb") as f:
            self.assertIn(b"\0garbage", f.read(), "no change yet: the file as it was")
        game.key("ctrl+1")
        wait_for(lambda: b"zoom=1" in open(settings, "rb").read(), 5, "the file written anew at the change")
        self.quit(game)
        self.assertEqual(len(game.stderr().splitlines()), 1, "no further warning")

    def test_in_german_the_help_and_the_messages_are_german(self):
        german = {"LC_ALL": "C.UTF-8", "LANGUAGE": "de"}
        game = self.start(extra_env=german)
        game.key("F1")
        wait_for(lambda: self.session.run("xdotool", "search", "--onlyvisible", "--name", "^Spielanleitung$",
                                          check=False).stdout.strip(), 5, "the help window titled Spielanleitung")
        game.key("Escape")
        game.key("ctrl+q")
        self.assertEqual(game.wait_exit(2), 0)

        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run([GAME], env=dict(env, **german), capture_output=True, text=True, timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "vornexa: das Spielfenster l\u00e4sst sich nicht \u00f6ffnen (keine Anzeige?)\n")
        result = subprocess.run([GAME, "--help"], env=dict(env, **german), capture_output=True, text=True, timeout=10)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith("Aufruf: vornexa [--level N]\n"), result.stdout)

    def test_storm_of_random_input(self):
        game = self.start()
        rng = random.Random(20261218)
        deadline = time.monotonic() + float(os.environ.get("VORNEXA_STORM_SECONDS", "60"))
        levels = {n: TOOLS.target(n) for n in range(1, 51)}
        checks = 0
        while time.monotonic() < deadline:
            action = rng.random()
            if action < 0.75:
                game.key(*rng.choices(["Left", "Right", "Up", "Down", "space", "a", "BackSpace", "m"], k=rng.randint(1, 8)))
            elif action < 0.9:
                game.click(rng.randrange(640), rng.randrange(480), rng.choice([1, 1, 1, 3]))
            else:
                game.choose_level(rng.randint(1, 50))
            self.assertIsNone(game.process.poll(), "the game keeps running")
            # A menu still closing may cover the boards for a moment; a broken
            # invariant stays and fails the wait.
            game.wait_screen(lambda c: keeps_invariants(c, levels), "a level's blocks and the gap, or the solved picture", 3)
            checks += 1
        game.save("end-of-storm")
        game.quit_from_menu()
        self.assertEqual(game.wait_exit(2), 0)
        print(f"storm: {checks} screens checked", file=sys.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
