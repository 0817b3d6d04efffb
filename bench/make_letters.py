#!/usr/bin/python3
"""Writes a letter template, a thousand personalised job files for it, and the
batch lists that run them.

    make_letters.py OUTDIR [LETTERS] [PARAGRAPHS]

OUTDIR receives lettera.docx (PARAGRAPHS body paragraphs, 100 by default, each
with two references to the ten variables of a letter: name, surname, address,
town, amounts and dates; an &&IF block every 20 paragraphs, every other one
false; a header and a footer with a reference) and the same letter as
lettera.odt, jobs/NNNN.txt for LETTERS letters (1,000 by default), each with
its own values, output out/NNNN.docx and log out/NNNN.log, the same jobs on
the .odt template as jobs/NNNN-odt.txt (output out/NNNN.odt, log
out/NNNN-odt.log), and the lists word.list (the .docx jobs with "#WORD") and
writer.list (the .odt jobs with "#SWRITER"), one job file's path a line, as
ormi --batch reads them. The content is the same for the same arguments.

Only the standard library is used; WordprocessingML and the OpenDocument
package are written directly.
"""

import os
import sys
import zipfile

W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
RPR = ('<w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/>'
       '<w:sz w:val="22"/><w:lang w:val="it-IT"/></w:rPr>')

VARIABLES = ("NOME", "COGNOME", "VIA", "CAP", "CITTA", "PROVINCIA", "CONTRATTO", "DATA",
             "IMPORTO", "RATE")
WORDS = ("il", "cliente", "conferma", "la", "consegna", "presso", "sede", "di", "entro",
         "termini", "previsti", "dal", "contratto", "e", "secondo", "quanto", "indicato")
NAMES = ("Mario", "Giulia", "Luca", "Francesca", "Paolo", "Chiara", "Andrea", "Sara", "Marco",
         "Elena")
SURNAMES = ("Rossi", "Bianchi", "Esposito", "Ferrari", "Romano", "Colombo", "Ricci", "Marino",
            "Greco", "Bruno", "Gallo", "Conti")
TOWNS = ("Milano", "Roma", "Torino", "Napoli", "Bologna", "Firenze", "Genova", "Bari", "Forlì")


def run(text):
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return '<w:r>' + RPR + '<w:t xml:space="preserve">' + text + '</w:t></w:r>'


def paragraph(text):
    return ('<w:p><w:pPr><w:spacing w:after="120"/></w:pPr>' + run(text) + '</w:p>')


def filler(i, count):
    return " ".join(WORDS[(i * 7 + k) % len(WORDS)] for k in range(count))


def texts(paragraphs):
    out = []
    for i in range(paragraphs):
        if i % 20 == 5:
            out.append("&&IF &RATE& " + ("> 0" if i % 40 == 5 else "< 0"))
        a = VARIABLES[i % len(VARIABLES)]
        b = VARIABLES[(i * 3 + 1) % len(VARIABLES)]
        out.append("Paragrafo %d: %s &%s& %s &%s& %s." %
                   (i, filler(i, 5), a, filler(i + 1, 4), b, filler(i + 2, 6)))
        if i % 20 == 10:
            out.append("&&ENDIF")
    return out


HEADER = "Contratto &CONTRATTO& - &COGNOME&"
FOOTER = "&CITTA&, &DATA&"


def body(paragraphs):
    return "".join(paragraph(text) for text in texts(paragraphs))


def story(root, text):
    return (DECL + '<w:' + root + ' xmlns:w="' + W_NS + '">' + paragraph(text) + '</w:' + root +
            '>')


def write_template(path, paragraphs):
    document = (DECL + '<w:document xmlns:w="' + W_NS + '" xmlns:r="' + R_NS + '"><w:body>' +
                body(paragraphs) +
                '<w:sectPr><w:headerReference w:type="default" r:id="rId2"/>'
                '<w:footerReference w:type="default" r:id="rId3"/>'
                '<w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>')
    entries = [
        ("[Content_Types].xml", DECL +
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
         '<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>'
         '<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>'
         '</Types>'),
        ("_rels/.rels", DECL +
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
         '</Relationships>'),
        ("word/_rels/document.xml.rels", DECL +
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>'
         '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>'
         '</Relationships>'),
        ("word/document.xml", document),
        ("word/header1.xml", story("hdr", HEADER)),
        ("word/footer1.xml", story("ftr", FOOTER)),
    ]
    write_package(path, entries)


def write_package(path, entries, stored=()):
    with zipfile.ZipFile(path, "w") as z:
        for name, text in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 2, 3, 4, 6))
            info.compress_type = zipfile.ZIP_STORED if name in stored else zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"), compresslevel=6)


ODF_NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
          'office:version="1.3"')
ODF_TEXT_PROPERTIES = ('<style:text-properties style:font-name="Calibri" fo:font-size="11pt" '
                       'fo:language="it" fo:country="IT"/>')


