"""Writer tables on the real LibreOffice: rows that refer to a multi-row
("CNT") variable expanded, removed and signed, declared tables given plain
rows, directives in cells with "&OOVALUTACMDCELL"."""

import os
import tempfile
import unittest

from ormi_e2e import Job, Variable
from writer_e2e_support import Result, Template

RATE = [Variable("CNTDATA", "01/01", "C", "1"), Variable("CNTDATA", "01/02", "C", "2"),
        Variable("CNTDATA", "01/03", "C", "3"),
        Variable("CNTIMP", "1500", "M", "1"), Variable("CNTIMP", "-20,5", "M", "2"),
        Variable("CNTIMP", "3000", "M", "3")]


class WriterTablesTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ormi-writer-tables-")
        self.folder = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def merge(self, template, variables, **options):
        path = template.save(os.path.join(self.folder, "template.odt"))
        out = os.path.join(self.folder, "out.odt")
        result = Job(self.folder, path, out, variables, **options,
                     editor="SWRITER").run(env={"TMPDIR": self.folder})
        self.assertEqual(result.messages(), [])
        return result, Result(out)

    def test_rows_of_multi_row_variables(self):
        template = Template().table([
            ["Data", "Importo", "Nota"],
            ["&CNTDATA&", "&CNTIMP-&", "testo &CLIENTE&"],
            ["&CNTNESSUNO&", "via", "via"],
            ["Totale &CLIENTE&", "&TOT&", ""],
        ], name="Rate").table([["&cntdata&", "&CNTDATA&"]], name="Sola")
        result, doc = self.merge(template, RATE + [Variable("CLIENTE", "Rossi"), Variable("TOT", "4479,5", "D")])
        tables = doc.tables()
        self.assertEqual(tables["Rate"], [
            ["Data", "Importo", "Nota"],
            ["01/01", "-1.500", ""],
            ["01/02", "21", ""],
            ["01/03", "-3.000", ""],
            ["Totale Rossi", "4.479,50", ""],
        ])
        self.assertEqual(tables["Sola"], [["01/01", "01/01"], ["01/02", "01/02"], ["01/03", "01/03"]])

    def test_declared_table_gets_plain_rows(self):
        template = Template().table([["&ELENCO&", "B"], ["x &CLIENTE&", "y"], ["z", "w"]],
                                    name="Elenco", background="#ff0000") \
            .table([["Altra", "B"], ["x", "y"]], name="Altra", background="#ff0000")
        _, doc = self.merge(template, [Variable("CLIENTE", "Rossi")], tables=["elenco"])
        self.assertEqual(doc.tables()["Elenco"], [["ELENCO", "B"], ["x Rossi", "y"], ["z", "w"]])
        self.assertEqual(doc.cell_backgrounds("Elenco"),
                         [["#ff0000", "#ff0000"], ["#ffffff", "#ffffff"], ["#ffffff", "#ffffff"]])
        self.assertEqual(doc.cell_backgrounds("Altra"), [["#ff0000"] * 2] * 2)

    def test_directives_in_cells(self):
        template = Template(header=["intestazione"]).table([
            [["&&IF &A&=2", "nascosto &CLIENTE&", "&&ENDIF", "visibile &CLIENTE&"], "b"]],
            name="Celle")
        for evaluate in (True, False):
            with self.subTest(evaluate=evaluate):
                flags = ["&OOVALUTACMDCELL"] if evaluate else []
                _, doc = self.merge(template, [Variable("A", "1", "N"), Variable("CLIENTE", "Rossi")],
                                    flags=flags)
                cell = doc.tables()["Celle"][0][0]
                if evaluate:
                    self.assertEqual(cell, "visibile Rossi")
                else:
                    # Plain text: "&&" reads as a reference to an empty name.
                    self.assertEqual(cell, "IF 1=2\nnascosto Rossi\nENDIF\nvisibile Rossi")

    def test_insertion_in_a_cell(self):
        inserted = os.path.join(self.folder, "inserito.odt")
        Template().paragraphs("inserito &CLIENTE&").save(inserted)
        template = Template().table([[["a", "&&INSERT &INS&", "b"], "x"]], name="Celle") \
            .paragraphs("dopo")
        _, doc = self.merge(template, [Variable("CLIENTE", "Neri"), Variable("INS", inserted)],
                            flags=["&OOVALUTACMDCELL"])
        self.assertEqual(doc.body(), [[["a\ninserito Neri\nb", "x"]], "dopo"])


if __name__ == "__main__":
    unittest.main()
