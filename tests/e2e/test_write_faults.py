"""Writes that fail part way (the file-size limit stands in for a full disk):
the run reports the step's message, the file at FileOut stays whole (the
earlier file or the template's copy), and no temporary file is left."""

import os
import random
import tempfile
import unittest
import zipfile

from hostile_support import minimal_docx, paragraph
from ormi_e2e import Job, Variable, limits


class WriteFaultsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="ormi-faults-")
        self.addCleanup(self.folder.cleanup)
        self.root = self.folder.name
        self.template = os.path.join(self.root, "template.docx")
        with open(self.template, "wb") as f:
            f.write(minimal_docx(paragraph("Caro &amp;NOME&amp;") * 20))
        self.out_dir = os.path.join(self.root, "out")
        os.mkdir(self.out_dir)
        self.out = os.path.join(self.out_dir, "out.docx")
        self.log = os.path.join(self.root, "run.log")
        # A long value of random letters: the merged document is much larger
        # than the template.
        rng = random.Random(5)
        value = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(20000))
        self.job = Job(self.root, self.template, self.out, [Variable("NOME", value)], log=self.log)

    def run_limited(self, limit):
        return self.job.run(timeout=120, preexec_fn=limits(file_bytes=limit))

    def test_a_failing_copy_keeps_the_earlier_output(self):
        earlier = b"an earlier output that must survive"
        with open(self.out, "wb") as f:
            f.write(earlier)
        result = self.run_limited(os.path.getsize(self.template) // 2)
        self.assertEqual(result.status, 1, result.stderr)
        self.assertIn("Errore - Copia nel file di Output non riuscita", result.log_lines)
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(), earlier)
        self.assertEqual(os.listdir(self.out_dir), ["out.docx"])

    def test_a_failing_save_keeps_the_template_copy(self):
        result = self.run_limited(os.path.getsize(self.template) + 100)
        self.assertEqual(result.status, 1, result.stderr)
        self.assertIn("Errore - Chiusura del documento", result.log_lines)
        with open(self.out, "rb") as f, open(self.template, "rb") as g:
            self.assertEqual(f.read(), g.read())
        with zipfile.ZipFile(self.out) as z:
            self.assertIsNone(z.testzip())
        self.assertEqual(os.listdir(self.out_dir), ["out.docx"])

    def test_an_output_naming_the_template_itself_is_refused(self):
        with open(self.template, "rb") as f:
            template = f.read()
        same = os.path.join(self.root, ".", "template.docx")
        result = Job(self.root, self.template, same, [Variable("NOME", "Mario")], log=self.log,
                     name="same.txt").run(timeout=120)
        self.assertEqual(result.status, 1, result.stderr)
        self.assertIn("Errore - Copia nel file di Output non riuscita", result.log_lines)
        with open(self.template, "rb") as f:
            self.assertEqual(f.read(), template)


if __name__ == "__main__":
    unittest.main()
