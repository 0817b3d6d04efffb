"""Writes the manual page ormi(1) from doc/ormi.1.md and the README.

The page's own text is in doc/ormi.1.md; a line "<!-- README: Heading -->"
there stands for the body of the README's section of that heading (its
subsections one level up), so the two never tell a different story. pandoc
turns the result into man(7) markup.

    make_man_page.py VERSION README SOURCE OUTPUT
"""
import re
import subprocess
import sys


def readme_sections(readme):
    """Each section's heading and its body, for headings of level 1 and 2."""
    sections, heading, body, fenced = {}, None, [], False
    for line in readme.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        match = None if fenced else re.match(r"(#{1,2}) (.+)", line)
        if match:
            if heading is not None:
                sections[heading] = body
            heading, body = match.group(2).strip(), []
        elif heading is not None:
            # A subsection of the README is a subsection of the page's section.
            body.append(line[1:] if not fenced and line.startswith("### ") else line)
    if heading is not None:
        sections[heading] = body
    return sections


def fit_tables(page):
    """pandoc gives each table column a fixed width out of 70 ens, wider than
    a terminal of 80 columns leaves the page; here the last column takes what
    the line leaves and wraps, the others keep their natural width."""
    def fit(match):
        columns = re.findall(r"lw\([0-9.]+n\)", match.group(2))
        return match.group(1) + " ".join(["l"] * (len(columns) - 1) + ["lx"]) + ".\n"
    return re.sub(r"(\.TS\ntab\(@\);\n)((?:lw\([0-9.]+n\) ?)+)\.\n", fit, page)


def main(version, readme_path, source_path, output_path):
    with open(readme_path, encoding="utf-8") as f:
        sections = readme_sections(f.read())
    lines = []
    with open(source_path, encoding="utf-8") as f:
        for line in f.read().replace("@VERSION@", version).splitlines():
            match = re.fullmatch(r"<!-- README: (.+) -->", line.strip())
            if not match:
                lines.append(line)
                continue
            heading = match.group(1)
            if heading not in sections:
                sys.exit(f"{source_path}: the README has no section '{heading}'")
            body = sections[heading]
            # The README's opening section begins with the program's calling
            # lines, which the synopsis already gives.
            lines.extend(body)
    markdown = "\n".join(lines) + "\n"
    page = subprocess.run(["pandoc", "--standalone", "--columns=64",
                           "--from", "markdown-tex_math_dollars-smart", "--to", "man"],
                          input=markdown.encode("utf-8"), capture_output=True, check=True).stdout
    with open(output_path, "wb") as f:
        f.write(fit_tables(page.decode("utf-8")).encode("utf-8"))


if __name__ == "__main__":
    main(*sys.argv[1:])
