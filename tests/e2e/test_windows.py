"""The windows of a run on a real X server (Xvfb), checked by screenshot (xwd), xwininfo and xdotool.

ormi_window_probe (built beside ormi) opens each window as a run does; the real ormi binary shows
the message window and the warning box of a failed run. Every wait polls with a deadline.
"""
import os
import random
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

from ormi_e2e import run_ormi

ORMI = os.environ.get("ORMI_BINARY", "build/ormi")
PROBE = os.path.join(os.path.dirname(ORMI), "ormi_window_probe")
SCREEN_W, SCREEN_H = 1024, 768
TIMEOUT = 10

BLUE = (0, 0, 128)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
FACE = (192, 192, 192)

# The progress window: a one-pixel frame around the 382 x 47 client area; the box picStatus at
# (4, 18) of the client area, 373 x 26 pixels with a 2-pixel sunken edge.
PROGRESS_W, PROGRESS_H = 384, 49
BOX_X, BOX_Y, BOX_W, BOX_H = 1 + 4, 1 + 18, 373, 26
INNER_X, INNER_Y, INNER_W, INNER_H = BOX_X + 2, BOX_Y + 2, BOX_W - 4, BOX_H - 4
LABEL_X, LABEL_Y, LABEL_W, LABEL_H = 1 + 4, 1 + 2, 373, 13


def wait_for(what, check, timeout=TIMEOUT):
    """Polls check() until it returns a true value; fails with `what` after the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


class Image:
    """The RGB pixels of an xwd dump (ZPixmap, 24 or 32 bits per pixel, masks per channel)."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, version, pixmap_format = fields[0], fields[1], fields[2]
        assert version == 7 and pixmap_format == 2, fields[:3]
        self.width, self.height = fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        masks = fields[14:17]
        assert bits_per_pixel in (24, 32), bits_per_pixel
        step = bits_per_pixel // 8
        start = header_size + 12 * fields[19]
        order = "little" if byte_order == 0 else "big"
        shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
        rows = []
        for y in range(self.height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + step * self.width]
            row = bytearray(3 * self.width)
            if step == 4 and order == "little" and masks == (0xFF0000, 0xFF00, 0xFF):
                row[0::3], row[1::3], row[2::3] = line[2::4], line[1::4], line[0::4]
                rows.append(bytes(row))
                continue
            row = bytearray()
            for x in range(0, len(line), step):
                value = int.from_bytes(line[x:x + step], order)
                row += bytes((value & m) >> s for m, s in zip(masks, shifts))
            rows.append(bytes(row))
        self.pixels = b"".join(rows)

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def crop(self, x, y, w, h):
        return [[self.at(x + i, y + j) for i in range(w)] for j in range(h)]


class XServer:
    """An Xvfb of our own. The display number is drawn at random from a high range: numbers handed
    out in order (-displayfd alone starts at 0) are shared with other suites starting and stopping
    servers at the same time, and a server stopping removes the socket of a number reused."""

    def __init__(self):
        rng = random.Random()
        for _ in range(20):
            number = rng.randrange(200, 30000)
            if os.path.exists("/tmp/.X%d-lock" % number):
                continue
            read, write = os.pipe()
            process = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-displayfd", str(write), "-screen", "0",
                 "%dx%dx24" % (SCREEN_W, SCREEN_H), "-nolisten", "tcp"],
                pass_fds=(write,), stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read, "rb") as pipe:
                ready = pipe.readline().strip() == str(number).encode()
            if ready:
                self.process = process
                self.env = dict(os.environ, DISPLAY=":%d" % number)
                wait_for("Xvfb to accept clients", lambda: self.run("xwininfo", "-root").returncode == 0)
                return
            process.kill()
            process.wait()
        raise RuntimeError("Xvfb did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=TIMEOUT)

    def run(self, *args):
        # A busy Xvfb turns a connection away now and then; the X tools then just try again.
        for _ in range(50):
            result = subprocess.run(args, env=self.env, capture_output=True, timeout=TIMEOUT)
            if result.returncode == 0 or b"open display" not in result.stderr.lower():
                return result
            time.sleep(0.02)
        return result

    def window_info(self, window):
        out = self.run("xwininfo", "-id", window).stdout.decode()
        info = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(": ")
            info[key] = value
        return info

    def wait_viewable(self, window):
        return wait_for("window %s to be mapped" % window,
                        lambda: self.window_info(window).get("Map State") == "IsViewable" and
                        self.window_info(window))

    def screenshot(self, window):
        xwd = self.run("xwd", "-silent", "-id", window)
        if xwd.returncode != 0:
            raise AssertionError("xwd failed: %r" % xwd.stderr)
        return Image(xwd.stdout)

    def drawn(self, window, background):
        """A screenshot once the window shows something on `background` and has stopped changing."""
        last = [None]

        def settled():
            image = self.screenshot(window)
            same = last[0] is not None and image.pixels == last[0].pixels
            last[0] = image
            return same and any(image.at(x, y) != background for y in range(0, image.height, 2)
                                for x in range(0, image.width, 2)) and image
        return wait_for("window %s to be drawn" % window, settled)

    def find_window(self, name):
        def search():
            out = self.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % name)
            ids = out.stdout.split()
            return ids[0].decode() if ids else None
        return wait_for("a window named " + name, search)

    def click(self, window, x, y):
        self.run("xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1")

    def size_hints(self, window):
        return self.run("xprop", "-id", window, "WM_NORMAL_HINTS").stdout.decode()


