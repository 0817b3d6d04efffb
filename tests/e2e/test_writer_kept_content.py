"""What the Writer back-end keeps of a paragraph it substitutes: only the
characters of each reference change; bold and italic spans, notes, fields and
frames in the paragraph stay, and a value takes the formatting of its
reference's first character, as in the Word back-end. Values holding control
characters arrive as the same text in both back-ends. Results are read back
with python3-odf and python3-docx."""

import os
import tempfile
import unittest

import docx
from odf import teletype, text as odftext
from odf.draw import Frame, TextBox
from odf.style import Style, TextProperties

from hostile_support import minimal_docx, paragraph
from ormi_e2e import Job
from ormi_e2e import Variable as Var
from writer_e2e_support import Result, Template


def styled(template, name, **properties):
    style = Style(name=name, family="text")
    style.addElement(TextProperties(**properties))
    template.doc.styles.addElement(style)
    return style


def span(style, content):
    element = odftext.Span(stylename=style)
    teletype.addTextToElement(element, content)
    return element


def p(*pieces):
    element = odftext.P()
    for piece in pieces:
        if isinstance(piece, str):
            teletype.addTextToElement(element, piece)
        else:
            element.addElement(piece)
    return element


def spans_of(paragraph_element):
    """The (style name, text) of each span of the paragraph, nested spans
    under their outer style."""
    return [(s.getAttribute("stylename"), teletype.extractText(s))
            for s in paragraph_element.childNodes if s.qname == (odftext.TEXTNS, "span")]


class WriterKeptContentTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="ormi-kept-")
        self.addCleanup(self.dir.cleanup)
        self.root = self.dir.name

    def test_only_the_references_characters_change(self):
        t = Template()
        bold = styled(t, "Forte", fontweight="bold")
        italic = styled(t, "Corsivo", fontstyle="italic")
        note = odftext.Note(id="n1", noteclass="footnote")
        note.addElement(odftext.NoteCitation(text="1"))
        body = odftext.NoteBody()
        body.addElement(p("La nota di &NOME&"))
        note.addElement(body)
        frame = Frame(anchortype="char", width="4cm", height="1cm", name="Cornice")
        box = TextBox()
        box.addElement(p("nel riquadro"))
        frame.addElement(box)
        paragraphs = [
            p("Caro ", span(bold, "&NOME&"), " e ", span(italic, "&COGNOME& resta"), "."),
            p("Con nota &NOME&", note, " dopo &COGNOME&."),
            p("Pagina ", odftext.PageNumber(selectpage="current"), " di &NOME&."),
            p("Riquadro ", frame, "&NOME& fine"),
        ]
        for element in paragraphs:
            t.doc.text.addElement(element)
        template = t.save(os.path.join(self.root, "in.odt"))
        out = os.path.join(self.root, "out.odt")
        result = Job(self.root, template, out, [Var("NOME", "Mario"), Var("COGNOME", "Rossi")],
                     editor="SWRITER").run(tmpdir=self.root)
        self.assertEqual(result.status, 0, result.stderr)

        doc = Result(out).doc
        body = [n for n in doc.text.childNodes if n.qname == (odftext.TEXTNS, "p")]
        self.assertEqual(teletype.extractText(body[0]), "Caro Mario e Rossi resta.")
        self.assertIn(("Forte", "Mario"), spans_of(body[0]))
        self.assertIn(("Corsivo", "Rossi resta"), spans_of(body[0]))
        notes = body[1].getElementsByType(odftext.Note)
        self.assertEqual(len(notes), 1)
        self.assertEqual(teletype.extractText(notes[0].getElementsByType(odftext.NoteBody)[0]),
                         "La nota di Mario")
        self.assertEqual(len(body[2].getElementsByType(odftext.PageNumber)), 1)
        self.assertTrue(teletype.extractText(body[2]).endswith(" di Mario."))
        self.assertEqual([f.getAttribute("name") for f in body[3].getElementsByType(Frame)],
                         ["Cornice"])
        self.assertTrue(teletype.extractText(body[3]).endswith("Mario fine"))

    def test_control_characters_arrive_alike_in_both_back_ends(self):
        value = "a\x01b\x0bc\x1fd\te\x08"
        expected = "ab\ncd\te"
        lines = ["Prima &V& dopo", "&W& sola"]
        variables = [Var("V", value), Var("W", "x\x02y")]
        texts = {}

        t = Template(header=["Testata &V&"]).paragraphs(*lines).table([["cella &V& fine"]])
        writer_in = t.save(os.path.join(self.root, "in.odt"))
        writer_out = os.path.join(self.root, "out.odt")
        result = Job(self.root, writer_in, writer_out, variables,
                     editor="SWRITER").run(tmpdir=self.root)
        self.assertEqual(result.status, 0, result.stderr)
        merged = Result(writer_out)
        texts["SWRITER"] = (merged.body_paragraphs()[:2] + [list(merged.tables().values())[0][0][0]]
                            + [merged.header()[0]])

        word_in = os.path.join(self.root, "in.docx")
        with open(word_in, "wb") as f:
            f.write(minimal_docx("".join(paragraph(line.replace("&", "&amp;")) for line in lines)
                                 + "<w:tbl><w:tblGrid><w:gridCol w:w=\"5000\"/></w:tblGrid><w:tr><w:tc>" + paragraph("cella &amp;V&amp; fine")
                                 + "</w:tc></w:tr></w:tbl>"))
        word_out = os.path.join(self.root, "out.docx")
        result = Job(self.root, word_in, word_out, variables).run(tmpdir=self.root)
        self.assertEqual(result.status, 0, result.stderr)
        document = docx.Document(word_out)
        texts["WORD"] = ([q.text for q in document.paragraphs][:2]
                         + [document.tables[0].cell(0, 0).text])

        for editor, found in texts.items():
            with self.subTest(editor=editor):
                self.assertEqual(found[:3], ["Prima %s dopo" % expected, "xy sola",
                                             "cella %s fine" % expected])
        self.assertEqual(texts["SWRITER"][3], "Testata %s" % expected)


    def test_a_form_feed_is_a_page_break_in_both_back_ends(self):
        variables = [Var("V", "a\x0cb")]
        writer_in = Template().paragraphs("X &V& Y").save(os.path.join(self.root, "in.odt"))
        writer_out = os.path.join(self.root, "out.odt")
        result = Job(self.root, writer_in, writer_out, variables,
                     editor="SWRITER").run(tmpdir=self.root)
        self.assertEqual(result.status, 0, result.stderr)
        merged = Result(writer_out)
        self.assertEqual(merged.body_paragraphs()[:2], ["X a", "b Y"])
        second = [n for n in merged.doc.text.childNodes if n.qname == (odftext.TEXTNS, "p")][1]
        style = next(s for s in merged.doc.automaticstyles.childNodes
                     if s.getAttribute("name") == second.getAttribute("stylename"))
        self.assertEqual([p.getAttribute("breakbefore") for p in style.childNodes
                          if p.qname[1] == "paragraph-properties"], ["page"])

        word_in = os.path.join(self.root, "in.docx")
        with open(word_in, "wb") as f:
            f.write(minimal_docx(paragraph("X &amp;V&amp; Y")))
        word_out = os.path.join(self.root, "out.docx")
        result = Job(self.root, word_in, word_out, variables).run(tmpdir=self.root)
        self.assertEqual(result.status, 0, result.stderr)
        breaks = docx.Document(word_out).paragraphs[0]._p.xpath('.//w:br[@w:type="page"]')
        self.assertEqual(len(breaks), 1)

if __name__ == "__main__":
    unittest.main()
