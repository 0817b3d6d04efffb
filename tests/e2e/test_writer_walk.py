"""The Writer walk on the real LibreOffice: directive blocks in the body, the
header of the standard page style, text boxes and footers reached only by the
document-wide replacement, file insertion with the repeated walk, and
"&OONOSHAPE"."""

import os
import tempfile
import unittest

from ormi_e2e import Job, Variable
from writer_e2e_support import Result, Template


class WriterWalkTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ormi-writer-walk-")
        self.folder = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def merge(self, template, variables, **options):
        path = template.save(os.path.join(self.folder, "template.odt"))
        out = os.path.join(self.folder, "out.odt")
        result = Job(self.folder, path, out, variables, **options,
                     editor="SWRITER").run(env={"TMPDIR": self.folder})
        return result, Result(out)

    def test_directive_blocks_in_the_body(self):
        template = Template().paragraphs(
            "&&ENDIF senza blocco",
            "&&INSERT &ALLEGATO&",
            "&&INSERT &MANCANTE&",
            "&&if &B& minuscolo",
            "&&IF &A&=1", "vero &B&", "&&ELSE", "falso", "&&ENDIF",
            "&&IF &A&=2", "&&IF &A&=1", "n1", "&&ELSE", "n2", "&&ENDIF", "&&ENDIF",
            "&&IF &A&=2", "p", "&&ELSE", "&&IF &A&=1", "q &b&", "&&ENDIF", "&&ENDIF",
            "&&IF &A&=1", "uno", "&&ELSE", "due", "&&ELSE", "tre", "&&ENDIF",
            "&& nota per l'autore", "&&",
            "&&IF &A&=2",
        ).table([["&B& in tabella falsa"]]).paragraphs(
            "dentro falso &B&", "&&INSERT &ALLEGATO&", "&&ENDIF", "fine &NOMEX&")
        missing = os.path.join(self.folder, "non-esiste.odt")
        result, doc = self.merge(template, [Variable("A", "1", "N"), Variable("B", "bi"),
                                            Variable("MANCANTE", missing)])
        self.assertEqual(result.messages(), [
            "Errore - ElaboraIf (Troppe ENDIF)",
            "Errore - ElaboraInsert (Variabile ALLEGATO Non definita)",
            "Errore - ElaboraInsert (Inserimento)"])
        self.assertEqual(doc.body(), [
            "&&ENDIF senza blocco",
            "&&INSERT &ALLEGATO&",
            "&&INSERT " + missing,  # the final replacement reaches the failed directive
            "&&if bi minuscolo",  # no directive; only the final replacement reaches it
            "vero bi", "q bi", "uno", "tre", "fine NOMEX"])
        self.assertEqual(result.counter("Risolte:"), 2)
        self.assertEqual(result.counter("Non Risolte:"), 1)

    def test_blocks_among_paragraphs_without_references(self):
        # The walk steps over what holds no "&"; from a false block on it
        # visits every element up to the block's end, here once in the middle
        # and once at the body's last paragraph, each directive once.
        plain = [f"testo {i}" for i in range(30)]
        template = Template().paragraphs("primo &B&", *plain, "&&IF &A&=2", *plain[:3]) \
            .table([["senza riferimenti"]]).paragraphs(
                "no &B&", "&&ENDIF", "dopo &B&", *plain, "&&IF &A&=2", "ultimo no", "&&ENDIF")
        result, doc = self.merge(template, [Variable("A", "1", "N"), Variable("B", "bi")])
        self.assertEqual(result.messages(), [])
        self.assertEqual(doc.body(), ["primo bi", *plain, "dopo bi", *plain])
        self.assertEqual(result.counter("Risolte:"), 2)

    def test_header_text_boxes_and_footer(self):
        template = Template(header=["Ditta &CLIENTE& &CNTX&"], footer=["Piede &cliente&"]) \
            .paragraphs("Corpo &CLIENTE&") \
            .text_box("Casella &cliente& &NOMEX& &CNTX& &Importo&") \
            .paragraphs("fine")
        variables = [Variable("CLIENTE", "Rossi"), Variable("IMPORTO", "1500", "M"),
                     Variable("CNTX", "a", "C", "1"), Variable("CNTX", "b", "C", "2")]
        for no_shape in (False, True):
            with self.subTest(no_shape=no_shape):
                flags = ["&OONOSHAPE"] if no_shape else []
                result, doc = self.merge(template, variables, flags=flags)
                self.assertEqual(result.messages(), [])
                self.assertEqual(doc.header(), ["Ditta Rossi a"])
                if no_shape:
                    self.assertEqual(doc.text_boxes(), ["Casella &cliente& &NOMEX& &CNTX& &Importo&"])
                    self.assertEqual(doc.footer(), ["Piede &cliente&"])
                else:
                    self.assertEqual(doc.text_boxes(), ["Casella Rossi &NOMEX& &CNTX& 1.500"])
                    self.assertEqual(doc.footer(), ["Piede Rossi"])
                # Only the walk counts (body and header, not the replacement);
                # without the replacement the second walk finds nothing left.
                self.assertEqual(result.counter("Risolte:"), 0 if no_shape else 3)

    def test_merge_is_not_recorded_as_tracked_changes(self):
        template = Template(record_changes=True).paragraphs(
            "&&IF &A&=2", "via", "&&ENDIF", "Gentile &CLIENTE&").table([["&CLIENTE&"]]).paragraphs("fine")
        _, doc = self.merge(template, [Variable("A", "1", "N"), Variable("CLIENTE", "Rossi")])
        self.assertEqual(doc.body(), ["Gentile Rossi", [["Rossi"]], "fine"])
        self.assertEqual(doc.change_tracking(), (True, 0))

    def test_insertion_repeats_the_walk(self):
        f = self.folder
        Template().paragraphs("Allegato per &CLIENTE&", "&&IF &A&=1", "si", "&&ELSE", "no",
                              "&&ENDIF", "&&INSERT &SECONDO&").save(os.path.join(f, "allegato.odt"))
        Template().paragraphs("secondo livello &A&").save(os.path.join(f, "secondo.odt"))
        Template().paragraphs("").save(os.path.join(f, "vuoto.odt"))
        template = Template(header=["Testata &CLIENTE&"]).paragraphs(
            "prima", "&&INSERT &ALLEGATO&", "dopo",
            "&&IF &A&=2", "&&INSERT &MANCANTE&", "&&ENDIF",
            "&&INSERT &VUOTO&", "ultima")
        variables = [
            Variable("A", "1", "N"), Variable("CLIENTE", "Neri"),
            Variable("ALLEGATO", os.path.join(f, "allegato.odt")),
            Variable("SECONDO", os.path.join(f, "secondo.odt")),
            Variable("VUOTO", os.path.join(f, "vuoto.odt")),
            Variable("MANCANTE", os.path.join(f, "non-esiste.odt"))]
        # With "&UPDATE" the view follows the walk; the result is the same.
        for flags in ([], ["&UPDATE"]):
            with self.subTest(flags=flags):
                result, doc = self.merge(template, variables, flags=flags)
                self.assertEqual(result.messages(), [])
                self.assertEqual(doc.body_paragraphs(), [
                    "prima", "Allegato per Neri", "si", "secondo livello 1", "dopo", "ultima"])
                self.assertEqual(doc.header(), ["Testata Neri"])

if __name__ == "__main__":
    unittest.main()
