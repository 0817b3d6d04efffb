"""Hostile files to insert and an office that stops answering, in both
back-ends: every run ends in bounded time and memory, and what fails is
reported ("Errore - ElaboraInsert (Inserimento)" for an insertion) with exit
status 1; nothing is left running or in TMPDIR. Each run is bounded by a
timeout that kills it by its process id, and by an address-space limit."""

import os
import signal
import subprocess
import tempfile
import time
import unittest

from hostile_support import (BINARY, Entry, build_zip, docx_entries, minimal_docx, paragraph,
                             read_log, run_job, write_job, zero_bomb)
from ormi_e2e import start_pdf_printer
from writer_e2e_support import Template

INSERT_FAILED = "Errore - ElaboraInsert (Inserimento)"
VARIABLES = [("NOME", "Mario", "", "C")]


def office_processes(tmpdir):
    """The office processes started by runs whose TMPDIR is under `tmpdir`."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if not f.read().split(b"\0")[0].endswith(b"soffice.bin"):
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if any(v.startswith(b"TMPDIR=" + tmpdir.encode()) for v in f.read().split(b"\0")):
                    found.append(int(pid))
        except OSError:
            continue
    return found


class HostileInsertionsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="ormi-insert-")
        self.addCleanup(self.dir.cleanup)
        self.root = self.dir.name
        self.tmp = os.path.join(self.root, "tmp")
        os.makedirs(self.tmp)

    def template(self, editor, lines):
        """A template of paragraphs: .docx for Word, .odt for Writer."""
        if editor == "WORD":
            path = os.path.join(self.root, "template.docx")
            body = "".join(paragraph(line.replace("&", "&amp;")) for line in lines)
            with open(path, "wb") as f:
                f.write(minimal_docx(body))
            return path
        path = os.path.join(self.root, "template.odt")
        Template().paragraphs(*lines).save(path)
        return path

    def run_ormi(self, editor, lines, variables, template=None, flags=(), timeout=240):
        template = template or self.template(editor, lines)
        out = os.path.join(self.root, "out" + os.path.splitext(template)[1])
        log = os.path.join(self.root, "run.log")
        if os.path.exists(log):
            os.remove(log)
        job = write_job(os.path.join(self.root, "job.txt"), template, out, log,
                        VARIABLES + list(variables), flags)
        result = run_job(job, editor=editor, tmpdir=self.tmp, timeout=timeout,
                         memory_bytes=(2 << 30) if editor == "WORD" else (6 << 30))
        self.assertEqual(office_processes(self.tmp), [], "an office left running")
        self.assertEqual(os.listdir(self.tmp), [], "files left in TMPDIR")
        return result, [line for line in read_log(log) if line.startswith("Errore")]

    def test_files_that_are_no_readable_regular_file_fail_the_insertion(self):
        fifo = os.path.join(self.root, "fifo")
        os.mkfifo(fifo)
        folder = os.path.join(self.root, "folder")
        os.makedirs(folder)
        sparse = os.path.join(self.root, "sparse.docx")
        with open(sparse, "wb") as f:
            f.truncate(2 << 30)
        targets = {"FIFO": fifo, "ZERO": "/dev/zero", "RANDOM": "/dev/urandom", "FOLDER": folder,
                   "MEM": "/proc/self/mem", "SPARSE": sparse}
        lines = ["Caro &NOME&"] + ["&&INSERT &%s&" % name for name in targets]
        for editor in ("WORD", "SWRITER"):
            with self.subTest(editor=editor):
                started = time.monotonic()
                result, errors = self.run_ormi(
                    editor, lines, [(name, path, "", "C") for name, path in targets.items()],
                    timeout=120)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(errors, [INSERT_FAILED] * len(targets))
                # The sparse file is refused by its size, not read.
                self.assertLess(time.monotonic() - started, 60)

    def test_a_package_bomb_is_refused_before_the_office_loads_it(self):
        raw, crc = zero_bomb(2 << 30)
        bombs = {
            "HONEST": Entry("word/document.xml", None, raw=raw, size=2 << 30, crc=crc),
            "LYING": Entry("word/document.xml", None, raw=raw, size=1000, crc=crc),
        }
        variables = []
        for name, entry in bombs.items():
            path = os.path.join(self.root, name + ".docx")
            with open(path, "wb") as f:
                f.write(build_zip(docx_entries(document=entry)))
            variables.append((name, path, "", "C"))
        lines = ["Caro &NOME&"] + ["&&INSERT &%s&" % name for name in bombs]
        result, errors = self.run_ormi("SWRITER", lines, variables, timeout=180)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(errors, [INSERT_FAILED] * len(bombs))

    def test_writer_insertion_cycles_are_reported(self):
        # A and B insert each other; the template inserts itself.
        for name, other in (("A", "B"), ("B", "A")):
            Template().paragraphs("parte " + name, "&&INSERT &%s&" % other).save(
                os.path.join(self.root, name + ".odt"))
        variables = [(name, os.path.join(self.root, name + ".odt"), "", "C") for name in "AB"]
        template = os.path.join(self.root, "template.odt")
        variables.append(("SELF", template, "", "C"))
        for first in ("A", "SELF"):
            with self.subTest(first=first):
                Template().paragraphs("Caro &NOME&", "&&INSERT &%s&" % first).save(template)
                result, errors = self.run_ormi("SWRITER", [], variables, template=template)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(errors, [INSERT_FAILED])

    def stop_office_when_connected(self, process):
        """Stops the run's office (SIGSTOP) once it listens on its pipe and
        the run has connected; True when one was stopped."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and process.poll() is None:
            for pid in office_processes(self.tmp):
                try:
                    connected = sum(1 for fd in os.listdir(f"/proc/{pid}/fd")
                                    if os.readlink(f"/proc/{pid}/fd/{fd}").startswith("socket:"))
                except OSError:
                    continue
                if connected >= 2:  # its listening pipe and the run's connection
                    time.sleep(0.2)
                    try:
                        os.kill(pid, signal.SIGSTOP)
                    except ProcessLookupError:
                        continue
                    return True
            time.sleep(0.05)
        return False

    def run_with_frozen_office(self, editor, template, flags=()):
        out = os.path.join(self.root, "out" + os.path.splitext(template)[1])
        log = os.path.join(self.root, "run.log")
        job = write_job(os.path.join(self.root, "job.txt"), template, out, log, VARIABLES, flags)
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment["TMPDIR"] = self.tmp
        process = subprocess.Popen([BINARY, job, "#" + editor], env=environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            self.assertTrue(self.stop_office_when_connected(process), "no office to stop")
            _, stderr = process.communicate(timeout=120)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            for pid in office_processes(self.tmp):
                os.kill(pid, signal.SIGKILL)
        self.assertEqual(process.returncode, 1, stderr)
        self.assertEqual(office_processes(self.tmp), [], "an office left running")
        self.assertEqual(os.listdir(self.tmp), [], "files left in TMPDIR")
        return [line for line in read_log(log) if line.startswith("Errore")]

    def test_a_writer_run_ends_when_its_office_stops_answering(self):
        lines = ["Riga %d di &NOME& e &NOME&" % i for i in range(3000)]
        errors = self.run_with_frozen_office("SWRITER", self.template("SWRITER", lines))
        self.assertEqual(len(errors), 1, errors)

    def test_a_word_print_ends_when_the_office_stops_answering(self):
        if not start_pdf_printer():
            self.skipTest("no PDF printer can be set up here")
        lines = ["Riga %d di &NOME&" % i for i in range(3000)]
        errors = self.run_with_frozen_office("WORD", self.template("WORD", lines),
                                             flags=["&PRINT"])
        self.assertEqual(errors, ["Errore - Stampa non riuscita"])


if __name__ == "__main__":
    unittest.main()
