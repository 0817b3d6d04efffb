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
import zlib

from hostile_support import Entry, build_zip, docx_entries, minimal_docx, paragraph
from ormi_e2e import Job, Variable, limits, start_pdf_printer
from writer_e2e_support import Template
from writer_e2e_support import office_processes as office_process_list

INSERT_FAILED = "Errore - ElaboraInsert (Inserimento)"
VARIABLES = [Variable("NOME", "Mario")]


def blank_bomb(blanks, segment=16 << 20):
    """A raw deflate stream of a main text that holds `blanks` blanks (a
    multiple of `segment`) before an empty body; with its crc and size."""
    head = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<w:document xmlns:w='
            '"http://schemas.openxmlformats.org/wordprocessingml/2006/main">').encode()
    tail = b"<w:body><w:p/><w:sectPr/></w:body></w:document>"
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    piece = b" " * segment
    out = [c.compress(head)]
    crc = zlib.crc32(head)
    for _ in range(blanks // segment):
        out.append(c.compress(piece))
        crc = zlib.crc32(piece, crc)
    out.append(c.compress(tail) + c.flush())
    crc = zlib.crc32(tail, crc)
    return b"".join(out), crc & 0xFFFFFFFF, len(head) + blanks + len(tail)


def office_processes(tmpdir):
    """The ids of the office processes of runs whose TMPDIR is `tmpdir`."""
    return [pid for pid, _, _ in office_process_list(tmpdir)]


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

    def job(self, editor, template, variables=(), flags=()):
        out = os.path.join(self.root, "out" + os.path.splitext(template)[1])
        return Job(self.root, template, out, VARIABLES + [Variable(*v) for v in variables],
                   flags=list(flags), editor=editor)

    def run_ormi(self, editor, lines, variables, template=None, timeout=240):
        """A run under a processor-time and an address-space limit (the
        office's own memory is ORMI's to cap), killed by its id at `timeout`."""
        job = self.job(editor, template or self.template(editor, lines), variables)
        memory = (2 << 30) if editor == "WORD" else None
        result = job.run(tmpdir=self.tmp, timeout=timeout,
                         preexec_fn=limits(memory_bytes=memory, cpu_seconds=120))
        self.assertEqual(office_processes(self.tmp), [], "an office left running")
        self.assertEqual(os.listdir(self.tmp), [], "files left in TMPDIR")
        return result, result.messages()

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
                    editor, lines, [(name, path) for name, path in targets.items()], timeout=120)
                self.assertEqual(result.status, 1, result.stderr)
                self.assertEqual(errors, [INSERT_FAILED] * len(targets))
                # The sparse file is refused by its size, not read.
                self.assertLess(time.monotonic() - started, 60)

    def test_a_package_bomb_is_refused_before_the_office_loads_it(self):
        # A main text that is valid XML: a gigabyte of blanks before an empty
        # body. The office would inflate it all and find nothing to insert.
        raw, crc, size = blank_bomb(1 << 30)
        bombs = {
            "HONEST": Entry("word/document.xml", None, raw=raw, size=size, crc=crc),
            "LYING": Entry("word/document.xml", None, raw=raw, size=1000, crc=crc),
        }
        for name, entry in bombs.items():
            with self.subTest(bomb=name):
                path = os.path.join(self.root, name + ".docx")
                with open(path, "wb") as f:
                    f.write(build_zip(docx_entries(document=entry)))
                result, errors = self.run_ormi("SWRITER", ["Caro &NOME&", "&&INSERT &BOMBA&"],
                                               [("BOMBA", path)], timeout=180)
                self.assertEqual(result.status, 1, result.stderr)
                self.assertEqual(errors, [INSERT_FAILED])

    def test_writer_insertion_cycles_are_reported(self):
        # A and B insert each other; the template inserts itself.
        for name, other in (("A", "B"), ("B", "A")):
            Template().paragraphs("parte " + name, "&&INSERT &%s&" % other).save(
                os.path.join(self.root, name + ".odt"))
        variables = [(name, os.path.join(self.root, name + ".odt")) for name in "AB"]
        template = os.path.join(self.root, "template.odt")
        variables.append(("SELF", template))
        for first in ("A", "SELF"):
            with self.subTest(first=first):
                Template().paragraphs("Caro &NOME&", "&&INSERT &%s&" % first).save(template)
                result, errors = self.run_ormi("SWRITER", [], variables, template=template)
                self.assertEqual(result.status, 1, result.stderr)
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
        job = self.job(editor, template, flags=flags)
        process = job.start(tmpdir=self.tmp, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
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
        with open(job.log_path, "rb") as f:
            return [line for line in f.read().decode("cp1252").split("\r\n")
                    if line.startswith("Errore")]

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
