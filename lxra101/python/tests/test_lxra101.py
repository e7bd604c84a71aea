"""The lxra101 module in the system's interpreter: whole parses with breakpoints and
external symbols answered by Python callables, trees, searches and errors."""
import os
import subprocess
import tempfile
import unittest

import lxra101

GRAMMAR_DIR = os.environ["LXRA_GRAMMAR_DIR"]
LXRA = os.environ["LXRA_TOOL"]

# A setting whose value the host matches: settings are "key = value;".
SETTINGS_GRAMMAR = """
grammar settings {
    start setting;
    setting = key "=" value ";";
    key = @terminal ("a".."z"+);
    value = @external;
}
"""


class ModuleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        source = os.path.join(cls.scratch.name, "settings.lxg")
        with open(source, "w") as out:
            out.write(SETTINGS_GRAMMAR)
        cls.settings = os.path.join(cls.scratch.name, "settings.GMR")
        subprocess.run([LXRA, "compile", source, "-o", cls.settings], check=True, timeout=30)
        # The builder program's JSON grammar: values leave object, member, array, string,
        # number and constant nodes, punctuation none.
        cls.json = os.path.join(GRAMMAR_DIR, "json-built.gmr")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def json_parser(self, text):
        parser = lxra101.Parser()
        self.assertTrue(parser.SetGrammar(self.json))
        self.assertTrue(parser.SetInputString(text))
        return parser

    def test_whole_parse_with_a_breakpoint_and_an_external_symbol(self):
        parser = lxra101.Parser()
        self.assertTrue(parser.SetGrammar(self.settings))
        self.assertTrue(parser.SetInputString("colour = dark blue;"))
        key = parser.GetSymbolID("key")
        self.assertNotEqual(key, 0)
        self.assertEqual(parser.SetBreakpoint(lxra101.lxEventParse, key), 1)
        seen = []

        def value(p, symbol, position):
            seen.append((p.GetSymbolName(symbol), position))
            end = p.GetInputBuffer(position, 0).index(";")
            return end

        self.assertEqual(parser.parse(external=value), lxra101.lxStatusBreak)
        self.assertEqual(parser.GetCurrBreakpointID(), 1)
        self.assertEqual(parser.GetCurrEventType(), lxra101.lxEventParse)
        self.assertEqual(parser.GetValue(parser.GetCurrNodeID()), "colour")
        self.assertEqual(parser.Status, lxra101.lxStatusBreak)
        self.assertEqual(parser.parse(external=value), lxra101.lxStatusComplete)
        self.assertEqual(seen, [("value", 9)])
        self.assertEqual(parser.labels(), ["Parse Tree", "setting", "key", '"="', "value", '";"'])
        node = parser.FindNext(parser.StartSearch("*value", 0))
        self.assertEqual(parser.GetValue(node), "dark blue")
        self.assertEqual(parser.GetNumErrors(), 0)

    def test_external_symbol_refused_by_the_callable(self):
        parser = lxra101.Parser()
        self.assertTrue(parser.SetGrammar(self.settings))
        self.assertTrue(parser.SetInputString("colour = blue;"))
        self.assertEqual(parser.parse(external=lambda p, symbol, position: None), lxra101.lxStatusError)
        self.assertGreaterEqual(parser.GetNumErrors(), 1)
        self.assertNotEqual(parser.GetErrorDescription(0), "")

    def test_external_symbol_by_hand_and_a_callable_that_raises(self):
        parser = lxra101.Parser()
        self.assertTrue(parser.SetGrammar(self.settings))
        self.assertTrue(parser.SetInputString("a = b;"))

        def broken(p, symbol, position):
            raise ValueError("no answer")

        with self.assertRaises(ValueError):
            parser.parse(external=broken)
        self.assertEqual(parser.GetCurrInputPos(), 4)
        self.assertEqual(parser.GetCurrStatus(), lxra101.lxStatusExternal, "the parse waits where it stood")
        self.assertTrue(parser.ParseCurrSymbol(1))
        self.assertEqual(parser.Parse(), lxra101.lxStatusComplete)

    def test_tree_walk_and_search_of_a_json_document(self):
        parser = self.json_parser('{"a": [1, 2], "b": true}')
        self.assertEqual(parser.parse(), lxra101.lxStatusComplete)
        root = parser.GetRoot()
        document = parser.GetChild(root, 0)
        self.assertEqual(parser.GetLabel(document), "document")
        obj = parser.GetChild(document, 0)
        members = []
        child = parser.GetChild(obj, 0)
        while child:
            members.append(parser.GetValue(parser.GetChild(child, 0)))
            child = parser.GetNextSibling(child)
        self.assertEqual(members, ['"a"', '"b"'])
        self.assertEqual(parser.GetValue(parser.Find("*constant", 0)), "true")
        self.assertEqual(parser.StartSearch("*nothing", 0), 0)

    def test_errors_and_status(self):
        parser = self.json_parser("[1, 2")
        self.assertEqual(parser.parse(), lxra101.lxStatusError)
        self.assertEqual(parser.Status, lxra101.lxStatusError)
        self.assertNotEqual(parser.GetErrorCode(0), 0)
        self.assertEqual(parser.GetErrorCode(99), 0)
        empty = lxra101.Parser()
        self.assertEqual(empty.Parse(), lxra101.lxStatusError)
        self.assertEqual(empty.GetErrorCode(0), 1601)

    def test_arguments_are_checked(self):
        parser = lxra101.Parser()
        with self.assertRaises(TypeError):
            parser.GetLabel("one")
        with self.assertRaises(TypeError):
            parser.GetChild(1)
        with self.assertRaises(OverflowError):
            parser.GetErrorCode(70000)
        with self.assertRaises(AttributeError):
            parser.NoSuchMethod()
        with self.assertRaises(TypeError):
            parser.parse(external=5)
        parser.LXParseEntireInput = True
        self.assertIs(parser.LXParseEntireInput, True)
        self.assertIn("GetNumNodes", dir(parser))
        self.assertEqual(parser.GetAPIVersion(), "1.01")

    def test_grammar_image_from_bytes(self):
        with open(self.json, "rb") as image:
            data = image.read()
        parser = lxra101.Parser()
        self.assertTrue(parser.LoadBinaryGrammar(data))
        self.assertFalse(parser.LoadBinaryGrammar(data[:40]))
        self.assertTrue(parser.LoadBinaryGrammar(data))
        self.assertTrue(parser.SetInputString("[true]"))
        self.assertEqual(parser.parse(), lxra101.lxStatusComplete)
        self.assertEqual(parser.labels(), ["Parse Tree", "document", "array", "constant"])


if __name__ == "__main__":
    unittest.main()
