"""Word back-end: &&INSERT puts another document in the directive's place."""

import os
import tempfile
import unittest

import ormi_e2e as e2e
from ormi_e2e import Variable


class WordInsertTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def test_insert_brings_in_a_document_with_an_image_and_a_list(self):
        png = e2e.tiny_png()
        image = os.path.join(self.dir, "punto.png")
        with open(image, "wb") as f:
            f.write(png)
        part = e2e.new_document()
        part.add_paragraph("Allegato &CLIENTE&")
        part.add_paragraph().add_run().add_picture(image)
        part.add_paragraph("primo punto", style="List Number")
        part.add_paragraph("secondo punto", style="List Number")
        attachment = os.path.join(self.dir, "allegato.docx")
        part.save(attachment)

        doc = e2e.new_document()
        doc.add_paragraph("prima")
        e2e.add_runs(doc.add_paragraph(), "&&INSERT &ALLE", "GATO&")
        doc.add_paragraph("dopo")
        e2e.add_runs(doc.add_paragraph(), "&&INSERT &MANCANTE&")
        # Names no directive: it stays, and clears the message so that the
        # document is saved.
        doc.add_paragraph("&&nota azzera il messaggio")
        result = e2e.merge(self.dir, doc, [
            Variable("ALLEGATO", attachment),
            Variable("MANCANTE", os.path.join(self.dir, "non-esiste.docx")),
            Variable("CLIENTE", "ACME"),
        ])
        self.assertEqual(result.status, 1, result.log + result.stderr)
        self.assertEqual(result.messages(), ["Errore - ElaboraInsert (Inserimento)"])
        out = e2e.open_document(result.output)
        texts = [t for t in e2e.body_texts(out) if t]
        self.assertEqual(texts, ["prima", "Allegato ACME", "primo punto", "secondo punto", "dopo",
                                 "&&nota azzera il messaggio"])
        self.assertEqual(len(out.inline_shapes), 1)
        blip = out.inline_shapes[0]._inline.graphic.graphicData.pic.blipFill.blip
        self.assertEqual(out.part.related_parts[blip.embed].blob, png)
        numbered = [p for p in out.paragraphs if p.text.endswith("punto")]
        for p in numbered:
            has_numbering = p.style.name == "List Number" or p._p.pPr.numPr is not None
            self.assertTrue(has_numbering, p.style.name)
        text = e2e.libreoffice_text(result.output, self.dir)
        self.assertIsNotNone(text)
        self.assertIn("primo punto", text)
        self.assertIn("Allegato ACME", text)



if __name__ == "__main__":
    unittest.main()
