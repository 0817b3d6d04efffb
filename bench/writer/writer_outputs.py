#!/usr/bin/python3
"""What a change to the Writer back-end must leave as it was: merges the
benchmark's generated documents (writer_bench.py) and every .odt of the
corpus with `ormi job.txt "#SWRITER"`, and with --letters N the first N
letters of bench/make_letters.py through one `ormi --batch`, and writes, for each, the merged
document's content.xml and styles.xml as text into OUTDIR, with the values the
office writes afresh on every save left out (the revision marks of the edit
session, "officeooo:rsid" and "officeooo:paragraph-rsid", the dates of date
and time fields, the numbers of change records and lists, and the names of
automatic styles, which the office numbers in the order a session first used
them), and the log. The outputs of two builds are compared with `diff -r`.

Usage: writer_outputs.py ORMI OUTDIR [--sizes 1000,10000] [--corpus DIR] [--letters N]
"""

import argparse
import glob
import hashlib
import os
import re
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
sys.path.insert(0, HERE)
from ormi_e2e import Job, Variable, environment  # noqa: E402
from writer_bench import build  # noqa: E402

VOLATILE = [
    re.compile(r' officeooo:(?:paragraph-)?rsid="[^"]*"'),
    re.compile(r' office:(?:date|time)-value="[^"]*"'),
    re.compile(r'<text:(date|time)( [^>]*)?>[^<]*</text:\1>'),
]
# Identifiers the office numbers afresh on every save: those of change
# records and of lists.
RENUMBERED = re.compile(r'"(ct|list)\d+"')


STYLE_NS = "urn:oasis:names:tc:opendocument:xmlns:style:1.0"
OFFICE_NS = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"


def canonical_automatic_styles(text):
    """The part with each automatic style named after its definition, and the
    automatic styles sorted: the office numbers them (P1, P2, T1, ...) in the
    order a session first used them, which says nothing about the document."""
    for prefix, uri in re.findall(r'xmlns:([\w-]+)="([^"]+)"', text):
        ET.register_namespace(prefix, uri)
    root = ET.fromstring(text)
    styles = root.find(f"{{{OFFICE_NS}}}automatic-styles")
    if styles is None:
        return text
    name_key = f"{{{STYLE_NS}}}name"
    names = {}
    for _ in range(3):  # definitions that name other automatic styles
        for style in styles:
            name = style.get(name_key)
            if name is None:
                continue
            copy = ET.fromstring(ET.tostring(style))
            del copy.attrib[name_key]
            for element in copy.iter():
                for key, value in element.attrib.items():
                    if key.endswith("name") and value in names:
                        element.set(key, names[value])
            definition = ET.tostring(copy)
            names[name] = "auto-" + hashlib.sha1(definition).hexdigest()[:12]
    for element in root.iter():
        for key, value in element.attrib.items():
            if key.endswith("name") and value in names:
                element.set(key, names[value])
    children = sorted(styles, key=ET.tostring)
    for child in list(styles):
        styles.remove(child)
    styles.extend(children)
    return ET.tostring(root, encoding="unicode")


def write_parts(document, folder, name):
    with zipfile.ZipFile(document) as z:
        for part in ("content.xml", "styles.xml"):
            text = z.read(part).decode("utf-8")
            for pattern in VOLATILE:
                text = pattern.sub("", text)
            text = RENUMBERED.sub(r'"\1"', text)
            text = canonical_automatic_styles(text)
            # One element a line, so that a difference shows where it is.
            text = text.replace("><", ">\n<")
            with open(os.path.join(folder, f"{name}.{part}"), "w") as f:
                f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ormi")
    parser.add_argument("outdir")
    parser.add_argument("--sizes", default="1000,10000")
    parser.add_argument("--corpus", default="/work/shared/corpus")
    parser.add_argument("--letters", type=int, default=0)
    args = parser.parse_args()
    binary = os.path.abspath(args.ormi)
    work = os.path.join(args.outdir, "work")
    os.makedirs(os.path.join(work, "tmp"), exist_ok=True)
    env = environment(os.path.join(work, "tmp"))
    jobs = [build(work, int(size)) for size in args.sizes.split(",") if size]
    for path in sorted(glob.glob(os.path.join(args.corpus, "*.odt"))):
        name = os.path.splitext(os.path.basename(path))[0]
        job = Job(work, path, os.path.join(work, f"out-{name}.odt"),
                  [Variable("CLIENTE", "Rossi & Figli"), Variable("TOTALE", "1234,5", "D"),
                   Variable("CNTA", "uno", "C", "1"), Variable("CNTA", "due", "C", "2")],
                  editor="SWRITER", name=f"job-{name}.txt",
                  log=os.path.join(work, f"log-{name}.txt"))
        job.write()
        jobs.append(job)
    for job in jobs:
        name = os.path.splitext(os.path.basename(job.file_out))[0]
        completed = subprocess.run([binary, job.job_path, "#SWRITER"], env=env,
                                   capture_output=True)
        with open(os.path.join(args.outdir, f"{name}.status"), "w") as f:
            f.write(f"{completed.returncode}\n")
        with open(job.log_path, "rb") as f:
            log = re.sub(rb"\d\d/\d\d/\d\d \d\d:\d\d:\d\d", b"", f.read())
            log = log.replace(os.fsencode(args.outdir), b"OUTDIR")
        with open(os.path.join(args.outdir, f"{name}.log"), "wb") as f:
            f.write(log)
        if os.path.exists(job.file_out):
            write_parts(job.file_out, args.outdir, name)
        print(name, completed.returncode, flush=True)
    if args.letters:
        merge_letters(binary, env, os.path.join(work, "letters"), args.letters, args.outdir)


def merge_letters(binary, env, folder, count, outdir):
    """The first `count` letters of make_letters.py through one batch, as
    run_batch_bench.sh runs them (one office for all)."""
    subprocess.run([sys.executable, os.path.join(HERE, "..", "make_letters.py"), folder,
                    str(count)], check=True, capture_output=True)
    with open(os.path.join(folder, "writer.list"), "rb") as f:
        jobs = f.read()
    completed = subprocess.run([binary, "--batch"], input=jobs, env=env, capture_output=True)
    with open(os.path.join(outdir, "letters.status"), "wb") as f:
        f.write(completed.stdout.replace(os.fsencode(outdir), b"OUTDIR"))
    for number in range(count):
        name = "%04d" % number
        with open(os.path.join(folder, "out", f"{name}-odt.log"), "rb") as f:
            log = re.sub(rb"\d\d/\d\d/\d\d \d\d:\d\d:\d\d", b"", f.read())
        with open(os.path.join(outdir, f"letter-{name}.log"), "wb") as f:
            f.write(log.replace(os.fsencode(outdir), b"OUTDIR"))
        write_parts(os.path.join(folder, "out", f"{name}.odt"), outdir, f"letter-{name}")
    print("letters", completed.returncode, flush=True)


if __name__ == "__main__":
    main()
