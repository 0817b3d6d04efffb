"""The windows of the Windows program, ormi.exe, drawn by Wine on an X server of our own (Xvfb)
and checked by screenshot (xwd), xwininfo and xdotool, as the Linux windows are (test_windows).

Wine gives each top-level window an X window of its client area, named with its caption. A
failed run shows the warning box (when no editor was asked for), then the message window with
the run's lines, and waits until it is clicked. Without an X display nothing waits
(test_win32_program). ORMI_WINDOWS_BINARY names ormi.exe.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

import test_windows as x11
import wine
from ormi_e2e import SOURCE_DIR

WINDOWS_BINARY = os.environ.get("ORMI_WINDOWS_BINARY",
                                os.path.join(SOURCE_DIR, "build-windows", "ormi.exe"))
TIMEOUT = 30
WARNING = "ATTENZIONE: Nessun editor installato!"
# The face of Wine's dialog boxes.
DIALOG_FACE = (240, 240, 240)


def setUpModule():
    if not os.path.exists(WINDOWS_BINARY):
        raise RuntimeError(WINDOWS_BINARY + " is missing: scripts/setup.sh builds it")


class Win32WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ["Xvfb", "xwd", "xwininfo", "xdotool"]:
            if not shutil.which(tool):
                raise AssertionError(tool + " is missing (scripts/apt-packages.txt)")
        cls.x = x11.XServer()
        wine.display = cls.x.env["DISPLAY"]
        wine.prefix()

    @classmethod
    def tearDownClass(cls):
        cls.x.stop()

    def start(self, *args):
        """ormi.exe under Wine on our X server; its output goes to files (wine.py says why)."""
        env = wine.environment(os.environ)
        out = tempfile.TemporaryFile()
        err = tempfile.TemporaryFile()
        process = subprocess.Popen([wine.WINE, WINDOWS_BINARY, *args], env=env,
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        process.out, process.err = out, err

        def stop():
            if process.poll() is None:
                process.kill()
            process.wait()
            out.close()
            err.close()
        self.addCleanup(stop)
        return process

    def finish(self, process):
        code = process.wait(timeout=TIMEOUT)
        process.err.seek(0)
        # Standard error in text mode: CR LF, or CR CR LF from the C runtime.
        return code, process.err.read().decode("utf-8").replace("\r", "").splitlines()

    def find(self, process, name):
        try:
            return self.x.find_window(name)
        except AssertionError:
            process.kill()
            self.fail("no window %s; the run gave %r" % (name, self.finish(process)))

    def check_warning_box(self, window):
        info = self.x.wait_viewable(window)
        self.assertEqual(info.get("xwininfo"), 'Window id: %s "ormi"' % hex(int(window)))
        width, height = int(info["Width"]), int(info["Height"])
        image = self.x.drawn(window, DIALOG_FACE)
        face = image.at(1, 1)
        points = x11.ink(image, 0, 0, width, height, lambda i: face)
        # The text on one line at the top, starting near the left edge: no icon before it.
        text = [p for p in points if p[1] < height // 2 - 5]
        left, top, right, bottom = x11.bounding_box(text)
        self.assertLess(left, 16, "no icon left of the text")
        self.assertGreater(right - left, 150, "one line of text across the box")
        self.assertLess(bottom - top, 16, "one line of text")
        self.assertIn(x11.BLACK, [image.at(*p) for p in text])
        # One button below it, in the middle: OK.
        button = [p for p in points if p[1] > bottom + 3]
        b_left, b_top, b_right, b_bottom = x11.bounding_box(button)
        self.assertLess(abs((b_left + b_right) / 2 - width / 2), 3, "one button, centred")
        self.assertLess(b_right - b_left, 100)
        self.x.click(window, (b_left + b_right) // 2, (b_top + b_bottom) // 2)

    def check_message_window(self, process, window):
        info = self.x.wait_viewable(window)
        self.assertEqual(info.get("xwininfo"),
                         'Window id: %s "Messaggi di elaborazione"' % hex(int(window)))
        self.assertEqual((int(info["Width"]), int(info["Height"])), (312, 213))
        image = self.x.drawn(window, x11.BLACK)
        self.assertEqual(image.at(311, 212), x11.BLACK)
        points = x11.ink(image, 0, 0, 312, 213, lambda i: x11.BLACK)
        left, top, right, bottom = x11.bounding_box(points)
        self.assertLess(left, 3)
        self.assertLess(top, 5)
        self.assertLess(bottom, 30, "two lines of text at the top")
        self.assertIn(x11.WHITE, [image.at(*p) for p in points])
        rows = sorted({p[1] for p in points})
        self.assertTrue(any(b - a > 1 for a, b in zip(rows, rows[1:])), "two rows of text")
        # The lines stay when the window is drawn again.
        self.x.run("xdotool", "windowunmap", "--sync", window)
        self.x.run("xdotool", "windowmap", "--sync", window)
        self.x.wait_viewable(window)
        again = self.x.drawn(window, x11.BLACK)
        self.assertEqual(x11.ink(again, 0, 0, 312, 213, lambda i: x11.BLACK), points)
        self.assertIsNone(process.poll(), "the run waits on the message window")
        self.x.click(window, 200, 150)

    def test_failed_run_shows_warning_then_messages(self):
        missing = os.path.join(tempfile.gettempdir(), "ormi-no-such-dir", "job.txt")
        path = wine.windows_path(missing)
        expected = ["Errore - Apertura del file parametri ", path,
                    "ormi: %s: No such file or directory" % path]
        for editor, status, echoed in [("#WORD", 1, []), ("#", 2, [WARNING])]:
            with self.subTest(editor=editor):
                run = self.start(path, editor)
                if editor == "#":
                    self.check_warning_box(self.find(run, "ormi"))
                self.check_message_window(run, self.find(run, "Messaggi di elaborazione"))
                self.assertEqual(self.finish(run), (status, expected + echoed))


if __name__ == "__main__":
    unittest.main()
