"""The bundled example job, as the README runs it, read back with python-docx."""
import os
import shutil
import tempfile
import unittest

import docx

from ormi_e2e import SOURCE_DIR, run_ormi


def assert_example_merged(test, work):
    """The bundled example's document and log as a run in the folder `work` writes them (its
    examples/ copied there, out/ made), read back with python-docx; `test` asserts."""
    document = docx.Document(os.path.join(work, "out", "lettera.docx"))
    test.assertEqual([p.text for p in document.paragraphs], [
        "Preventivo 114/2026",
        "Spettabile Bianchi Costruzioni S.p.A.",
        "Via Roma 12",
        "Milano, 22/12/2026",
        "Il preventivo è urgente: la risposta è attesa entro tre giorni.",
        "Totale: € 2.712,50",
        "Cordiali saluti, Rossi & Figli",
    ])
    test.assertEqual([[c.text for c in row.cells] for row in document.tables[0].rows], [
        ["Descrizione", "Quantità", "Importo"],
        ["Sopralluogo tecnico", "1", "250,00"],
        ["Progetto esecutivo", "1", "1.200,00"],
        ["Direzione lavori", "2,5", "1.262,50"],
    ])
    section = document.sections[0]
    test.assertEqual(section.header.paragraphs[0].text,
                     "Preventivo 114/2026 - Rossi & Figli S.r.l.")
    test.assertEqual(section.footer.paragraphs[0].text, "Pratica PREV-2026-114")

    with open(os.path.join(work, "out", "lettera.log"), "rb") as f:
        log = f.read().decode("cp1252").split("\r\n")
    test.assertEqual(log[1], "ORMI - Elaboratore di testi  (Ka 2.0)")
    test.assertEqual(log[4], "Documento Input:  examples/lettera.docx")
    test.assertTrue(log[8].startswith("*** Fine elaborazione "))
    # The second walk finds every reference already replaced.
    test.assertEqual(log[10:13], ["Risolte:     0", "Non Risolte: 0", "Non Usate:   0"])
    # The template is never written to.
    with open(os.path.join(SOURCE_DIR, "examples", "lettera.docx"), "rb") as a, \
            open(os.path.join(work, "examples", "lettera.docx"), "rb") as b:
        test.assertEqual(a.read(), b.read())


class ExampleTest(unittest.TestCase):
    def test_example_merges(self):
        with tempfile.TemporaryDirectory() as work:
            shutil.copytree(os.path.join(SOURCE_DIR, "examples"), os.path.join(work, "examples"))
            os.mkdir(os.path.join(work, "out"))
            result = run_ormi(os.path.join(work, "examples", "lettera.txt"), "#WORD", cwd=work,
                              timeout=60)
            self.assertEqual((result.returncode, result.stderr), (0, b""))
            assert_example_merged(self, work)


if __name__ == "__main__":
    unittest.main()
