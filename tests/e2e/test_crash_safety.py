"""A Word run killed with SIGKILL at any moment, before, during or after the
save, leaves FileOut either missing, the whole copy of the template or the
whole merged document (never a truncated package), FileIn untouched, and a log
of whole lines. A killed run may leave its temporary file beside FileOut; a
later run removes it once it is old enough."""

import os
import random
import re
import signal
import subprocess
import tempfile
import time
import unittest
import zipfile

import docx

from hostile_support import minimal_docx, document_xml, paragraph
import wine
from ormi_e2e import BINARY, Job, Variable, read_log

RUNS = 30


def large_template():
    """A few megabytes of text in paragraphs with references, and a table
    variable: long enough to be killed while it works or saves."""
    rng = random.Random(3)
    words = ["".join(rng.choice("abcdefghilmnoprstuvz") for _ in range(rng.randint(2, 9)))
             for _ in range(3000)]
    paragraphs = []
    for i in range(3000):
        text = " ".join(rng.choice(words) for _ in range(150))
        paragraphs.append(paragraph("&amp;NOME&amp; %d %s &amp;CITTA&amp;" % (i, text)))
    return minimal_docx(document=document_xml("".join(paragraphs)))


VARIABLES = [Variable("NOME", "Mario Rossi"), Variable("CITTA", "Milano")]


def masked(lines):
    """Log lines with their date and time taken out."""
    return [re.sub(r"\*\*\* (Elaborazione in corso|Fine elaborazione) .* \*\*\*$", r"\1", line)
            for line in lines]


class CrashSafetyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory(prefix="ormi-crash-")
        cls.root = cls.dir.name
        cls.template_bytes = large_template()
        cls.template = os.path.join(cls.root, "template.docx")
        with open(cls.template, "wb") as f:
            f.write(cls.template_bytes)
        cls.out_dir = os.path.join(cls.root, "out")
        os.mkdir(cls.out_dir)
        cls.out = os.path.join(cls.out_dir, "out.docx")
        cls.log = os.path.join(cls.out_dir, "run.log")
        cls.job = Job(cls.root, cls.template, cls.out, VARIABLES, log=cls.log)
        # One whole run gives the merged document, the full log and the duration;
        # under Wine the test process's prefix is made first, not in that time.
        if wine.is_windows_binary(BINARY):
            wine.prefix()
        start = time.monotonic()
        result = cls.start().wait(timeout=300)
        cls.duration = time.monotonic() - start
        assert result == 0, result
        cls.merged_text = [p.text for p in docx.Document(cls.out).paragraphs]
        with open(cls.out, "rb") as f:
            cls.merged_bytes = f.read()
        cls.full_log = masked(read_log(cls.log))

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    @classmethod
    def start(cls):
        return cls.job.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def check_output(self):
        """What is at FileOut after a killed run: 'missing', 'template' or 'merged'."""
        if not os.path.exists(self.out):
            return "missing"
        with open(self.out, "rb") as f:
            data = f.read()
        if data == self.template_bytes:
            return "template"
        with zipfile.ZipFile(self.out) as z:
            self.assertIsNone(z.testzip())
        self.assertEqual([p.text for p in docx.Document(self.out).paragraphs], self.merged_text)
        return "merged"

    def check_log(self):
        if not os.path.exists(self.log):
            return
        with open(self.log, "rb") as f:
            data = f.read()
        self.assertTrue(data == b"" or data.endswith(b"\r\n"), "a half-written log line")
        lines = masked(data.decode("cp1252").split("\r\n")[:-1])
        self.assertEqual(lines, self.full_log[:len(lines)])

    def kill_run(self, fresh, delay):
        """Starts a run (on an earlier merged output unless `fresh`), kills it
        after `delay` seconds, checks what it left and returns the output's
        state."""
        for stale in (self.out, self.log):
            if os.path.exists(stale):
                os.remove(stale)
        if not fresh:
            with open(self.out, "wb") as f:
                f.write(self.merged_bytes)
        process = self.start()
        time.sleep(delay)
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=60)
        state = self.check_output()
        self.check_log()
        with open(self.template, "rb") as f:
            self.assertEqual(f.read(), self.template_bytes)
        leftovers = [n for n in os.listdir(self.out_dir) if n not in ("out.docx", "run.log")]
        for name in leftovers:
            self.assertRegex(name, r"^\.out\.docx\.ormi-\d+-.{6}$")
        return state

    def test_killed_runs_leave_whole_files(self):
        rng = random.Random(11)
        seen = set()
        for i in range(RUNS):
            # Half the runs start on an earlier merged output, as a rerun does.
            # Spread over the run and a while after it: one delay in each
            # thirtieth of one and a half times a whole run's duration.
            delay = self.duration * 1.5 * (i + rng.random()) / RUNS
            with self.subTest(run=i, delay=round(delay, 3)):
                state = self.kill_run(fresh=i % 2 == 0, delay=delay)
                if i % 2 == 0:
                    seen.add(state)
        # Kills of fresh runs land both before and after the output is
        # complete. On a loaded machine a run may take longer than the one
        # that was timed: kills after it then come later and later.
        delay = self.duration * 1.5
        while "merged" not in seen and delay < self.duration * 50:
            delay *= 2
            with self.subTest(late=round(delay, 3)):
                seen.add(self.kill_run(fresh=True, delay=delay))
        self.assertIn("merged", seen)
        self.assertTrue(seen & {"missing", "template"}, seen)

        # A later run removes the temporaries that killed runs left, once old.
        old = time.time() - 3600
        left = [n for n in os.listdir(self.out_dir) if n.startswith(".out.docx.ormi-")]
        for name in left:
            os.utime(os.path.join(self.out_dir, name), (old, old))
        writer_pid = self.live_writer()
        live_name = ".out.docx.ormi-%d-AbCdEf" % writer_pid
        planted = os.path.join(self.out_dir, live_name)
        with open(planted, "wb") as f:
            f.write(b"a live writer's file")
        os.utime(planted, (old, old))
        self.assertEqual(self.start().wait(timeout=300), 0)
        self.assertEqual(sorted(os.listdir(self.out_dir)),
                         sorted([live_name, "out.docx", "run.log"]))
        self.assertEqual(self.check_output(), "merged")

    def live_writer(self):
        """The process id of a process that runs until the test ends, as the run sees
        processes: this test's own on Linux; under Wine a Windows process (cmd.exe waiting for
        a key, started by ormi_launch.exe, which tells its Windows process id)."""
        if not wine.is_windows_binary(BINARY):
            return os.getpid()
        pid_file = os.path.join(self.root, "writer.pid")
        env = wine.environment(os.environ)
        env["ORMI_LAUNCH_COMMAND_LINE"] = "cmd.exe /c pause"
        env["ORMI_LAUNCH_PID_FILE"] = wine.windows_path(pid_file)
        launcher = os.path.join(os.path.dirname(BINARY), "ormi_launch.exe")
        writer = subprocess.Popen([wine.WINE, launcher], env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop():
            writer.stdin.close()  # the key cmd.exe waits for: end of input
            try:
                writer.wait(timeout=60)
            except subprocess.TimeoutExpired:
                writer.kill()
                writer.wait()
        self.addCleanup(stop)
        deadline = time.monotonic() + 60
        while True:
            if os.path.exists(pid_file):
                with open(pid_file) as f:
                    text = f.read()
                if text.endswith("\n"):
                    return int(text)
            self.assertIsNone(writer.poll(), "the live writer ended")
            self.assertLess(time.monotonic(), deadline, "the live writer did not start")
            time.sleep(0.05)


if __name__ == "__main__":
    unittest.main()
