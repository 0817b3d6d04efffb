"""The walk component inside the office (ormi_walk.so with its registration
ormi_walk.rdb beside the program): a merge with it gives the document, the
counters and the messages of the same merge without it, which the program
makes when the registration is not there or comes from another build."""

import os
import re
import shutil
import tempfile
import unittest
import zipfile

import ormi_e2e
import wine
from ormi_e2e import Job, Variable
from writer_e2e_support import Result, Template

REGISTRATION = "ormi_walk.rdb"
LIBRARY = "ormi_walk.so"


def program_copy(folder, name, registration=None):
    """A copy of the program and its modules in folder/name, with the walk
    component's library and `registration` as its registration when given,
    without the component otherwise; the program's path."""
    source = os.path.dirname(ormi_e2e.BINARY)
    target = os.path.join(folder, name)
    os.mkdir(target)
    names = ["ormi", "ormi_writer.so", "ormi_display.so"]
    if registration is not None:
        names.append(LIBRARY)
    for file in names:
        if os.path.exists(os.path.join(source, file)):
            shutil.copy2(os.path.join(source, file), target)
    if registration is not None:
        with open(os.path.join(target, REGISTRATION), "w", encoding="utf-8") as out:
            out.write(registration)
    return os.path.join(target, "ormi")


def of_another_build(registration, names):
    """The registration with the names in `names` (the implementation's, the
    service's) as another build of the component gives them."""
    for name in names:
        registration, count = re.subn(rf'"({re.escape(name)})_[0-9_]+"', r'"\1_0_9_0_1"',
                                      registration)
        assert count == 1, registration
    return registration


@unittest.skipIf(wine.is_windows_binary(ormi_e2e.BINARY), "no office on Windows")
class WalkComponentTest(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(os.path.join(os.path.dirname(ormi_e2e.BINARY), REGISTRATION)):
            self.skipTest("no walk component beside the program")
        self.tmp = tempfile.TemporaryDirectory(prefix="ormi-walk-component-")
        self.folder = self.tmp.name
        self.plain_binary = program_copy(self.folder, "senza-componente")
        with open(os.path.join(os.path.dirname(ormi_e2e.BINARY), REGISTRATION),
                  encoding="utf-8") as registration:
            self.registration = registration.read()

    def tearDown(self):
        self.tmp.cleanup()

    def merge(self, binary, template, variables, name, flags=()):
        folder = os.path.join(self.folder, name)
        os.mkdir(folder)
        path = template.save(os.path.join(folder, "template.odt"))
        out = os.path.join(folder, "out.odt")
        saved = ormi_e2e.BINARY
        ormi_e2e.BINARY = binary
        try:
            result = Job(folder, path, out, variables, editor="SWRITER",
                         flags=list(flags)).run(env={"TMPDIR": folder})
        finally:
            ormi_e2e.BINARY = saved
        with zipfile.ZipFile(out) as package:
            content = package.read("content.xml")
        return result, Result(out), content

    @staticmethod
    def fixture():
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
        return template, variables

    def assert_same_merge(self, with_component, without, expected="Gentile Mario Rossi, MarioRossi",
                          status=0):
        result, doc, content = with_component
        plain_result, plain_doc, plain_content = without
        self.assertEqual(result.status, status, result.stderr)
        self.assertEqual(plain_result.status, status, plain_result.stderr)
        self.assertEqual(doc.body(), plain_doc.body())
        self.assertEqual(doc.header(), plain_doc.header())
        self.assertEqual(content, plain_content)
        for label in ("Risolte:", "Non Risolte:"):
            self.assertEqual(result.counter(label), plain_result.counter(label), label)
        self.assertEqual(result.messages(), plain_result.messages())
        self.assertEqual(result.stderr, plain_result.stderr)
        self.assertIn(expected, doc.body())

    def test_same_merge_with_and_without_the_component(self):
        template, variables = self.fixture()
        self.assert_same_merge(self.merge(ormi_e2e.BINARY, template, variables, "con"),
                               self.merge(self.plain_binary, template, variables, "senza"))

    def test_false_blocks_removed_inside_the_office(self):
        # What the office removes of a false block in one call, and the
        # directives it hands back for their visit: nested blocks, an
        # "&&ELSE" that opens the kept branch, a comment and an insertion in
        # the dropped branch, a table, a directive that stays with its
        # message, a directive as the body's last paragraph, a table whose
        # cell opens a false block, a block that reaches the body's end.
        variables = [Variable("NOME", "Mario"), Variable("COGNOME", "Rossi"),
                     Variable("A", "1", "N")]
        plain = [f"testo {i}" for i in range(3)]
        cases = [
            ("annidati", (), 1, Template(header=["&NOME&"]).paragraphs(
                "prima &NOME&", "&&IF &A&=2", "no &NOME&", *plain, "&&IF &A&=1", "annidato",
                "&&ELSE", "altro ramo", "&&ENDIF", "&&", "&&INSERT &FILE&").table(
                [["&NOME& nel blocco"]]).paragraphs(
                *plain, "&&ELSE", "sì &COGNOME&", "&&IF &A&=2", "&&ELSE", "dentro &NOME&",
                "&&ENDIF", "&&ENDIF", "&&ENDIF", "dopo &NOME& fine", "&&IF &A&=2", "no",
                "&&ENDIF"), "dopo Mario fine"),
            ("cella", ("&OOVALUTACMDCELL",), 0, Template().paragraphs("prima &NOME&").table(
                [["&&IF &A&=2", "&COGNOME&"], ["no", "no &NOME&"]]).paragraphs(
                "ancora no &NOME&", *plain, "&&ENDIF", "sì &NOME& fine"), "sì Mario fine"),
            ("fine", (), 0, Template().paragraphs(
                "inizio &COGNOME& qui", *plain, "&&IF &A&=2", "no &NOME&", *plain, "ultimo"),
             "inizio Rossi qui"),
        ]
        for name, flags, status, template, expected in cases:
            with self.subTest(name):
                self.assert_same_merge(
                    self.merge(ormi_e2e.BINARY, template, variables, f"con-{name}", flags),
                    self.merge(self.plain_binary, template, variables, f"senza-{name}", flags),
                    expected, status)

    def test_a_component_of_another_build_is_not_used(self):
        # A registration of another build names a service this program does
        # not ask for; a library of another build (here: a registration that
        # names an implementation this library does not make) gives none.
        template, variables = self.fixture()
        without = self.merge(self.plain_binary, template, variables, "senza")
        for label, names in (("registrazione", ["org.ormi.comp.Walk", "org.ormi.Walk"]),
                             ("libreria", ["org.ormi.comp.Walk"])):
            with self.subTest(label):
                binary = program_copy(self.folder, f"altra-{label}",
                                      of_another_build(self.registration, names))
                self.assert_same_merge(
                    self.merge(binary, template, variables, f"con-{label}"), without)


if __name__ == "__main__":
    unittest.main()