def odf_paragraph(text):
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return '<text:p text:style-name="Lettera">' + text + '</text:p>'


def write_odt_template(path, paragraphs):
    """The letter of write_template as an OpenDocument text: the same
    paragraphs, header and footer."""
    content = (DECL + '<office:document-content ' + ODF_NS + '>'
               '<office:font-face-decls><style:font-face style:name="Calibri" '
               'svg:font-family="Calibri" '
               'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/>'
               '</office:font-face-decls><office:body><office:text>' +
               "".join(odf_paragraph(t) for t in texts(paragraphs)) +
               '</office:text></office:body></office:document-content>')
    styles = (DECL + '<office:document-styles ' + ODF_NS + '>'
              '<office:font-face-decls><style:font-face style:name="Calibri" '
              'svg:font-family="Calibri" '
              'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/>'
              '</office:font-face-decls><office:styles>'
              '<style:style style:name="Lettera" style:family="paragraph">'
              '<style:paragraph-properties fo:margin-bottom="0.212cm"/>' +
              ODF_TEXT_PROPERTIES + '</style:style></office:styles>'
              '<office:automatic-styles><style:page-layout style:name="pm1">'
              '<style:page-layout-properties fo:page-width="21.001cm" '
              'fo:page-height="29.7cm"/></style:page-layout></office:automatic-styles>'
              '<office:master-styles><style:master-page style:name="Standard" '
              'style:page-layout-name="pm1"><style:header>' + odf_paragraph(HEADER) +
              '</style:header><style:footer>' + odf_paragraph(FOOTER) +
              '</style:footer></style:master-page></office:master-styles>'
              '</office:document-styles>')
    manifest = (DECL + '<manifest:manifest '
                'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
                'manifest:version="1.3">'
                '<manifest:file-entry manifest:full-path="/" manifest:version="1.3" '
                'manifest:media-type="application/vnd.oasis.opendocument.text"/>'
                '<manifest:file-entry manifest:full-path="content.xml" '
                'manifest:media-type="text/xml"/>'
                '<manifest:file-entry manifest:full-path="styles.xml" '
                'manifest:media-type="text/xml"/></manifest:manifest>')
    write_package(path, [("mimetype", "application/vnd.oasis.opendocument.text"),
                         ("content.xml", content), ("styles.xml", styles),
                         ("META-INF/manifest.xml", manifest)], stored=("mimetype",))


def line(name, kind, value):
    return name.ljust(20) + kind + value + "\r\n"


def write_job(folder, n, kind):
    out = os.path.join(folder, "out", "%04d" % n)
    suffix = "-odt" if kind == "odt" else ""
    values = {
        "NOME": ("C", NAMES[n % len(NAMES)]),
        "COGNOME": ("C", SURNAMES[n * 7 % len(SURNAMES)]),
        "VIA": ("C", "Via %s %d" % (SURNAMES[n % len(SURNAMES)], n % 200 + 1)),
        "CAP": ("C", "%05d" % (10000 + n * 37 % 89999)),
        "CITTA": ("C", TOWNS[n % len(TOWNS)]),
        "PROVINCIA": ("C", TOWNS[n * 3 % len(TOWNS)][:2].upper()),
        "CONTRATTO": ("C", "C-%06d" % (n * 7919 % 1000000)),
        "DATA": ("C", "%02d/%02d/2026" % (n % 28 + 1, n % 12 + 1)),
        "IMPORTO": ("D", "%d.%02d" % (n * 131 % 100000, n % 100)),
        "RATE": ("N", str(n % 7 - 3)),
    }
    lines = [
        "&IDENT".ljust(21) + "LETTERA %04d\r\n" % n,
        "&FILEIN".ljust(21) + os.path.join(folder, "lettera." + kind) + "\r\n",
        "&FILEOUT".ljust(21) + out + "." + kind + "\r\n",
        "&FILELOG".ljust(21) + out + suffix + ".log\r\n",
    ]
    lines += [line(name, kind, value) for name, (kind, value) in values.items()]
    path = os.path.join(folder, "jobs", "%04d%s.txt" % (n, suffix))
    with open(path, "wb") as f:
        f.write("".join(lines).encode("cp1252"))
    return path


def main():
    if len(sys.argv) not in (2, 3, 4):
        sys.exit("usage: make_letters.py OUTDIR [LETTERS] [PARAGRAPHS]")
    folder = os.path.abspath(sys.argv[1])
    letters = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    paragraphs = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    for sub in ("jobs", "out"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    write_template(os.path.join(folder, "lettera.docx"), paragraphs)
    write_odt_template(os.path.join(folder, "lettera.odt"), paragraphs)
    for name, kind, editor in (("word.list", "docx", "#WORD"), ("writer.list", "odt", "#SWRITER")):
        paths = [write_job(folder, n, kind) for n in range(letters)]
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.writelines(path + " " + editor + "\n" for path in paths)


if __name__ == "__main__":
    main()
