// The Python module lxra101: a Parser object with the automation control's methods (by
// their names, through the control's dispatch table), its properties Status and
// LXParseEntireInput, and parse(external=...), which answers the grammar's external
// symbols with a Python callable.
//
//   import lxra101
//   p = lxra101.Parser()
//   p.SetGrammar("json.GMR"); p.SetInputFilename("doc.json")
//   if p.Parse() == lxra101.lxStatusComplete:
//       print([p.GetLabel(n) for n in range(1, p.GetNumNodes() + 1)])

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <new>
#include <string>
#include <vector>

#include "lxra101/lxra_control.h"

namespace {

struct ParserObject {
    PyObject_HEAD LxraControl* control;
};

// A member of the control bound to one parser: calling it invokes the member.
struct MemberObject {
    PyObject_HEAD PyObject* parser;
    long dispid;
};

// Heap types, made when the module is initialised.
PyTypeObject* ParserType = nullptr;
PyTypeObject* MemberType = nullptr;

// Python values to the control's: bool, int, str (UTF-8) and bytes (a grammar image).
bool ToValue(PyObject* object, AutomationValue& value)
{
    if (object == Py_None) {
        value = AutomationValue();
    } else if (PyBool_Check(object)) {
        value = AutomationValue::Bool(object == Py_True);
    } else if (PyLong_Check(object)) {
        const long number = PyLong_AsLong(object);
        if (number == -1 && PyErr_Occurred()) {
            return false;
        }
        value = AutomationValue::Long(number);
    } else if (PyUnicode_Check(object)) {
        Py_ssize_t size = 0;
        const char* text = PyUnicode_AsUTF8AndSize(object, &size);
        if (text == nullptr) {
            return false;
        }
        value = AutomationValue::String(std::string_view(text, static_cast<size_t>(size)));
    } else if (PyBytes_Check(object)) {
        value = AutomationValue::String(
            std::string_view(PyBytes_AS_STRING(object), static_cast<size_t>(PyBytes_GET_SIZE(object))));
    } else {
        PyErr_Format(PyExc_TypeError, "an argument must be int, bool, str or bytes, not %s", Py_TYPE(object)->tp_name);
        return false;
    }
    return true;
}

PyObject* FromValue(const AutomationValue& value)
{
    switch (value.type) {
        case AutomationType::kEmpty:
            Py_RETURN_NONE;
        case AutomationType::kLong:
        case AutomationType::kShort:
            return PyLong_FromLong(value.number);
        case AutomationType::kBool:
            return PyBool_FromLong(value.number);
        case AutomationType::kString:
            // Input text need not be UTF-8: bytes that are not come back as surrogates.
            return PyUnicode_DecodeUTF8(value.text.data(), static_cast<Py_ssize_t>(value.text.size()),
                                        "surrogateescape");
    }
    Py_RETURN_NONE;
}

// Raises the Python exception of a failed invocation; null.
PyObject* RaiseFor(LxResult result, const char* name)
{
    switch (result) {
        case kLxUnknownName:
        case kLxMemberNotFound:
            PyErr_Format(PyExc_AttributeError, "the parser has no member %s", name);
            break;
        case kLxOverflow:
            PyErr_Format(PyExc_OverflowError, "%s: an argument is out of the range of a short", name);
            break;
        case kLxBadParamCount:
            PyErr_Format(PyExc_TypeError, "%s: wrong number of arguments", name);
            break;
        case kLxTypeMismatch:
            PyErr_Format(PyExc_TypeError, "%s: an argument has the wrong type", name);
            break;
        default:
            PyErr_Format(PyExc_RuntimeError, "%s failed (0x%08x)", name, static_cast<unsigned>(result));
            break;
    }
    return nullptr;
}

const DispatchMember* FindMember(long dispid)
{
    for (const DispatchMember& member : LxraDispatchMembers()) {
        if (member.dispid == dispid) {
            return &member;
        }
    }
    return nullptr;
}

PyObject* Invoke(ParserObject* parser, long dispid, InvokeKind kind, PyObject* args)
{
    const DispatchMember* member = FindMember(dispid);
    std::vector<AutomationValue> values(static_cast<size_t>(PyTuple_GET_SIZE(args)));
    for (size_t i = 0; i < values.size(); ++i) {
        if (!ToValue(PyTuple_GET_ITEM(args, static_cast<Py_ssize_t>(i)), values[i])) {
            return nullptr;
        }
    }
    AutomationValue result;
    const LxResult invoked = parser->control->Invoke(dispid, kind, values, result);
    if (invoked != kLxOk) {
        return RaiseFor(invoked, member != nullptr ? member->name : "?");
    }
    return FromValue(result);
}

// Members.

void MemberDealloc(PyObject* self)
{
    PyTypeObject* type = Py_TYPE(self);
    Py_XDECREF(reinterpret_cast<MemberObject*>(self)->parser);
    type->tp_free(self);
    Py_DECREF(type);
}

PyObject* MemberCall(PyObject* self, PyObject* args, PyObject* kwargs)
{
    auto* member = reinterpret_cast<MemberObject*>(self);
    if (kwargs != nullptr && PyDict_Size(kwargs) != 0) {
        PyErr_SetString(PyExc_TypeError, "the parser's methods take positional arguments only");
        return nullptr;
    }
    return Invoke(reinterpret_cast<ParserObject*>(member->parser), member->dispid, InvokeKind::kMethod, args);
}

// The parser.

PyObject* ParserNew(PyTypeObject* type, PyObject*, PyObject*)
{
    auto* self = reinterpret_cast<ParserObject*>(type->tp_alloc(type, 0));
    if (self == nullptr) {
        return nullptr;
    }
    self->control = new (std::nothrow) LxraControl();
    if (self->control == nullptr) {
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    return reinterpret_cast<PyObject*>(self);
}

void ParserDealloc(PyObject* self)
{
    PyTypeObject* type = Py_TYPE(self);
    delete reinterpret_cast<ParserObject*>(self)->control;
    type->tp_free(self);
    Py_DECREF(type);
}

// Methods are looked up in the control's dispatch table; Status and LXParseEntireInput
// read and write the control's properties.
PyObject* ParserGetAttr(PyObject* self, PyObject* name)
{
    PyObject* found = PyObject_GenericGetAttr(self, name);
    if (found != nullptr || !PyErr_ExceptionMatches(PyExc_AttributeError)) {
        return found;
    }
    const char* text = PyUnicode_AsUTF8(name);
    long dispid = 0;
    if (text == nullptr || text[0] == '_' || LxraControl::GetIDOfName(text, dispid) != kLxOk) {
        return nullptr;  // the AttributeError stands
    }
    PyErr_Clear();
    const DispatchMember* member = FindMember(dispid);
    if (member->property) {
        PyObject* none = PyTuple_New(0);
        PyObject* value = Invoke(reinterpret_cast<ParserObject*>(self), dispid, InvokeKind::kPropertyGet, none);
        Py_DECREF(none);
        return value;
    }
    auto* bound = PyObject_New(MemberObject, MemberType);
    if (bound == nullptr) {
        return nullptr;
    }
    Py_INCREF(self);
    bound->parser = self;
    bound->dispid = dispid;
    return reinterpret_cast<PyObject*>(bound);
}

int ParserSetAttr(PyObject* self, PyObject* name, PyObject* value)
{
    const char* text = PyUnicode_AsUTF8(name);
    long dispid = 0;
    if (text != nullptr && LxraControl::GetIDOfName(text, dispid) == kLxOk && FindMember(dispid)->property) {
        if (value == nullptr) {
            PyErr_Format(PyExc_AttributeError, "the property %s cannot be deleted", text);
            return -1;
        }
        PyObject* args = PyTuple_Pack(1, value);
        if (args == nullptr) {
            return -1;
        }
        PyObject* done = Invoke(reinterpret_cast<ParserObject*>(self), dispid, InvokeKind::kPropertyPut, args);
        Py_DECREF(args);
        Py_XDECREF(done);
        return done != nullptr ? 0 : -1;
    }
    return PyObject_GenericSetAttr(self, name, value);
}

PyObject* ParserDir(PyObject* self, PyObject*)
{
    PyObject* names = PyList_New(0);
    if (names == nullptr) {
        return nullptr;
    }
    for (const DispatchMember& member : LxraDispatchMembers()) {
        PyObject* name = PyUnicode_FromString(member.name);
        if (name == nullptr || PyList_Append(names, name) != 0) {
            Py_XDECREF(name);
            Py_DECREF(names);
            return nullptr;
        }
        Py_DECREF(name);
    }
    PyObject* own = PyObject_Dir(reinterpret_cast<PyObject*>(Py_TYPE(self)));
    if (own != nullptr) {
        PyObject* joined = PySequence_InPlaceConcat(names, own);
        Py_DECREF(own);
        Py_DECREF(names);
        return joined;
    }
    Py_DECREF(names);
    return nullptr;
}

// parse(external=None): Parse, and while it stops at an external symbol, external(parser,
// symbol_id, position) answers how many characters the symbol matches there (None or a
// negative number: it does not match). Returns the status of the last Parse: complete,
// error, or a breakpoint's stop (the next parse() goes on from there).
PyObject* ParserParse(PyObject* self, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"external", nullptr};
    PyObject* external = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O", const_cast<char**>(keywords), &external)) {
        return nullptr;
    }
    if (external != Py_None && !PyCallable_Check(external)) {
        PyErr_SetString(PyExc_TypeError, "external must be callable");
        return nullptr;
    }
    ParserInterface& parser = reinterpret_cast<ParserObject*>(self)->control->Parser();
    AutomationValue status;
    for (;;) {
        PyObject* none = PyTuple_New(0);
        PyObject* result = Invoke(reinterpret_cast<ParserObject*>(self), 57, InvokeKind::kMethod, none);
        Py_DECREF(none);
        if (result == nullptr) {
            return nullptr;
        }
        const long code = PyLong_AsLong(result);
        if (code != kParseStatusExternal || external == Py_None) {
            return result;
        }
        Py_DECREF(result);
        PyObject* answer =
            PyObject_CallFunction(external, "Oll", self, parser.GetCurrSymbolID(), parser.GetCurrInputPos());
        if (answer == nullptr) {
            return nullptr;  // the parse stays stopped at the symbol
        }
        long matched = -1;
        if (answer != Py_None) {
            matched = PyLong_AsLong(answer);
            if (matched == -1 && PyErr_Occurred()) {
                Py_DECREF(answer);
                PyErr_SetString(PyExc_TypeError, "external must return an int or None");
                return nullptr;
            }
        }
        Py_DECREF(answer);
        if (matched >= 0) {
            parser.ParseCurrSymbol(matched);
        } else {
            parser.FailCurrSymbol();
        }
    }
}

