"""Real documents through the Writer back-end: the .odt files of the shared
corpus come out with their text intact, and a .docx text box (drawing shape
with its Word fallback) is reached by the document-wide replacement."""

import glob
import html
import os
import re
import tempfile
import unittest
import zipfile

from ormi_e2e import Job, Variable
from writer_e2e_support import Result

CORPUS = "/work/shared/corpus"


def docx_text_box_texts(path):
    with zipfile.ZipFile(path) as z:
        xml = z.read("word/document.xml").decode("utf-8")
    texts = []
    for box in re.findall(r"<w:txbxContent>(.*?)</w:txbxContent>", xml, re.S):
        texts.append(html.unescape("".join(re.findall(r"<w:t(?: [^>]*)?>([^<]*)</w:t>", box))))
    return texts


class WriterCorpusTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ormi-writer-corpus-")
        self.folder = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def test_odt_documents_keep_their_text(self):
        for path in sorted(glob.glob(os.path.join(CORPUS, "*.odt"))):
            with self.subTest(document=os.path.basename(path)):
                out = os.path.join(self.folder, "out-" + os.path.basename(path))
                result = Job(self.folder, path, out, [Variable("CLIENTE", "Rossi")],
                             editor="SWRITER").run(env={"TMPDIR": self.folder})
                self.assertEqual(result.messages(), [])
                # Lines with "&" are template text to the merge ("R&D, O&M"
                # reads as a reference to "D, O").
                before = Result(path, normalised=True).all_text().split("\n")
                after = Result(out, normalised=True).all_text().split("\n")
                self.assertEqual(len(after), len(before))
                for was, now in zip(before, after):
                    if "&" not in was:
                        self.assertEqual(now, was)

    def test_docx_text_box_reached_by_the_replacement(self):
        source = os.path.join(CORPUS, "word-textbox-dml-vml-fallback.docx")
        template = os.path.join(self.folder, "template.docx")
        with zipfile.ZipFile(source) as zin, zipfile.ZipFile(template, "w") as zout:
            for info in zin.infolist():
                data = zin.read(info.filename)
                if info.filename == "word/document.xml":
                    data = data.replace(b"Datum plane", b"&amp;cliente&amp; e &amp;NOMEX&amp;")
                zout.writestr(info, data)
        out = os.path.join(self.folder, "out.docx")
        result = Job(self.folder, template, out, [Variable("CLIENTE", "Rossi")],
                     editor="SWRITER").run(env={"TMPDIR": self.folder})
        self.assertEqual(result.messages(), [])
        boxes = docx_text_box_texts(out)
        self.assertTrue(boxes)
        for text in boxes:
            self.assertEqual(text, "Rossi e &NOMEX&")


if __name__ == "__main__":
    unittest.main()
