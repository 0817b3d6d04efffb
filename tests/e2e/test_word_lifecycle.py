"""Word back-end: opening, printing and closing, and their failures."""

import os
import stat
import tempfile
import unittest

import ormi_e2e as e2e
import wine
from ormi_e2e import Job, Variable


def letter():
    doc = e2e.new_document()
    e2e.add_runs(doc.add_paragraph(), "Gentile &CLI", "ENTE&")
    return doc


VARIABLES = [Variable("CLIENTE", "ACME")]


class WordLifecycleTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name
        self.template = os.path.join(self.dir, "modello.docx")
        letter().save(self.template)
        self.out = os.path.join(self.dir, "uscita.docx")

    def tearDown(self):
        self.folder.cleanup()

    def job(self, **fields):
        values = dict(file_in=self.template, file_out=self.out, variables=list(VARIABLES))
        values.update(fields)
        return Job(self.dir, **values)

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_successful_run_writes_header_and_footer(self):
        result = self.job().run()
        self.assertEqual(result.status, 0, result.log + result.stderr)
        lines = result.log_lines
        self.assertEqual(lines[0], " ")
        self.assertEqual(lines[1], "ORMI - Elaboratore di testi  (Ka 2.0)")
        self.assertIn("Documento Output: " + self.out, lines)
        version = [line for line in lines if line.startswith("Versione Word:    ")]
        self.assertEqual(len(version), 1)
        self.assertNotEqual(version[0].strip(), "Versione Word:")
        self.assertIn("Variabili-------------", lines)
        self.assertEqual(e2e.body_texts(e2e.open_document(self.out)), ["Gentile ACME"])

    def test_failures_of_the_open_step(self):
        not_a_document = os.path.join(self.dir, "testo.docx")
        with open(not_a_document, "w") as f:
            f.write("solo testo, nessun pacchetto\n")
        cases = [
            ("", self.out, "Errore - Manca il nome del file di Input"),
            (os.path.join(self.dir, "assente.docx"), self.out, "Errore - File di Input inesistente"),
            (self.template, "", "Errore - Manca il nome del file di Output"),
            (self.template, os.path.join(self.dir, "manca", "uscita.docx"),
             "Errore - Copia nel file di Output non riuscita"),
            (not_a_document, self.out, "Errore - Word non apre il documento"),
        ]
        for file_in, file_out, message in cases:
            with self.subTest(message):
                if os.path.exists(self.out):
                    os.remove(self.out)
                result = self.job(file_in=file_in, file_out=file_out).run()
                self.assertEqual(result.status, 1)
                self.assertEqual(result.messages(), [message])
                self.assertNotIn("Versione Word:    ", result.log)
                self.assertNotIn("Variabili-------------", result.log)
        # The copy made before Word failed to open it stays on disk.
        self.assertEqual(self.read(self.out), self.read(not_a_document))

    def test_failed_print_skips_the_close(self):
        # No printer can be reached: the print fails instead of passing for done.
        result = self.job(flags=["&PRINT"]).run(env={"CUPS_SERVER": "/nonexistent/cups.sock"})
        self.assertEqual(result.status, 1)
        self.assertEqual(result.messages(), ["Errore - Stampa non riuscita"])
        self.assertNotIn("Variabili-------------", result.log)
        self.assertEqual(self.read(self.out), self.read(self.template))

    def fake_opener(self):
        bin_dir = os.path.join(self.dir, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        record = os.path.join(self.dir, "aperto.txt")
        script = os.path.join(bin_dir, "xdg-open")
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s" "$1" > "{record}.part" && mv "{record}.part" "{record}"\n')
        os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
        return {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")}, record

    @unittest.skipIf(wine.is_windows_binary(e2e.BINARY),
                     "the Windows program hands it to the shell's open verb (test_win32_program)")
    def test_document_left_open_goes_to_the_desktop(self):
        for flags, saved in ((["&WORDOPEN", "&VISIBILE", "&WORDSAVE"], True),
                             (["&WORDOPEN", "&VISIBILE"], False)):
            with self.subTest(flags):
                env, record = self.fake_opener()
                if os.path.exists(record):
                    os.remove(record)
                result = self.job(flags=flags).run(env=env)
                self.assertEqual(result.status, 0, result.log + result.stderr)
                self.assertIn("Variabili-------------", result.log)
                self.assertTrue(e2e.wait_for_file(record), "the desktop opener was not started")
                with open(record) as f:
                    opened = f.read()
                if saved:
                    self.assertEqual(opened, self.out)
                else:
                    # FileOut keeps the template; the merged text is not lost.
                    self.assertEqual(self.read(self.out), self.read(self.template))
                    self.assertNotEqual(opened, self.out)
                    self.assertTrue(opened.endswith(".docx"))
                    self.addCleanup(os.remove, opened)
                self.assertEqual(e2e.body_texts(e2e.open_document(opened)), ["Gentile ACME"])

    def test_word_open_without_visible_saves_and_closes(self):
        env, record = self.fake_opener()
        result = self.job(flags=["&WORDOPEN"]).run(env=env)
        self.assertEqual(result.status, 0, result.log + result.stderr)
        self.assertEqual(e2e.body_texts(e2e.open_document(self.out)), ["Gentile ACME"])
        self.assertFalse(os.path.exists(record))


if __name__ == "__main__":
    unittest.main()