// labels(): the label of every node in depth-first order, node 1 first.
PyObject* ParserLabels(PyObject* self, PyObject*)
{
    ParserInterface& parser = reinterpret_cast<ParserObject*>(self)->control->Parser();
    const long count = parser.GetNumNodes();
    PyObject* labels = PyList_New(count);
    if (labels == nullptr) {
        return nullptr;
    }
    for (long node = 1; node <= count; ++node) {
        PyObject* label = PyUnicode_DecodeUTF8(
            parser.GetLabel(node), static_cast<Py_ssize_t>(strlen(parser.GetLabel(node))), "surrogateescape");
        if (label == nullptr) {
            Py_DECREF(labels);
            return nullptr;
        }
        PyList_SET_ITEM(labels, node - 1, label);
    }
    return labels;
}

PyMethodDef kParserMethods[] = {
    {"parse", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(ParserParse)), METH_VARARGS | METH_KEYWORDS,
     "parse(external=None) -> status: Parse, answering external symbols with "
     "external(parser, symbol_id, position) -> characters matched, or None"},
    {"labels", ParserLabels, METH_NOARGS, "labels() -> the label of every node, node 1 first"},
    {"__dir__", ParserDir, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT,
                       "lxra101",
                       "The grammar-driven parser runtime: Parser objects with the automation control's methods.",
                       -1,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr};

}  // namespace

