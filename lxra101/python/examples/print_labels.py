#!/usr/bin/python3
"""Parses a file with a compiled grammar and prints the label of every node of its tree."""
import sys

import lxra101

grammar, source = sys.argv[1], sys.argv[2]
parser = lxra101.Parser()
if not parser.SetGrammar(grammar) or not parser.SetInputFilename(source):
    sys.exit(f"{parser.GetErrorDescription(0)}: {parser.GetErrorDetails(0)}")
status = parser.Parse()
for label in parser.labels():
    print(label)
for index in range(parser.GetNumErrors()):
    print(f"error {parser.GetErrorCode(index)}: {parser.GetErrorDescription(index)}", file=sys.stderr)
sys.exit(0 if status == lxra101.lxStatusComplete else 1)
