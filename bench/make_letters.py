#!/usr/bin/python3
"""Writes a letter template, a thousand personalised job files for it, and the
batch lists that run them.

    make_letters.py OUTDIR [LETTERS] [PARAGRAPHS]

OUTDIR receives lettera.docx (PARAGRAPHS body paragraphs, 100 by default, each
with two references to the ten variables of a letter: name, surname, address,
town, amounts and dates; an &&IF block every 20 paragraphs, every other one
false; a header and a footer with a reference), jobs/NNNN.txt for LETTERS
letters (1,000 by default), each with its own values, output out/NNNN.docx
and log out/NNNN.log, and the lists word.list and writer.list: every job
file's path followed by "#WORD" or "#SWRITER", one a line, as ormi --batch
reads them. The content is the same for the same arguments.

Only the standard library is used; WordprocessingML is written directly.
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


def body(paragraphs):
    out = []
    for i in range(paragraphs):
        if i % 20 == 5:
            out.append(paragraph("&&IF &RATE& " + ("> 0" if i % 40 == 5 else "< 0")))
        a = VARIABLES[i % len(VARIABLES)]
        b = VARIABLES[(i * 3 + 1) % len(VARIABLES)]
        out.append(paragraph("Paragrafo %d: %s &%s& %s &%s& %s." %
                             (i, filler(i, 5), a, filler(i + 1, 4), b, filler(i + 2, 6))))
        if i % 20 == 10:
            out.append(paragraph("&&ENDIF"))
    return "".join(out)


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
        ("word/header1.xml", story("hdr", "Contratto &CONTRATTO& - &COGNOME&")),
        ("word/footer1.xml", story("ftr", "&CITTA&, &DATA&")),
    ]
    with zipfile.ZipFile(path, "w") as z:
        for name, text in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 2, 3, 4, 6))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"), compresslevel=6)


def line(name, kind, value):
    return name.ljust(20) + kind + value + "\r\n"


def write_job(folder, n):
    out = os.path.join(folder, "out", "%04d" % n)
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
        "&FILEIN".ljust(21) + os.path.join(folder, "lettera.docx") + "\r\n",
        "&FILEOUT".ljust(21) + out + ".docx\r\n",
        "&FILELOG".ljust(21) + out + ".log\r\n",
    ]
    lines += [line(name, kind, value) for name, (kind, value) in values.items()]
    path = os.path.join(folder, "jobs", "%04d.txt" % n)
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
    paths = [write_job(folder, n) for n in range(letters)]
    for name, kind in (("word.list", "#WORD"), ("writer.list", "#SWRITER")):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.writelines(path + " " + kind + "\n" for path in paths)


if __name__ == "__main__":
    main()