PyMODINIT_FUNC PyInit_lxra101()
{
    static PyType_Slot parserSlots[] = {
        {Py_tp_doc, const_cast<char*>("A parser: one grammar, one input, one parse and its tree, with the methods "
                                      "of the automation control (SetGrammar, SetInputString, Parse, GetLabel, ...).")},
        {Py_tp_new, reinterpret_cast<void*>(ParserNew)},
        {Py_tp_dealloc, reinterpret_cast<void*>(ParserDealloc)},
        {Py_tp_getattro, reinterpret_cast<void*>(ParserGetAttr)},
        {Py_tp_setattro, reinterpret_cast<void*>(ParserSetAttr)},
        {Py_tp_methods, kParserMethods},
        {0, nullptr},
    };
    static PyType_Spec parserSpec = {"lxra101.Parser", sizeof(ParserObject), 0, Py_TPFLAGS_DEFAULT, parserSlots};
    static PyType_Slot memberSlots[] = {
        {Py_tp_dealloc, reinterpret_cast<void*>(MemberDealloc)},
        {Py_tp_call, reinterpret_cast<void*>(MemberCall)},
        {0, nullptr},
    };
    static PyType_Spec memberSpec = {"lxra101.ParserMethod", sizeof(MemberObject), 0, Py_TPFLAGS_DEFAULT, memberSlots};
    PyObject* module = PyModule_Create(&kModule);
    if (module == nullptr) {
        return nullptr;
    }
    ParserType = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&parserSpec));
    MemberType = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&memberSpec));
    if (ParserType == nullptr || MemberType == nullptr ||
        PyModule_AddObjectRef(module, "Parser", reinterpret_cast<PyObject*>(ParserType)) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    // The type library's enumerations as module constants.
    for (const LxEnumeration& enumeration : LxraTypeLibrary().enumerations) {
        for (const LxEnumMember& member : enumeration.members) {
            if (PyModule_AddIntConstant(module, member.name, member.value) < 0) {
                Py_DECREF(module);
                return nullptr;
            }
        }
    }
    return module;
}
