"""Runs the system cuts short: too little address space, few file
descriptors, no one reading standard error. ORMI is never ended by a signal:
the step that meets the limit reports its message, FileOut stays whole, and
nothing of the run is left behind. (A file-size limit is in
test_write_faults.py.)"""

import os
import random
import subprocess
import tempfile
import unittest
import zipfile

from hostile_support import minimal_docx, paragraph
from ormi_e2e import Job, Variable, environment, is_sanitized, limits, BINARY

MB = 1 << 20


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

    def template(self, name, data):
        path = os.path.join(self.root, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def job(self, template, variables=(), **options):
        return Job(self.root, template, self.out, [Variable("NOME", "Mario")] + list(variables),
                   **options)

    def assert_nothing_left(self):
        self.assertEqual(os.listdir(self.tmpdir), [])
        self.assertEqual([n for n in os.listdir(self.out_dir) if n != "out.docx"], [])

    def test_too_little_address_space_fails_a_step(self):
        # Deflating a large part starts threads; a thread the system refused
        # used to abort the process ("terminate called without an active
        # exception"), and so did a deflate stream a thread could not register,
        # and a job file whose lines found no memory.
        if is_sanitized():
            self.skipTest("a sanitized binary cannot run under an address-space limit")
        many = [Variable("V%d" % i, "valore %d " % i * 10) for i in range(60000)]  # 8 MB
        cases = [("small.docx", 2000, []), ("large.docx", 30000, []), ("small.docx", 2000, many)]
        for name, paragraphs, variables in cases:  # templates of about 0.2 and 3 MB
            job = self.job(self.template(name, letters_template(paragraphs)), variables)
            for megabytes in (25, 30, 35, 40, 45, 50, 55, 60, 65, 70):
                with self.subTest(template=name, variables=len(variables), megabytes=megabytes):
                    if os.path.exists(self.out):
                        os.remove(self.out)
                    result = job.run(tmpdir=self.tmpdir, timeout=120,
                                     preexec_fn=limits(megabytes * MB, 60))
                    self.assertIn(result.status, (0, 1), result.stderr)
                    lines = result.log_lines + result.stderr.splitlines()
                    errors = [line for line in lines if line.startswith("Errore - ")]
                    self.assertEqual(bool(errors), result.status == 1, lines)
                    if os.path.exists(self.out):
                        with zipfile.ZipFile(self.out) as z:
                            self.assertIsNone(z.testzip())
                    self.assert_nothing_left()

    def test_a_closed_standard_error_ends_the_run_in_order(self):
        # No log: the stray &&ENDIF's message goes to standard error, which no
        # one reads any more. The write fails and the run ends as it would have
        # with the message read.
        body = "".join(paragraph(t) for t in ("&amp;&amp;ENDIF", "Caro &amp;NOME&amp;"))
        template = self.template("template.docx", minimal_docx(body))
        for editor in ("WORD", "SWRITER"):
            with self.subTest(editor=editor):
                if os.path.exists(self.out):
                    os.remove(self.out)
                job_path = self.job(template, log=False, editor=editor).write()
                read_end, write_end = os.pipe()
                os.close(read_end)
                try:
                    completed = subprocess.run([BINARY, job_path, "#" + editor],
                                               stdout=subprocess.DEVNULL, stderr=write_end,
                                               env=environment(self.tmpdir), timeout=240,
                                               preexec_fn=limits())
                finally:
                    os.close(write_end)
                self.assertEqual(completed.returncode, 1)
                self.assertTrue(os.path.exists(self.out))
                self.assert_nothing_left()

    def test_few_file_descriptors_leave_no_writer_folder(self):
        template = self.template("template.docx", minimal_docx(paragraph("Caro &amp;NOME&amp;")))
        job = self.job(template, editor="SWRITER")
        for descriptors in (8, 10):
            with self.subTest(descriptors=descriptors):
                result = job.run(tmpdir=self.tmpdir, timeout=240,
                                 preexec_fn=limits(descriptors=descriptors))
                self.assertEqual(result.status, 1, result.stderr)
                self.assertTrue(result.messages())
                self.assertEqual(os.listdir(self.tmpdir), [])


if __name__ == "__main__":
    unittest.main()
