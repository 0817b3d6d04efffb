#!/usr/bin/python3
"""Benchmark of the Writer back-end: a 1,000-paragraph .odt with 1,000
variables merged by ormi, against LibreOffice's own cold conversion of the
same file (soffice --headless --convert-to odt, fresh profile).

Usage: writer_bench.py <ormi binary> [paragraphs] [repetitions]
Prints the median wall time of each and their ratio.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
from writer_e2e_support import Job, Template, Var  # noqa: E402


def build(folder, paragraphs):
    template = Template(header=["Pratica &VAR0001& del &VAR0002&"])
    lines = [f"Paragrafo {i}: gentile &VAR{i:04d}&, importo &IMP{i % 50:02d}& euro."
             for i in range(1, paragraphs + 1)]
    template.paragraphs(*lines)
    template.text_box("Casella &var0003& &VAR0004&")
    path = template.save(os.path.join(folder, "bench.odt"))
    variables = [Var(f"VAR{i:04d}", f"valore {i}") for i in range(1, paragraphs + 1)]
    variables += [Var(f"IMP{i:02d}", str(1000 + i), "D") for i in range(50)]
    return path, variables


def timed(action):
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def main():
    binary = sys.argv[1]
    paragraphs = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    os.environ["ORMI_BINARY"] = binary
    with tempfile.TemporaryDirectory(prefix="ormi-writer-bench-") as folder:
        path, variables = build(folder, paragraphs)
        out = os.path.join(folder, "out.odt")
        job = Job(folder, path, out, variables[:1000])

        def run_ormi():
            result = job.run(env={"TMPDIR": folder})
            if result.messages() or result.status != 0:
                raise SystemExit(f"ormi failed: {result.messages()} {result.stderr}")

        def convert():
            profile = tempfile.mkdtemp(prefix="lo-profile-", dir=folder)
            subprocess.run(["/usr/lib/libreoffice/program/soffice",
                            f"-env:UserInstallation=file://{profile}", "--headless",
                            "--convert-to", "odt", "--outdir", os.path.join(folder, "conv"), path],
                           capture_output=True, check=True)

        # Interleaved, so that a change in the machine's load meets both alike.
        ormi_times, convert_times = [], []
        for _ in range(repetitions):
            ormi_times.append(timed(run_ormi))
            convert_times.append(timed(convert))
        ormi = statistics.median(ormi_times)
        soffice = statistics.median(convert_times)
        print(f"paragraphs {paragraphs}, variables {len(job.variables)}")
        print(f"ormi merge       median {ormi:.3f} s  ({', '.join(f'{t:.2f}' for t in ormi_times)})")
        print(f"soffice convert  median {soffice:.3f} s  "
              f"({', '.join(f'{t:.2f}' for t in convert_times)})")
        print(f"ratio            {ormi / soffice:.2f}")


if __name__ == "__main__":
    main()