def ink(image, x, y, w, h, background):
    """The pixels of the rectangle that differ from the background colour given for each column."""
    return [(i, j) for j in range(y, y + h) for i in range(x, x + w)
            if image.at(i, j) != background(i)]


def bounding_box(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ["Xvfb", "xwd", "xwininfo", "xdotool", "xprop"]:
            if not shutil.which(tool):
                raise AssertionError(tool + " is missing (scripts/apt-packages.txt)")
        cls.x = XServer()

    @classmethod
    def tearDownClass(cls):
        cls.x.stop()

    def start(self, *args, stdin=None):
        process = subprocess.Popen(args, env=self.x.env, stdin=stdin, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        def stop():
            if process.poll() is None:
                process.kill()
            process.wait()
            for pipe in (process.stdin, process.stdout, process.stderr):
                if pipe and not pipe.closed:
                    pipe.close()
        self.addCleanup(stop)
        return process

    def announced_window(self, process):
        line = process.stdout.readline().split()
        if line[:1] != ["window"]:
            self.fail("the probe did not show its window: %r" % (self.finish(process),))
        return line[1]

    def finish(self, process):
        out, err = process.communicate(timeout=TIMEOUT)
        return process.returncode, out, err

    # -- progress window ---------------------------------------------------------------------

    def test_progress_window(self):
        probe = self.start(PROBE, "progress", stdin=subprocess.PIPE)

        def command(text):
            probe.stdin.write(text + "\n")
            probe.stdin.flush()
            answers = []
            while True:
                line = probe.stdout.readline()
                self.assertTrue(line, "the probe ended during " + text)
                answers.append(line.split())
                if line.strip() == "ok":
                    return answers

        command("caption Elaborazione caselle di testo...")
        window = command("show")[0][1]
        info = self.x.wait_viewable(window)
        # Fixed size, no title bar, centred on the screen.
        self.assertEqual((int(info["Width"]), int(info["Height"])), (PROGRESS_W, PROGRESS_H))
        self.assertEqual((int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])),
                         ((SCREEN_W - PROGRESS_W) // 2, (SCREEN_H - PROGRESS_H) // 2))
        self.assertIn("minimum size: 384 by 49", self.x.size_hints(window))
        self.assertIn("maximum size: 384 by 49", self.x.size_hints(window))

        def bar(fraction, final):
            command("update %s %d" % (fraction, final))
            return self.x.screenshot(window)

        def covered_columns(fraction):
            return min(INNER_W, max(0, round(5592 * fraction / 15)))

        def label_ink(image, fraction):
            edge = INNER_X + covered_columns(fraction)
            return ink(image, INNER_X, INNER_Y, INNER_W, INNER_H,
                       lambda i: BLUE if i < edge else WHITE)

        # The whole bar: dark blue with the label in white.
        full = bar(1, 1)
        points = label_ink(full, 1)
        self.assertTrue(points, "no label on the full bar")
        self.assertTrue(all(sum(full.at(*p)) > sum(BLUE) for p in points))
        full_label = bounding_box(points)

        # Half: the left half dark blue, the rest white; the label centred on the outer box and
        # inverted where the bar covers it. The earlier full bar is gone.
        half = bar(0.5, 0)
        self.assertEqual(covered_columns(0.5), 186)
        points = label_ink(half, 0.5)
        self.assertTrue(points)
        left, top, right, bottom = bounding_box(points)
        self.assertLess(abs((left + right) / 2 - (BOX_X + BOX_W / 2)), 3)
        self.assertLess(abs((top + bottom) / 2 - (BOX_Y + BOX_H / 2)), 3)
        edge = INNER_X + 186
        self.assertTrue(any(p[0] < edge for p in points) and any(p[0] >= edge for p in points),
                        "the label should straddle the edge of the bar")
        self.assertTrue(all(sum(half.at(*p)) > sum(BLUE) for p in points if p[0] < edge))
        self.assertTrue(all(sum(half.at(*p)) < sum(WHITE) for p in points if p[0] >= edge))

        # The sunken edge of the box and the window's frame.
        self.assertEqual(half.at(BOX_X, BOX_Y + 5), (128, 128, 128))
        self.assertEqual(half.at(BOX_X + 1, BOX_Y + 5), BLACK)
        self.assertEqual(half.at(BOX_X + BOX_W - 1, BOX_Y + 5), WHITE)
        self.assertEqual(half.at(0, 0), BLACK)
        self.assertEqual(half.at(PROGRESS_W - 1, PROGRESS_H - 1), BLACK)
        self.assertEqual(half.at(2, 2), FACE)

        # The caption in black, inside lblElab.
        caption = ink(half, 1, 1, PROGRESS_W - 2, BOX_Y - 1, lambda i: FACE)
        self.assertTrue(caption)
        c_left, c_top, c_right, c_bottom = bounding_box(caption)
        self.assertGreaterEqual(c_left, LABEL_X)
        self.assertGreaterEqual(c_top, LABEL_Y)
        self.assertLess(c_bottom, LABEL_Y + LABEL_H)
        self.assertIn(BLACK, [half.at(*p) for p in caption])

        # 0.004 shows 1% as 0.01 does; with the final flag it shows 0%. Only the label's part of
        # the bar is compared, the covered columns differ.
        def label_area(image):
            return image.crop(INNER_X + 20, INNER_Y, INNER_W - 40, INNER_H)

        one = label_area(bar(0.01, 0))
        self.assertEqual(label_area(bar(0.004, 0)), one)
        self.assertEqual(label_area(bar(0, 0)), one)
        zero = bar(0.004, 1)
        self.assertNotEqual(label_area(zero), one)
        self.assertEqual(label_area(bar(-0.004, 1)), label_area(zero))
        self.assertTrue(label_ink(bar(-0.5, 0), -0.5), "below 0 only the label shows")

        # 1 without the final flag shows 99% as 0.996 does; 100% is wider.
        ninety_nine = bar(0.996, 0)
        self.assertEqual(bar(1, 0).pixels, ninety_nine.pixels)
        self.assertNotEqual(ninety_nine.pixels, full.pixels)
        nn_left, _, nn_right, _ = bounding_box(label_ink(ninety_nine, 1))
        self.assertGreater(full_label[2] - full_label[0], nn_right - nn_left)

        # Covered by another window and uncovered, the bar is drawn again as it was.
        before = bar(0.5, 0)
        cover = self.start(PROBE, "warning", "una finestra sopra")
        cover_window = self.announced_window(cover)
        self.x.wait_viewable(cover_window)
        self.x.run("xdotool", "key", "--window", cover_window, "Escape")
        self.assertEqual(self.finish(cover)[:2], (0, "closed\n"))

        def repainted():
            command("events")
            return self.x.screenshot(window).pixels == before.pixels
        wait_for("the progress window to be repainted", repainted)

        command("close")
        wait_for("the window to close",
                 lambda: self.x.window_info(window).get("Map State") != "IsViewable")
        probe.stdin.write("quit\n")
        probe.stdin.close()
        self.assertEqual(probe.wait(timeout=TIMEOUT), 0)

    # -- message window ----------------------------------------------------------------------

    def message_window(self, lines):
        probe = self.start(PROBE, "message", *lines)
        window = self.announced_window(probe)
        info = self.x.wait_viewable(window)
        return probe, window, info

    def test_message_window_shows_lines_until_clicked(self):
        lines = ["Errore - Apertura del file parametri ", "/tmp/lavoro/job.txt"]
        probe, window, info = self.message_window(lines)
        self.assertEqual(info.get("xwininfo"), 'Window id: %s "Messaggi di elaborazione"' % window)
        self.assertEqual((int(info["Width"]), int(info["Height"])), (312, 213))
        self.assertNotIn("maximum size: 312 by 213", self.x.size_hints(window))

        image = self.x.drawn(window, BLACK)
        points = ink(image, 0, 0, 312, 213, lambda i: BLACK)
        left, top, right, bottom = bounding_box(points)
        self.assertLess(left, 3)
        self.assertLess(top, 5)
        self.assertLess(bottom, 30, "two lines of text at the top")
        self.assertIn(WHITE, [image.at(*p) for p in points])
        # Two rows of text with a gap between them.
        rows = sorted({p[1] for p in points})
        self.assertTrue(any(b - a > 1 for a, b in zip(rows, rows[1:])))
        first_line = image.crop(0, 0, 312, rows[0] + 8)

        self.x.click(window, 200, 150)
        code, out, err = self.finish(probe)
        self.assertEqual((code, out), (0, "closed\n"))
        self.assertEqual(err.splitlines(), lines)

        # Many lines: the window does not scroll, the first line stays at the top.
        probe, window, _ = self.message_window(lines[:1] + ["riga %d" % i for i in range(40)])
        self.assertEqual(self.x.drawn(window, BLACK).crop(0, 0, 312, rows[0] + 8), first_line)
        self.x.click(window, 5, 200)
        self.assertEqual(self.finish(probe)[0], 0)

    # -- warning box ------------------------------------------------------------------------

    def click_ok(self, window, info):
        width, height = int(info["Width"]), int(info["Height"])
        self.x.click(window, width // 2, height - 12 - 23 // 2)

    def test_warning_box_closes_on_ok(self):
        probe = self.start(PROBE, "warning", "ATTENZIONE: Nessun editor installato!")
        window = self.announced_window(probe)
        info = self.x.wait_viewable(window)
        self.assertEqual(info.get("xwininfo"), 'Window id: %s "ormi"' % window)
        width, height = int(info["Width"]), int(info["Height"])
        image = self.x.drawn(window, FACE)
        text = ink(image, 0, 0, width, 12 + 15, lambda i: FACE)
        left, top, right, bottom = bounding_box(text)
        self.assertLess(left, 16)
        self.assertGreater(right - left, 150, "one line of text across the box")
        self.assertIn(BLACK, [image.at(*p) for p in text])
        self.click_ok(window, info)
        self.assertEqual(self.finish(probe), (0, "closed\n", "ATTENZIONE: Nessun editor installato!\n"))

    # -- the real run -------------------------------------------------------------------------

    def test_failed_run_shows_warning_then_messages(self):
        missing = os.path.join(tempfile.gettempdir(), "ormi-no-such-dir", "job.txt")
        # The message, then the cause on a line of its own.
        expected = ["Errore - Apertura del file parametri ", missing,
                    "ormi: %s: No such file or directory" % missing]
        warning = "ATTENZIONE: Nessun editor installato!"
        for editor, status, echoed in [("#WORD", 1, []), ("#", 2, [warning])]:
            with self.subTest(editor=editor):
                run = self.start(ORMI, missing, editor)

                def find(name):
                    try:
                        return self.x.find_window(name)
                    except AssertionError:
                        run.kill()
                        self.fail("no window %s; the run gave %r" % (name, self.finish(run)))
                if editor == "#":
                    warning = find("ormi")
                    self.click_ok(warning, self.x.wait_viewable(warning))
                window = find("Messaggi di elaborazione")
                self.x.wait_viewable(window)
                self.assertIsNone(run.poll(), "the run waits on the message window")
                points = ink(self.x.drawn(window, BLACK), 0, 0, 312, 213, lambda i: BLACK)
                self.assertLess(bounding_box(points)[3], 30)
                self.x.click(window, 100, 100)
                code, out, err = self.finish(run)
                self.assertEqual(code, status)
                self.assertEqual(err.splitlines(), expected + echoed)

    def test_without_a_display_nothing_waits(self):
        missing = os.path.join(tempfile.gettempdir(), "ormi-no-such-dir", "job.txt")
        for env in [{}, {"DISPLAY": ":4093"}]:
            with self.subTest(display=env.get("DISPLAY")):
                result = run_ormi(missing, "#WORD", env=env, timeout=TIMEOUT)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode().splitlines(),
                                 ["Errore - Apertura del file parametri ", missing,
                                  "ormi: %s: No such file or directory" % missing])


if __name__ == "__main__":
    unittest.main()
