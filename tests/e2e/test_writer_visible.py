"""Writer runs with "&VISIBILE" on a real X server (Xvfb): the office shows its
window, the progress window of the document-wide replacement comes and goes,
and with "&WORDOPEN" the document stays open in an office that outlives the
run."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from ormi_e2e import Job, Variable
from writer_e2e_support import Result, Template, office_processes


def window_names(display):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                         capture_output=True, text=True, env=dict(os.environ, DISPLAY=display))
    names = []
    for window in out.stdout.split():
        name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True,
                              text=True, env=dict(os.environ, DISPLAY=display)).stdout.strip()
        names.append(name)
    return names


class WriterVisibleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("Xvfb") or not shutil.which("xdotool"):
            raise unittest.SkipTest("Xvfb and xdotool are needed")
        for number in range(140, 200):
            if not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
                    not os.path.exists(f"/tmp/.X{number}-lock"):
                break
        cls.display = f":{number}"
        cls.xvfb = subprocess.Popen(["Xvfb", cls.display, "-screen", "0", "1024x768x24", "-nolisten",
                                     "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                break
            time.sleep(0.05)

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.terminate()
        cls.xvfb.wait(timeout=30)

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ormi-writer-visible-")
        self.folder = self.tmp.name
        self.template = Template().paragraphs("Gentile &CLIENTE&").text_box("Casella &cliente&") \
            .save(os.path.join(self.folder, "template.odt"))
        self.out = os.path.join(self.folder, "out.odt")

    def tearDown(self):
        for pid, _, _ in office_processes(self.folder):
            os.killpg(pid, signal.SIGKILL)
        self.tmp.cleanup()

    def run_job(self, flags):
        job = Job(self.folder, self.template, self.out, [Variable("CLIENTE", "Rossi")], flags=flags,
                  editor="SWRITER")
        return job.run(env={"TMPDIR": self.folder, "DISPLAY": self.display})

    def test_visible_run_stores_closes_and_ends_the_office(self):
        # The insertion goes through the display's clipboard here.
        inserted = os.path.join(self.folder, "inserito.odt")
        Template().paragraphs("inserito per &CLIENTE&").save(inserted)
        self.template = Template().paragraphs("Gentile &CLIENTE&", "&&INSERT &INS&") \
            .text_box("Casella &cliente&").save(os.path.join(self.folder, "template.odt"))
        job = Job(self.folder, self.template, self.out,
                  [Variable("CLIENTE", "Rossi"), Variable("INS", inserted)], flags=["&VISIBILE"],
                  editor="SWRITER")
        result = job.run(env={"TMPDIR": self.folder, "DISPLAY": self.display})
        self.assertEqual(result.messages(), [])
        self.assertEqual(Result(self.out).body_paragraphs(),
                         ["Gentile Rossi", "inserito per Rossi", "Casella Rossi"])
        self.assertEqual(office_processes(self.folder), [])

    def test_document_left_open_for_the_user(self):
        for save in (False, True):
            with self.subTest(save=save):
                flags = ["&VISIBILE", "&WORDOPEN"] + (["&WORDSAVE"] if save else [])
                result = self.run_job(flags)
                self.assertEqual(result.messages(), [])
                self.assertIn("Variabili-------------", result.log_lines)
                offices = office_processes(self.folder)
                self.assertEqual(len(offices), 1)
                names = []
                for _ in range(100):
                    names = window_names(self.display)
                    if any("out" in name for name in names):
                        break
                    time.sleep(0.1)
                self.assertTrue(any("out" in name for name in names), names)
                expected = "Gentile Rossi" if save else "Gentile &CLIENTE&"
                self.assertEqual(Result(self.out).body_paragraphs()[0], expected)
                for pid, _, _ in offices:
                    os.killpg(pid, signal.SIGKILL)
                for _ in range(100):
                    if not office_processes(self.folder):
                        break
                    time.sleep(0.05)
                # As the user would have closed it: no lock stays behind.
                lock = os.path.join(self.folder, ".~lock.out.odt#")
                if os.path.exists(lock):
                    os.remove(lock)


if __name__ == "__main__":
    unittest.main()
