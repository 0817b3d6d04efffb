"""Printing a Word run's merged document on a real CUPS PDF printer (started by
scripts/start-printer.sh): the printed pages carry the merged text."""

import glob
import os
import subprocess
import tempfile
import time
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

    def test_the_copy_a_killed_print_run_leaves_goes_with_the_next_run(self):
        # The office prints a copy of the merged document in a private folder of
        # TMPDIR named after the run's process; a run killed while it prints leaves
        # it, and the next run that starts an office removes it.
        with tempfile.TemporaryDirectory(prefix="ormi-word-print-") as folder:
            tmp = os.path.join(folder, "tmp")
            os.mkdir(tmp)
            doc = e2e.new_document()
            doc.add_paragraph("Stampa interrotta")
            template = os.path.join(folder, "modello.docx")
            doc.save(template)
            name = "stampa-uccisa-%d" % os.getpid()
            job = Job(folder, template, os.path.join(folder, name + ".docx"),
                      [Variable("CLIENTE", "Rossi")], flags=["&PRINT"])
            run = job.start(tmpdir=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            copies = []
            for _ in range(1200):
                copies = glob.glob(os.path.join(tmp, "ormi-print-%d-*" % run.pid, name + ".docx"))
                if copies or run.poll() is not None:
                    break
                time.sleep(0.025)
            run.kill()
            run.wait()
            self.assertEqual(len(copies), 1, "the run printed without a copy in TMPDIR")
            self.assertTrue(os.path.exists(copies[0]))
            result = job.run(tmpdir=tmp)
            self.assertEqual((result.status, result.messages()), (0, []), result.stderr)
            self.assertFalse(os.path.exists(os.path.dirname(copies[0])))
            self.assertEqual([n for n in os.listdir(tmp) if n.startswith("ormi-print-")], [])


if __name__ == "__main__":
    unittest.main()
