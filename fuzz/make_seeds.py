#!/usr/bin/env python3
"""Writes the small seed corpora of the document fuzz targets:
corpus/docx_package/ (tiny .docx packages) and corpus/word_walk/ (document.xml
texts). Run it again after changing it; the files are kept in the repository."""
import io
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
NS = ('xmlns:w="%s" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
      'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
      'xmlns:v="urn:schemas-microsoft-com:vml"' % W)
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'


def p(text, props=""):
    return "<w:p>%s<w:r><w:t xml:space=\"preserve\">%s</w:t></w:r></w:p>" % (props, text)


def document(body):
    return DECL + "<w:document %s><w:body>%s</w:body></w:document>" % (NS, body)


TABLE = ("<w:tbl><w:tblGrid><w:gridCol/><w:gridCol/></w:tblGrid>"
         "<w:tr><w:tc><w:p><w:r><w:t>Voce</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Importo</w:t></w:r></w:p></w:tc></w:tr>"
         "<w:tr><w:tc><w:p><w:r><w:t>&amp;CNTDESCR&amp;</w:t></w:r></w:p></w:tc>"
         "<w:tc><w:tcPr><w:gridSpan w:val=\"1\"/></w:tcPr><w:p><w:r><w:t>&amp;CNT</w:t></w:r><w:r><w:t>IMP&amp;</w:t></w:r></w:p></w:tc></w:tr>"
         "</w:tbl>")
TEXTBOX = ('<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor><wp:docPr id="1" name="t"/>'
           '<a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>%s</w:txbxContent></wps:txbx></wps:wsp>'
           '</a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox>'
           '<w:txbxContent>%s</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>'
           % (p("box &amp;NOME&amp;"), p("box &amp;NOME&amp;")))
SECT = ('<w:sectPr><w:headerReference w:type="default" r:id="rId2"/>'
        '<w:footerReference w:type="default" r:id="rId3"/></w:sectPr>')

BODIES = {
    "plain": p("Gentile &amp;NOME&amp;, importo &amp;IMPORTO&amp;") + SECT,
    "if_else": (p("&amp;&amp;IF &amp;FLAG&amp;=S") + p("vero &amp;QTA&amp;") + p("&amp;&amp;ELSE") +
                p("falso") + p("&amp;&amp;ENDIF") + SECT),
    "nested_if": (p("&amp;&amp;IF &amp;QTA&amp;&gt;2 AND &amp;FLAG&amp;=S") + p("&amp;&amp;IF &amp;VUOTO&amp;=") +
                  TABLE + p("&amp;&amp;ENDIF") + p("&amp;&amp;ENDIF")),
    "table": TABLE + p("&amp;&amp; commento") + SECT,
    "insert": p("&amp;&amp;INSERT &amp;INS&amp;") + p("&amp;&amp;INSERT &amp;INT&amp;") + p("dopo"),
    "insert_self": TABLE + p("&amp;&amp;INSERT &amp;SELF&amp;") + p("&amp;NOME&amp;"),
    "textbox": TEXTBOX + p("&amp;MANCA&amp; &amp;LUNGO&amp; &amp;RIGHE&amp; &amp;REF&amp;"),
    "runs": ('<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>&amp;NO</w:t></w:r>'
             '<w:proofErr w:type="spellStart"/><w:r><w:t>ME&amp;</w:t></w:r><w:r><w:tab/><w:br/></w:r>'
             '<w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple>'
             '<w:hyperlink r:id="rId9"><w:r><w:t>&amp;IMPORTO&amp;</w:t></w:r></w:hyperlink></w:p>'
             '<w:sdt><w:sdtContent>' + p("&amp;QTA&amp;") + '</w:sdtContent></w:sdt>'),
}

CONTENT_TYPES = (DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/>'
                 '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
                 '</Types>')
ROOT_RELS = (DECL + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
             '</Relationships>')
DOC_RELS = (DECL + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>'
            '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>'
            '</Relationships>')


def package(body, extra=(), stored=False):
    out = io.BytesIO()
    method = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(out, "w", method) as z:
        def add(name, data):
            info = zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
        add("[Content_Types].xml", CONTENT_TYPES)
        add("_rels/.rels", ROOT_RELS)
        add("word/document.xml", document(body))
        for name, data in extra:
            add(name, data)
    return out.getvalue()


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def main():
    walk = os.path.join(HERE, "corpus", "word_walk")
    for name, body in BODIES.items():
        write(walk, name + ".xml", document(body))
    pkg = os.path.join(HERE, "corpus", "docx_package")
    headers = [("word/_rels/document.xml.rels", DOC_RELS),
               ("word/header1.xml", DECL + '<w:hdr xmlns:w="%s">%s</w:hdr>' % (W, p("testata"))),
               ("word/footer1.xml", DECL + '<w:ftr xmlns:w="%s">%s</w:ftr>' % (W, p("piede")))]
    write(pkg, "plain.docx", package(BODIES["plain"], headers))
    write(pkg, "stored.docx", package(BODIES["table"], stored=True))
    write(pkg, "textbox.docx", package(BODIES["textbox"]))
    write(pkg, "runs.docx", package(BODIES["runs"]))
    # Two small real documents, and their main text as walk seeds.
    corpus = os.path.join(HERE, "..", "..", "shared", "corpus")
    if not os.path.isdir(corpus):
        corpus = "/work/shared/corpus"
    for name in ("word-textbox-dml-vml-fallback.docx", "word-table-nested-merged.docx"):
        path = os.path.join(corpus, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                data = f.read()
            write(pkg, name, data)
            with zipfile.ZipFile(io.BytesIO(data)) as z:
                write(walk, name.replace(".docx", ".xml"), z.read("word/document.xml"))


if __name__ == "__main__":
    main()
