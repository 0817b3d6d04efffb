"""Word back-end: references in paragraphs, headers, footers and text boxes,
long values in chunks, missing-value highlighting, and the log counters."""

import os
import tempfile
import unittest

import ormi_e2e as e2e
from ormi_e2e import Variable


class WordSubstitutionTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def test_references_split_across_runs_in_body_header_and_footer(self):
        doc = e2e.new_document()
        e2e.add_runs(doc.add_paragraph(), "Caro &CLI", "ENTE&, saldo &SAL", "DO-& euro")
        e2e.add_runs(doc.add_paragraph(), "&nomex& resta, &nomex-& pure")
        e2e.add_runs(doc.add_paragraph(), "Rossi & Figli, &CLIENTE&")
        e2e.add_runs(doc.add_paragraph(), "&cliente& e &Cliente&")
        e2e.add_runs(doc.add_paragraph(), "Importo &IMPORTO& / &IMP", "ORTO-& / &CODICE-&")
        e2e.add_runs(doc.add_paragraph(), "Aperto &CLIENTE senza chiusura")
        section = doc.sections[0]
        e2e.add_runs(section.header.paragraphs[0], "Intestazione &CLI", "ENTE&")
        e2e.add_runs(section.footer.paragraphs[0], "Pagina &NUM", "ERO&")
        result = e2e.merge(self.dir, doc, [
            Variable("CLIENTE", "ACME S.p.A."),
            Variable("SALDO", "1500", "M"),
            Variable("IMPORTO", "1234,567", "D"),
            Variable("CODICE", "1500"),
            Variable("NUMERO", "1234,50", "N"),
        ])
        self.assertEqual(result.status, 0, result.log + result.stderr)
        out = e2e.open_document(result.output)
        self.assertEqual(e2e.body_texts(out), [
            "Caro ACME S.p.A., saldo -1.500 euro",
            "nomex resta, nomex- pure",
            "Rossi & Figli, &CLIENTE&",
            "ACME S.p.A. e ACME S.p.A.",
            "Importo 1.234,57 / -1.234,57 / 1500",
            "Aperto &CLIENTE senza chiusura",
        ])
        self.assertEqual(out.sections[0].header.paragraphs[0].text, "Intestazione ACME S.p.A.")
        self.assertEqual(out.sections[0].footer.paragraphs[0].text, "Pagina 1234,5")
        # Everything was replaced by the first walk: the footer counts the second.
        self.assertEqual(result.counter("Risolte:"), 0)
        self.assertEqual(result.counter("Non Risolte:"), 0)
        self.assertEqual(result.counter("Non Usate:"), 0)

    def test_footer_counts_the_second_walk(self):
        # The first cell of a template row is written with the value of its
        # row; the first walk has gone past it, so only the second walk
        # replaces the references that the value brings in.
        doc = e2e.new_document()
        doc.add_paragraph("Tabella")
        table = doc.add_table(rows=1, cols=1)
        table.cell(0, 0).text = "&CNTRIGA&"
        result = e2e.merge(self.dir, doc, [
            Variable("CNTRIGA", "&CLIENTE& &NOMEX&", row="1"),
            Variable("CLIENTE", "ACME"),
        ])
        self.assertEqual(result.status, 0, result.log + result.stderr)
        out = e2e.open_document(result.output)
        self.assertEqual(e2e.table_texts(out.tables[0]), [["ACME NOMEX"]])
        self.assertEqual(result.counter("Risolte:"), 1)
        self.assertEqual(result.counter("Non Risolte:"), 1)

    def test_long_values_arrive_whole_and_markers_are_highlighted(self):
        def value(length, marker_at=None):
            text = "".join(chr(ord("a") + i % 26) for i in range(length))
            if marker_at is not None:
                marker = "<testo-mancante "
                text = text[:marker_at] + marker + text[marker_at + len(marker):]
            return text

        lengths = [254, 255, 504, 600]
        doc = e2e.new_document()
        for i, _ in enumerate(lengths):
            e2e.add_runs(doc.add_paragraph(), f"Nota {i}: &NO", f"TA{i}& fine")
        e2e.add_runs(doc.add_paragraph(), "Segnalato: &MANCA& fine")
        e2e.add_runs(doc.add_paragraph(), "Breve: &BREVE& fine")
        variables = [Variable(f"NOTA{i}", value(n)) for i, n in enumerate(lengths)]
        long_marked = value(600, marker_at=300)
        variables.append(Variable("MANCA", long_marked))
        variables.append(Variable("BREVE", "<NUMERO-MANCANTE importo"))
        result = e2e.merge(self.dir, doc, variables)
        self.assertEqual(result.status, 0, result.log + result.stderr)
        out = e2e.open_document(result.output)
        paragraphs = out.paragraphs
        for i, n in enumerate(lengths):
            self.assertEqual(paragraphs[i].text, f"Nota {i}: {value(n)} fine")
            self.assertEqual(e2e.highlighted_text(paragraphs[i])[0], "")
        self.assertEqual(paragraphs[4].text, f"Segnalato: {long_marked} fine")
        marked, plain = e2e.highlighted_text(paragraphs[4])
        # The second chunk holds the marker; the text before it is plain.
        self.assertIn(long_marked[250:500], marked)
        self.assertTrue(plain.startswith("Segnalato: " + long_marked[:250]))
        marked, plain = e2e.highlighted_text(paragraphs[5])
        self.assertEqual(marked, "<NUMERO-MANCANTE importo")
        self.assertEqual(plain, "Breve:  fine")
        self.assertNotIn("&$\u00a3&", e2e.all_text(result.output))

    def test_text_boxes_in_both_branches_and_legacy_boxes(self):
        cases = [
            ("word-textbox-dml-vml-fallback.docx", "Datum plane"),
            ("word-textbox-vml-legacy.docx", "This is a test paragraph"),
        ]
        for name, text in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                template = os.path.join(folder, "box.docx")
                e2e.rewrite_docx(os.path.join(e2e.CORPUS_DIR, name), template, {
                    "word/document.xml":
                        lambda xml: xml.replace(f"<w:t>{text}</w:t>",
                                                '<w:t xml:space="preserve">Box &amp;CLI</w:t></w:r>'
                                                '<w:r><w:t>ENTE&amp; fine</w:t>'),
                })
                result = e2e.merge(folder, template, [Variable("CLIENTE", "ACME")])
                self.assertEqual(result.status, 0, result.log + result.stderr)
                boxes = e2e.text_box_texts(e2e.open_document(result.output).element.body)
                self.assertTrue(boxes)
                self.assertIn("Box ACME fine", boxes)
                self.assertFalse([b for b in boxes if "&" in b], boxes)

    def test_primary_headers_and_footers_of_every_section(self):
        source = os.path.join(e2e.CORPUS_DIR, "word-headers-first-even-2-sections.docx")
        template = os.path.join(self.dir, "sezioni.docx")

        def put(old, new):
            return lambda xml: xml.replace(f"<w:t>{old}</w:t>", f"<w:t>{new}</w:t>")

        e2e.rewrite_docx(source, template, {
            "word/header2.xml": put("Section 1 \u2013 subsequent page", "Uno &amp;CLIENTE&amp;"),
            "word/header3.xml": put("Section 1 \u2013 first page", "Prima &amp;CLIENTE&amp;"),
            "word/header4.xml": put("Section 2", "Due &amp;CLIENTE&amp;"),
            "word/footer2.xml": put("Just a footer.", "Piede &amp;CLIENTE&amp;"),
        })
        result = e2e.merge(self.dir, template, [Variable("CLIENTE", "ACME")])
        self.assertEqual(result.status, 0, result.log + result.stderr)
        parts = e2e.docx_parts(result.output)
        self.assertIn(b"Uno ACME", parts["word/header2.xml"])
        self.assertIn(b"Due ACME", parts["word/header4.xml"])
        self.assertIn(b"Piede ACME", parts["word/footer2.xml"])
        # Only the primary header of each section is walked.
        self.assertIn(b"Prima &amp;CLIENTE&amp;", parts["word/header3.xml"])

    def test_a_value_that_holds_its_own_reference_ends(self):
        doc = e2e.new_document()
        doc.add_paragraph("Uno &ECO& due")
        doc.add_paragraph("Tre &CRESCE& quattro")
        doc.add_paragraph("Cinque &CLIENTE& sei")
        result = e2e.merge(self.dir, doc, [
            Variable("ECO", "&eco&"),
            Variable("CRESCE", "x&CRESCE&"),
            Variable("CLIENTE", "ACME"),
        ])
        self.assertEqual(result.status, 0, result.log + result.stderr)
        texts = e2e.body_texts(e2e.open_document(result.output))
        self.assertEqual(texts[0], "Uno &eco& due")
        self.assertTrue(texts[1].startswith("Tre x"), texts[1][:40])
        self.assertEqual(texts[2], "Cinque ACME sei")

    def test_a_paragraph_of_many_references_is_replaced_whole(self):
        # The bound on substitutions grows with the references a paragraph has.
        doc = e2e.new_document()
        doc.add_paragraph(" ".join(["&CLIENTE&"] * 3000))
        result = e2e.merge(self.dir, doc, [Variable("CLIENTE", "ACME")])
        self.assertEqual(result.status, 0, result.log + result.stderr)
        texts = e2e.body_texts(e2e.open_document(result.output))
        self.assertEqual(texts[0], " ".join(["ACME"] * 3000))


if __name__ == "__main__":
    unittest.main()
