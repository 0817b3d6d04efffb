"""Printing from the Writer back-end on a real CUPS PDF printer (started by
scripts/start-printer.sh), and the failure reported when no printer exists."""

import os
import subprocess
import tempfile
import unittest

import ormi_e2e as e2e
from ormi_e2e import Job, Variable
from writer_e2e_support import Result, Template

class WriterPrintTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not e2e.start_pdf_printer():
            raise unittest.SkipTest("no CUPS PDF printer can be set up here")

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ormi-writer-print-")
        self.folder = self.tmp.name
        self.template = Template().paragraphs("Stampa per &CLIENTE&").save(
            os.path.join(self.folder, "stampa.odt"))

    def tearDown(self):
        self.tmp.cleanup()

    def test_document_printed_then_saved(self):
        before = e2e.printed_pdfs()
        # The print job carries the document's name: one of this run alone, as
        # other suites may print at the same time.
        name = "uscita-stampa-%d" % os.getpid()
        out = os.path.join(self.folder, name + ".odt")
        result = Job(self.folder, self.template, out, [Variable("CLIENTE", "Rossi Stampa")],
                     flags=["&PRINT"], editor="SWRITER").run(env={"TMPDIR": self.folder})
        self.assertEqual(result.messages(), [])
        self.assertEqual(Result(out).body_paragraphs(), ["Stampa per Rossi Stampa"])
        printed = e2e.wait_for_print(before, name)
        self.assertEqual(len(printed), 1)
        # The text goes through PostScript and comes out as bare glyphs, so
        # only the page is checked.
        info = subprocess.run(["pdfinfo", printed[0]], capture_output=True, text=True).stdout
        self.assertRegex(info, r"Pages:\s+1\n")
        fonts = subprocess.run(["pdffonts", printed[0]], capture_output=True, text=True).stdout
        self.assertGreater(len(fonts.splitlines()), 2)  # some text was drawn

    def test_no_printer_is_a_failure(self):
        out = os.path.join(self.folder, "out.odt")
        result = Job(self.folder, self.template, out, [Variable("CLIENTE", "Rossi")],
                     flags=["&PRINT"], editor="SWRITER").run(env={"TMPDIR": self.folder,
                                                "CUPS_SERVER": "/nonexistent/cups.sock"})
        self.assertEqual(result.messages(), ["Errore - Stampa non riuscita"])
        # The failed print step skips the close step: no footer, nothing saved.
        self.assertNotIn("Variabili-------------", result.log_lines)
        self.assertEqual(Result(out).body_paragraphs(), ["Stampa per &CLIENTE&"])


if __name__ == "__main__":
    unittest.main()
