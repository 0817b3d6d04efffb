"""Runs the system cuts short: too little address space, a file-size limit,
few file descriptors, no one reading standard error. ORMI is never ended by a
signal: the step that meets the limit reports its message, FileOut stays
whole, and nothing of the run is left behind."""

import os
import random
import resource
import signal
import subprocess
import tempfile
import unittest
import zipfile

from hostile_support import (BINARY, is_sanitized, minimal_docx, paragraph, read_log,
                             write_job)

MB = 1 << 20


def quiet_environment(tmpdir=None):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    if tmpdir:
        environment["TMPDIR"] = tmpdir
    return environment


def with_limits(**limits):
    """A preexec function that sets resource limits and leaves every signal
    as a caller that knows nothing of ORMI leaves it (SIGPIPE and SIGXFSZ at
    their default, which ends a process)."""
    def apply():
        for name, value in limits.items():
            resource.setrlimit(getattr(resource, name), (value, value))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        for number in (signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(number, signal.SIG_DFL)
    return apply


def letters_template(paragraphs, seed=1):
    rng = random.Random(seed)
    body = "".join(
        paragraph("Caro &amp;NOME&amp; " + "".join(rng.choice("abcdefghij ") for _ in range(200)))
        for _ in range(paragraphs))
    return minimal_docx(body)


class SystemLimitsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="ormi-limits-")
        self.addCleanup(self.folder.cleanup)
        self.root = self.folder.name
        self.tmpdir = os.path.join(self.root, "tmp")
        self.out_dir = os.path.join(self.root, "out")
        os.mkdir(self.tmpdir)
        os.mkdir(self.out_dir)
        self.out = os.path.join(self.out_dir, "out.docx")
        self.log = os.path.join(self.root, "run.log")

    def template(self, name, data):
        path = os.path.join(self.root, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def run_ormi(self, job, editor="WORD", preexec=None, stderr=subprocess.PIPE, timeout=240):
        return subprocess.run([BINARY, job, "#" + editor], env=quiet_environment(self.tmpdir),
                              stdout=subprocess.DEVNULL, stderr=stderr, timeout=timeout,
                              preexec_fn=preexec)

    def assert_nothing_left(self):
        self.assertEqual(os.listdir(self.tmpdir), [])
        self.assertEqual([n for n in os.listdir(self.out_dir) if n != "out.docx"], [])

    def assert_whole_docx(self, path):
        with zipfile.ZipFile(path) as z:
            self.assertIsNone(z.testzip())

    def test_too_little_address_space_fails_a_step(self):
        # Deflating a large part starts threads; a thread the system refused
        # used to abort the process ("terminate called without an active
        # exception"), and so did a thread's deflate stream it could not
        # register.
        if is_sanitized():
            self.skipTest("a sanitized binary cannot run under an address-space limit")
        # Templates of about 0.2 and 3 MB, and a job file of 8 MB.
        many = [("V%d" % i, "valore %d " % i * 10, "", "C") for i in range(60000)]
        cases = [("small.docx", 2000, []), ("large.docx", 30000, []), ("small.docx", 2000, many)]
        for name, paragraphs, variables in cases:
            template = self.template(name, letters_template(paragraphs))
            job = write_job(os.path.join(self.root, "job.txt"), template, self.out, self.log,
                            [("NOME", "Mario", "", "C")] + variables)
            for megabytes in (25, 30, 35, 40, 45, 50, 55, 60, 65, 70):
                with self.subTest(template=name, variables=len(variables), megabytes=megabytes):
                    for path in (self.out, self.log):
                        if os.path.exists(path):
                            os.remove(path)
                    result = self.run_ormi(job, preexec=with_limits(RLIMIT_AS=megabytes * MB,
                                                                    RLIMIT_CPU=60))
                    stderr = result.stderr.decode("utf-8", "replace")
                    self.assertIn(result.returncode, (0, 1), stderr)
                    lines = read_log(self.log) + stderr.splitlines()
                    errors = [line for line in lines if line.startswith("Errore - ")]
                    self.assertEqual(bool(errors), result.returncode == 1, lines)
                    if os.path.exists(self.out):
                        self.assert_whole_docx(self.out)
                    self.assert_nothing_left()

    def test_a_file_size_limit_fails_the_write_not_the_process(self):
        template = self.template("template.docx", minimal_docx(paragraph("Caro &amp;NOME&amp;")))
        rng = random.Random(5)
        value = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(20000))
        job = write_job(os.path.join(self.root, "job.txt"), template, self.out, self.log,
                        [("NOME", value, "", "C")])
        size = os.path.getsize(template)
        cases = [(size // 2, "Errore - Copia nel file di Output non riuscita", False),
                 (size + 100, "Errore - Chiusura del documento", True)]
        for limit, message, copied in cases:
            with self.subTest(limit=limit):
                if os.path.exists(self.out):
                    os.remove(self.out)
                result = self.run_ormi(job, preexec=with_limits(RLIMIT_FSIZE=limit))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, read_log(self.log))
                self.assertEqual(os.path.exists(self.out), copied)
                if copied:
                    with open(self.out, "rb") as f, open(template, "rb") as g:
                        self.assertEqual(f.read(), g.read())
                self.assert_nothing_left()

    def test_a_closed_standard_error_ends_the_run_in_order(self):
        # No log: the stray &&ENDIF's message goes to standard error, which
        # no one reads any more. The write fails; the run ends as it would
        # have with the message read.
        body = "".join(paragraph(t) for t in ("&amp;&amp;ENDIF", "Caro &amp;NOME&amp;"))
        template = self.template("template.docx", minimal_docx(body))
        job = write_job(os.path.join(self.root, "job.txt"), template, self.out, "",
                        [("NOME", "Mario", "", "C")])
        for editor in ("WORD", "SWRITER"):
            with self.subTest(editor=editor):
                if os.path.exists(self.out):
                    os.remove(self.out)
                read_end, write_end = os.pipe()
                os.close(read_end)
                try:
                    result = self.run_ormi(job, editor, preexec=with_limits(), stderr=write_end)
                finally:
                    os.close(write_end)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(os.path.exists(self.out))
                self.assert_nothing_left()

    def test_few_file_descriptors_leave_no_writer_folder(self):
        template = self.template("template.docx", minimal_docx(paragraph("Caro &amp;NOME&amp;")))
        job = write_job(os.path.join(self.root, "job.txt"), template, self.out, self.log,
                        [("NOME", "Mario", "", "C")])
        for descriptors in (8, 10):
            with self.subTest(descriptors=descriptors):
                result = self.run_ormi(job, editor="SWRITER",
                                       preexec=with_limits(RLIMIT_NOFILE=descriptors))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertTrue([l for l in read_log(self.log) if l.startswith("Errore - ")])
                self.assertEqual(os.listdir(self.tmpdir), [])


if __name__ == "__main__":
    unittest.main()
