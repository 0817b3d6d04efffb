"""Word back-end: conditional blocks that drop paragraphs, table rows and
tables; comments."""

import tempfile
import unittest

import ormi_e2e as e2e
from ormi_e2e import Variable


def block_template():
    doc = e2e.new_document()
    doc.add_paragraph("inizio")
    e2e.add_runs(doc.add_paragraph(), "&&IF &TI", "PO&=P")
    doc.add_paragraph("solo P")
    doc.add_paragraph("Rossi & Figli solo P")
    doc.add_paragraph("&CLIENTE& solo P")
    doc.add_paragraph("&CNTART& fuori tabella solo P")
    doc.add_paragraph("&APERTO senza chiusura solo P")
    rows = doc.add_table(rows=2, cols=2)
    rows.cell(0, 0).text = "&CNTART&"
    rows.cell(0, 1).text = "&CNTPREZZO&"
    rows.cell(1, 0).text = "&CNTART&"
    rows.cell(1, 1).text = "riga solo P"
    doc.add_paragraph("&&ELSE")
    doc.add_paragraph("non P")
    table = doc.add_table(rows=2, cols=2)
    table.cell(0, 0).text = "tabella"
    table.cell(0, 1).text = "non P"
    table.cell(1, 0).text = "&CLIENTE&"
    doc.add_paragraph("&&ENDIF")
    doc.add_paragraph("&& un commento per chi scrive il modello")
    doc.add_paragraph("&&")
    doc.add_paragraph("&CNTART& primo articolo")
    doc.add_paragraph("&APERTO fuori dal blocco")
    doc.add_paragraph("fine")
    return doc


VARIABLES = [
    Variable("CLIENTE", "ACME"),
    Variable("CNTART", "Vite", row="1"),
    Variable("CNTART", "Bullone", row="2"),
    Variable("CNTPREZZO", "10", "M", row="1"),
    Variable("CNTPREZZO", "20", "M", row="2"),
]


class WordBlocksTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def test_true_branch_keeps_its_content_and_rows(self):
        result = e2e.merge(self.dir, block_template(), VARIABLES + [Variable("TIPO", "P")])
        self.assertEqual(result.status, 0, result.log + result.stderr)
        out = e2e.open_document(result.output)
        # Where a paragraph between two tables went, an empty one may keep
        # them apart.
        self.assertEqual([t for t in e2e.body_texts(out) if t], [
            "inizio", "solo P", "Rossi & Figli solo P", "ACME solo P", "Vite fuori tabella solo P",
            "&APERTO senza chiusura solo P", "Vite primo articolo", "&APERTO fuori dal blocco",
            "fine"])
        self.assertEqual(len(out.tables), 1)
        texts = e2e.table_texts(out.tables[0])
        self.assertEqual(texts[:2], [["Vite", "10"], ["Bullone", "20"]])

    def test_false_branch_drops_paragraphs_rows_and_tables(self):
        result = e2e.merge(self.dir, block_template(), VARIABLES + [Variable("TIPO", "Q")])
        self.assertEqual(result.status, 0, result.log + result.stderr)
        out = e2e.open_document(result.output)
        self.assertEqual(e2e.body_texts(out), [
            "inizio", "non P", "Vite primo articolo", "&APERTO fuori dal blocco", "fine"])
        self.assertEqual(len(out.tables), 1)
        self.assertEqual(e2e.table_texts(out.tables[0]), [["tabella", "non P"], ["ACME", ""]])
        merged = e2e.all_text(result.output)
        self.assertNotIn("solo P", merged)
        self.assertNotIn("CNT", merged)

    def test_nested_blocks_and_directive_messages(self):
        doc = e2e.new_document()
        for text in ["&&IF &A&=1", "&&IF &B&=1", "X", "&&ELSE", "Y", "&&ENDIF", "&&ELSE",
                     "&&IF &B&=1", "Z", "&&ENDIF", "&&ENDIF", "&&ENDIF", "resta", "&&nota resta"]:
            doc.add_paragraph(text)
        result = e2e.merge(self.dir, doc, [Variable("A", "0", "N"), Variable("B", "1", "N")])
        self.assertEqual(result.status, 1, result.log + result.stderr)
        self.assertEqual(e2e.body_texts(e2e.open_document(result.output)),
                         ["Z", "&&ENDIF", "resta", "&&nota resta"])
        # Reported by each of the two walks. The paragraph after it names no
        # directive: it stays, and clears the message, so the document is saved.
        self.assertEqual(result.messages(), ["Errore - ElaboraIf (Troppe ENDIF)"] * 2)


if __name__ == "__main__":
    unittest.main()
