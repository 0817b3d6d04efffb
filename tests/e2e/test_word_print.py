"""Printing a Word run's merged document on a real CUPS PDF printer (started by
scripts/start-printer.sh): the printed pages carry the merged text."""

import os
import subprocess
import tempfile
import unittest

import ormi_e2e as e2e
from ormi_e2e import Job, Variable

class WordPrintTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not e2e.start_pdf_printer():
            raise unittest.SkipTest("no CUPS PDF printer can be set up here")

    def test_merged_document_is_printed_then_saved(self):
        with tempfile.TemporaryDirectory(prefix="ormi-word-print-") as folder:
            doc = e2e.new_document()
            e2e.add_runs(doc.add_paragraph(), "Stampa per &CLI", "ENTE&")
            template = os.path.join(folder, "modello.docx")
            doc.save(template)
            # The print job carries the document's name: one of this run alone, as
            # other suites may print at the same time.
            name = "stampa-word-%d" % os.getpid()
            out = os.path.join(folder, name + ".docx")
            before = e2e.printed_pdfs()
            result = Job(folder, template, out, [Variable("CLIENTE", "Rossi Stampa")],
                         flags=["&PRINT"]).run(env={"TMPDIR": folder})
            self.assertEqual((result.status, result.messages()), (0, []), result.stderr)
            self.assertEqual(e2e.body_texts(e2e.open_document(out)), ["Stampa per Rossi Stampa"])
            printed = e2e.wait_for_print(before, name)
            self.assertEqual(len(printed), 1)
            info = subprocess.run(["pdfinfo", printed[0]], capture_output=True, text=True).stdout
            self.assertRegex(info, r"Pages:\s+1\n")
            # Nothing of the print is left behind in the temporary folder.
            self.assertEqual(sorted(os.listdir(folder)),
                             sorted(["modello.docx", name + ".docx", "job.txt", "ormi.log"]))


if __name__ == "__main__":
    unittest.main()
