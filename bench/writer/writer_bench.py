#!/usr/bin/python3
"""Benchmark of the Writer back-end: `ormi job.txt "#SWRITER"` on generated
.odt documents against LibreOffice's own conversion of the same document
(`soffice --headless --convert-to odt`, a fresh profile for every run, as
ORMI's run gets a private profile of its own).

The documents are what real ones look like: mostly plain paragraphs, one
paragraph in fifty with a reference, a short CNT table (a heading row and a
template row of three columns, twelve entries), an &&IF/&&ELSE/&&ENDIF block
whose false branch holds a table, a header and a text box with a reference.

Usage:
  writer_bench.py ORMI [--sizes 1000,10000,50000] [--runs 5] [--cores 0,1]
                       [--work DIR] [--only ormi|convert]
  writer_bench.py --make DIR [--sizes ...]   (only writes the documents and
                                              their job files, for comparing
                                              outputs)

Runs alternate, ORMI then the conversion, so that a change in the machine's
load meets both alike; each run is pinned with `taskset -c CORES` and cold
(the kernel's page cache dropped before it, as root; --warm keeps it). Prints
for each size the median wall time and processor time (user and system, all
threads, children included) of each, every run's wall time, and the ratio.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from ormi_e2e import Job, Variable, environment  # noqa: E402
from writer_e2e_support import Template  # noqa: E402

SOFFICE = "/usr/lib/libreoffice/program/soffice"
NAMES = 20
CNT_ROWS = 12


def build(folder, paragraphs):
    """Writes bench-N.odt and its job file job-N.txt (output out-N.odt) into
    `folder`; returns the Job."""
    template = Template(header=["Pratica &PRATICA& del &DATA&"])
    table_at = paragraphs // 3
    block_at = 2 * paragraphs // 3
    for i in range(1, paragraphs + 1):
        if i % 50 == 0:
            template.paragraphs(f"Paragrafo {i}: gentile &NOME{i % NAMES:02d}&, "
                                f"l'importo dovuto è di &IMPORTO& euro.")
        else:
            template.paragraphs(f"Paragrafo {i} del documento di prova: un testo "
                                "senza riferimenti, lungo quanto una riga o poco più.")
        if i == table_at:
            template.table([["Descrizione", "Quantità", "Prezzo"],
                            ["&CNTDESC&", "&CNTQTA&", "&CNTPREZZO&"]])
        if i == block_at:
            template.paragraphs("&&IF &TIPO&=1", "Condizioni per il cliente &NOME01&.",
                                "Seconda riga delle condizioni.", "&&ELSE",
                                "Condizioni generali.")
            template.table([["Voce", "Nota"], ["uno", "&NOME02&"]])
            template.paragraphs("&&ENDIF")
    template.text_box("Casella &PRATICA& &nome03&")
    path = template.save(os.path.join(folder, f"bench-{paragraphs}.odt"))
    variables = [Variable(f"NOME{i:02d}", f"Cliente numero {i}") for i in range(NAMES)]
    variables += [Variable("IMPORTO", "1234,5", "D"), Variable("PRATICA", "A/123"),
                  Variable("DATA", "25/12/2026"), Variable("TIPO", "1", "N")]
    for k in range(1, CNT_ROWS + 1):
        variables += [Variable("CNTDESC", f"Articolo {k}", "C", str(k)),
                      Variable("CNTQTA", str(k), "N", str(k)),
                      Variable("CNTPREZZO", f"{k * 10},5", "D", str(k))]
    job = Job(folder, path, os.path.join(folder, f"out-{paragraphs}.odt"), variables,
              editor="SWRITER", name=f"job-{paragraphs}.txt",
              log=os.path.join(folder, f"log-{paragraphs}.txt"))
    job.write()
    return job


def drop_caches(state):
    if not state["cold"]:
        return
    subprocess.run(["sync"], check=False)
    try:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
    except OSError:
        print("the page cache cannot be dropped here: runs are warm", file=sys.stderr)
        state["cold"] = False


def timed(command, env=None):
    """Wall and processor seconds of one run (output discarded)."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.stderr.close()
    if status != 0:
        raise SystemExit(f"failed ({status}): {' '.join(command)}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ormi", nargs="?")
    parser.add_argument("--sizes", default="1000,10000,50000")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cores", default="0,1")
    parser.add_argument("--work")
    parser.add_argument("--make")
    parser.add_argument("--only", choices=("ormi", "convert"))
    parser.add_argument("--warm", action="store_true")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    if args.make:
        os.makedirs(args.make, exist_ok=True)
        for size in sizes:
            build(args.make, size)
        return
    binary = os.path.abspath(args.ormi)
    work = args.work or tempfile.mkdtemp(prefix="ormi-writer-bench-")
    os.makedirs(work, exist_ok=True)
    pin = ["taskset", "-c", args.cores] if args.cores else []
    state = {"cold": not args.warm}
    print(f"runs {args.runs}, cores {args.cores or 'all'}, "
          f"{'cold' if state['cold'] else 'warm'}")
    print(f"{'paragraphs':>10} {'ormi wall':>10} {'ormi cpu':>9} {'convert wall':>13} "
          f"{'convert cpu':>12} {'ratio':>6}")
    for size in sizes:
        job = build(work, size)
        # The run's own temporary folder: ORMI's private profile lives there.
        env = environment(os.path.join(work, "tmp"))
        os.makedirs(env["TMPDIR"], exist_ok=True)
        ormi_runs, convert_runs = [], []
        for run in range(args.runs):
            if args.only != "convert":
                drop_caches(state)
                ormi_runs.append(timed([*pin, binary, job.job_path, "#SWRITER"], env))
                with open(job.log_path, "rb") as f:
                    if b"Errore - " in f.read():
                        raise SystemExit(f"ormi reported an error: see {job.log_path}")
            if args.only != "ormi":
                profile = os.path.join(work, f"profile-{size}-{run}")
                drop_caches(state)
                convert_runs.append(timed(
                    [*pin, SOFFICE, f"-env:UserInstallation=file://{profile}", "--headless",
                     "--convert-to", "odt", "--outdir", os.path.join(work, "conv"),
                     job.file_in], env))
                subprocess.run(["rm", "-rf", profile], check=False)

        def medians(runs):
            if not runs:
                return float("nan"), float("nan")
            return (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs))

        ormi_wall, ormi_cpu = medians(ormi_runs)
        conv_wall, conv_cpu = medians(convert_runs)
        print(f"{size:>10} {ormi_wall:>9.3f}s {ormi_cpu:>8.3f}s {conv_wall:>12.3f}s "
              f"{conv_cpu:>11.3f}s {ormi_wall / conv_wall:>6.2f}")
        print(f"{'':>10} ormi runs: {', '.join(f'{r[0]:.2f}' for r in ormi_runs)}; "
              f"convert runs: {', '.join(f'{r[0]:.2f}' for r in convert_runs)}", flush=True)


if __name__ == "__main__":
    main()
