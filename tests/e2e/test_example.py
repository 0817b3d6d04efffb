"""The bundled example job, as the README runs it, read back with python-docx."""
import os
import shutil
import tempfile
import unittest

import docx

from ormi_e2e import SOURCE_DIR, run_ormi


class ExampleTest(unittest.TestCase):
    def test_example_merges(self):
        with tempfile.TemporaryDirectory() as work:
            shutil.copytree(os.path.join(SOURCE_DIR, "examples"), os.path.join(work, "examples"))
            os.mkdir(os.path.join(work, "out"))
            result = run_ormi(os.path.join(work, "examples", "lettera.txt"), "#WORD", cwd=work,
                              timeout=60)
            self.assertEqual((result.returncode, result.stderr), (0, b""))

            document = docx.Document(os.path.join(work, "out", "lettera.docx"))
            self.assertEqual([p.text for p in document.paragraphs], [
                "Preventivo 114/2026",
                "Spettabile Bianchi Costruzioni S.p.A.",
                "Via Roma 12",
                "Milano, 22/12/2026",
                "Il preventivo è urgente: la risposta è attesa entro tre giorni.",
                "Totale: € 2.712,50",
                "Cordiali saluti, Rossi & Figli",
            ])
            self.assertEqual([[c.text for c in row.cells] for row in document.tables[0].rows], [
                ["Descrizione", "Quantità", "Importo"],
                ["Sopralluogo tecnico", "1", "250,00"],
                ["Progetto esecutivo", "1", "1.200,00"],
                ["Direzione lavori", "2,5", "1.262,50"],
            ])
            section = document.sections[0]
            self.assertEqual(section.header.paragraphs[0].text,
                             "Preventivo 114/2026 - Rossi & Figli S.r.l.")
            self.assertEqual(section.footer.paragraphs[0].text, "Pratica PREV-2026-114")

            with open(os.path.join(work, "out", "lettera.log"), "rb") as f:
                log = f.read().decode("cp1252").split("\r\n")
            self.assertEqual(log[1], "ORMI - Elaboratore di testi  (Ka 2.0)")
            self.assertEqual(log[4], "Documento Input:  examples/lettera.docx")
            self.assertTrue(log[8].startswith("*** Fine elaborazione "))
            # The second walk finds every reference already replaced.
            self.assertEqual(log[10:13], ["Risolte:     0", "Non Risolte: 0", "Non Usate:   0"])
            # The template is never written to.
            with open(os.path.join(SOURCE_DIR, "examples", "lettera.docx"), "rb") as a, \
                    open(os.path.join(work, "examples", "lettera.docx"), "rb") as b:
                self.assertEqual(a.read(), b.read())


if __name__ == "__main__":
    unittest.main()
