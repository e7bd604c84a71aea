#!/usr/bin/env python3
"""Writes a program's manual page (man(7) roff) from its own --help texts.

usage: help_to_man.py PROGRAM NAME VERSION OUTPUT [COMMAND...]

PROGRAM is run with --help, and with COMMAND --help for each command, so the manual page
says exactly what the program says. The help texts follow the kit's command-line
convention: usage lines, a blank line, the description, then sections ("Options:") of
indented "  TERM  text" entries, continued by deeper-indented lines.
"""

import os
import re
import subprocess
import sys

ENTRY = re.compile(r"^  (\S(?:.*?\S)?)(?:\s{2,}(.*))?$")


def roff_text(text):
    """Text as roff shows it literally: backslashes and hyphens escaped, no control line."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def help_text(program, arguments):
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    result = subprocess.run([program, *arguments, "--help"], capture_output=True, text=True,
                            env=environment, timeout=60, check=False)
    if result.returncode != 0 or not result.stdout.strip():
        sys.exit(f"help_to_man: {program} {' '.join(arguments)} --help failed "
                 f"(exit {result.returncode}): {result.stderr.strip()}")
    return result.stdout.splitlines()


def split_help(lines):
    """(usage lines, description lines, [(heading, [lines])])."""
    usage, description, sections = [], [], []
    index = 0
    while index < len(lines) and lines[index].strip():
        usage.append(re.sub(r"^(usage:)?\s*", "", lines[index]))
        index += 1
    for line in lines[index:]:
        if line and not line[0].isspace() and line.rstrip().endswith(":"):
            heading = re.sub(r"\s*\(.*\)", "", line.rstrip()[:-1])
            sections.append((heading, []))
        elif sections:
            sections[-1][1].append(line)
        else:
            description.append(line)
    return usage, description, sections


def paragraphs(lines):
    out, current = [], []
    for line in lines + [""]:
        if line.strip():
            current.append(line.strip())
        elif current:
            out.append(" ".join(current))
            current = []
    return out


def section_body(lines):
    out = []
    for line in lines:
        if not line.strip():
            continue
        entry = ENTRY.match(line)
        if entry and not line.startswith("   "):
            out += [".TP", ".B " + roff_text(entry.group(1))]
            if entry.group(2):
                out.append(roff_text(entry.group(2)))
        else:
            out.append(roff_text(line.strip()))
    return out


def synopsis(usage):
    out = []
    for line in usage:
        out += [roff_text(line), ".br"]
    return out


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    program, name, version, output, commands = argv[1], argv[2], argv[3], argv[4], argv[5:]
    usage, description, sections = split_help(help_text(program, []))
    texts = paragraphs(description)
    summary = re.split(r"[.:;] ", texts[0])[0].rstrip(".") if texts else name

    page = [
        f'.TH "{name.upper()}" "1" "" "Torvik client kit {version}" "User Commands"',
        ".SH NAME",
        f"{roff_text(name)} \\- {roff_text(summary[0].lower() + summary[1:])}",
        ".SH SYNOPSIS",
        *synopsis(usage),
        ".SH DESCRIPTION",
    ]
    for text in texts:
        page += [".PP", roff_text(text)]
    for heading, lines in sections:
        page += [f'.SH "{roff_text(heading.upper())}"', *section_body(lines)]
    for command in commands:
        command_usage, command_description, command_sections = split_help(help_text(program, [command]))
        page += [f'.SH "{roff_text((name + " " + command).upper())}"', *synopsis(command_usage)]
        for text in paragraphs(command_description):
            page += [".PP", roff_text(text)]
        for heading, lines in command_sections:
            page += [f'.SS "{roff_text(heading)}"', *section_body(lines)]

    with open(output + ".part", "w", encoding="utf-8") as file:
        file.write("\n".join(page) + "\n")
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main(sys.argv)
