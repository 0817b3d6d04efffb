"""The walk component inside the office (ormi_walk.so with its registration
ormi_walk.rdb beside the program): a merge with it gives the document, the
counters and the messages of the same merge without it, which the program
makes when the registration is not there."""

import os
import shutil
import tempfile
import unittest
import zipfile

import ormi_e2e
import wine
from ormi_e2e import Job, Variable
from writer_e2e_support import Result, Template

REGISTRATION = "ormi_walk.rdb"


def binary_without_component(folder):
    """A copy of the program and its modules without the walk component's
    registration; its path."""
    source = os.path.dirname(ormi_e2e.BINARY)
    target = os.path.join(folder, "senza-componente")
    os.mkdir(target)
    for name in ("ormi", "ormi_writer.so", "ormi_display.so"):
        if os.path.exists(os.path.join(source, name)):
            shutil.copy2(os.path.join(source, name), target)
    return os.path.join(target, "ormi")


@unittest.skipIf(wine.is_windows_binary(ormi_e2e.BINARY), "no office on Windows")
class WalkComponentTest(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(os.path.join(os.path.dirname(ormi_e2e.BINARY), REGISTRATION)):
            self.skipTest("no walk component beside the program")
        self.tmp = tempfile.TemporaryDirectory(prefix="ormi-walk-component-")
        self.folder = self.tmp.name
        self.plain_binary = binary_without_component(self.folder)

    def tearDown(self):
        self.tmp.cleanup()

    def merge(self, binary, template, variables, name):
        folder = os.path.join(self.folder, name)
        os.mkdir(folder)
        path = template.save(os.path.join(folder, "template.odt"))
        out = os.path.join(folder, "out.odt")
        saved = ormi_e2e.BINARY
        ormi_e2e.BINARY = binary
        try:
            result = Job(folder, path, out, variables, editor="SWRITER").run(
                env={"TMPDIR": folder})
        finally:
            ormi_e2e.BINARY = saved
        with zipfile.ZipFile(out) as package:
            content = package.read("content.xml")
        return result, Result(out), content

    def test_same_merge_with_and_without_the_component(self):
        plain = [f"testo {i}" for i in range(40)]
        template = Template(header=["Ditta &NOME&"]).paragraphs(
            ["Gentile ", ("bold", "&NOME&"), " &COGNOME&, &NOME&&COGNOME&"],
            *plain,
            "Importo &IMPORTO& e &IMPORTO-&, mancante &NOMEX&, fuori tabella &CNTX&",
            "&&IF &A&=1", "vero &NOME&", "&&ELSE", "falso &NOME&", "&&ENDIF",
            *plain[:5],
            "&&IF &A&=2", "no &NOME&").table([["&NOME& nel blocco falso"]]).paragraphs(
            "&&ENDIF", "valore con tabulazione &TAB&", "& solo una e commerciale",
            "&&IF &A&=1", "ultimo &COGNOME&", "&&ENDIF").table(
            [["Voce", "Importo"], ["&CNTX&", "&CNTY&"]])
        variables = [Variable("NOME", "Mario"), Variable("COGNOME", "Rossi"),
                     Variable("A", "1", "N"), Variable("IMPORTO", "-1500,5", "M"),
                     Variable("TAB", "a\tb"),
                     Variable("CNTX", "uno", "C", "1"), Variable("CNTX", "due", "C", "2"),
                     Variable("CNTY", "1", "C", "1"), Variable("CNTY", "2", "C", "2")]
        with_component = self.merge(ormi_e2e.BINARY, template, variables, "con")
        without = self.merge(self.plain_binary, template, variables, "senza")
        result, doc, content = with_component
        plain_result, plain_doc, plain_content = without
        self.assertEqual(result.status, 0, result.stderr)
        self.assertEqual(plain_result.status, 0, plain_result.stderr)
        self.assertEqual(doc.body(), plain_doc.body())
        self.assertEqual(doc.header(), plain_doc.header())
        self.assertEqual(content, plain_content)
        for label in ("Risolte:", "Non Risolte:"):
            self.assertEqual(result.counter(label), plain_result.counter(label), label)
        self.assertEqual(result.messages(), plain_result.messages())
        self.assertIn("Gentile Mario Rossi, MarioRossi", doc.body())


if __name__ == "__main__":
    unittest.main()
