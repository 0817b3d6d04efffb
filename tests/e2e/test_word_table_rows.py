"""Word back-end: table rows repeated for multi-row ("CNT") variables."""

import tempfile
import unittest

from docx.oxml import parse_xml
from docx.oxml.ns import nsdecls, qn

import ormi_e2e as e2e
from ormi_e2e import Variable


def shade(cell, fill):
    cell._tc.get_or_add_tcPr().append(
        parse_xml(f'<w:shd {nsdecls("w")} w:val="clear" w:color="auto" w:fill="{fill}"/>'))


def fill_of(cell):
    shd = cell._tc.tcPr.find(qn("w:shd")) if cell._tc.tcPr is not None else None
    return None if shd is None else shd.get(qn("w:fill"))


def bold_of(cell):
    runs = [r for p in cell.paragraphs for r in p.runs if r.text]
    return [r.bold for r in runs]


def write_row(table, row, texts, bold=False, fill=None):
    for column, text in enumerate(texts):
        cell = table.cell(row, column)
        paragraph = cell.paragraphs[0]
        # A reference written in two runs, as an editor often leaves it.
        middle = len(text) // 2
        for piece in (text[:middle], text[middle:]):
            paragraph.add_run(piece).bold = bold or None
        if fill:
            shade(cell, fill)


VARIABLES = [
    Variable("CNTART", "Vite", row="1"),
    Variable("CNTART", "Bullone", row="2"),
    Variable("CNTART", "Dado", row="3"),
    Variable("CNTPREZZO", "1500", "M", row="1"),
    Variable("CNTPREZZO", "-20", "M", row="2"),
    Variable("CNTPREZZO", "3", "M", row="3"),
    Variable("CNTQTA", "10", "N", row="1"),
    Variable("CNTQTA", "2,5", "N", row="2"),
    Variable("CNTSOLO", "unico", row="1"),
    Variable("CNTCOD", "A1", row="1"),
    Variable("CNTCOD", "B2", row="2"),
    Variable("CNTCOD", "C3", row="3"),
    Variable("TOTALE", "1234,5", "D"),
]


class WordTableRowsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def merge(self, doc, tables=()):
        result = e2e.merge(self.dir, doc, VARIABLES, tables=list(tables))
        self.assertEqual(result.status, 0, result.log + result.stderr)
        return result, e2e.open_document(result.output)

    def test_rows_per_entry_with_signs_and_short_columns(self):
        doc = e2e.new_document()
        table = doc.add_table(rows=3, cols=4)
        write_row(table, 0, ["Articolo", "Prezzo", "Qta", "Nota"])
        write_row(table, 1, ["&CNTART&", "&CNTPREZZO-&", "n. &CNTQTA& pezzi", "testo"])
        write_row(table, 2, ["Totale", "&TOTALE&", "", ""])
        single = doc.add_table(rows=1, cols=2)
        write_row(single, 0, ["&CNTSOLO&", "&CNTART&"])
        missing = doc.add_table(rows=2, cols=2)
        write_row(missing, 0, ["&CNTNESSUNO&", "via"])
        write_row(missing, 1, ["resta", ""])
        result, out = self.merge(doc)
        self.assertEqual(e2e.table_texts(out.tables[0]), [
            ["Articolo", "Prezzo", "Qta", "Nota"],
            ["Vite", "-1.500", "10", ""],
            ["Bullone", "20", "2,5", ""],
            # CNTQTA has two entries: its third row is empty, not another variable's.
            ["Dado", "-3", "", ""],
            ["Totale", "1.234,50", "", ""],
        ])
        self.assertEqual(e2e.table_texts(out.tables[1]), [["unico", "Vite"]])
        # The row whose reference is not defined goes, and is not counted.
        self.assertEqual(e2e.table_texts(out.tables[2]), [["resta", ""]])

    def test_named_tables_get_plain_rows_after_the_first(self):
        doc = e2e.new_document()
        named = doc.add_table(rows=1, cols=2)
        write_row(named, 0, ["&CNTART&", "&CNTPREZZO&"], bold=True, fill="FFFF00")
        doc.add_paragraph("tra le tabelle")
        plain = doc.add_table(rows=1, cols=2)
        write_row(plain, 0, ["&CNTCOD&", "&CNTPREZZO&"], bold=True, fill="FFFF00")
        result, out = self.merge(doc, tables=["cntart"])

        first, second = out.tables[0], out.tables[1]
        self.assertEqual([r[0] for r in e2e.table_texts(first)], ["Vite", "Bullone", "Dado"])
        self.assertEqual([r[0] for r in e2e.table_texts(second)], ["A1", "B2", "C3"])
        for column in range(2):
            self.assertEqual(fill_of(first.cell(0, column)), "FFFF00")
            self.assertEqual(bold_of(first.cell(0, column)), [True])
            for row in (1, 2):
                cell = first.cell(row, column)
                self.assertIn(fill_of(cell), (None, "auto", "FFFFFF"))
                self.assertFalse(any(bold_of(cell)))
                kept = second.cell(row, column)
                self.assertEqual(fill_of(kept), "FFFF00")
                self.assertEqual(bold_of(kept), [True])


if __name__ == "__main__":
    unittest.main()
