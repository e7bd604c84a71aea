# Checks of an installed tree shared by the install and package tests (sourced): a scratch
# folder removed on exit, failures counted as they are found and reported at the end.

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# finish SUCCESS_TEXT: exits 1 after any failure, else says SUCCESS_TEXT.
finish() {
    if ((failures > 0)); then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "$1"
}

# check_programs_start PREFIX: every program in PREFIX/bin answers --help with exit 0
# without a display (the updater's windows are not opened by --help).
check_programs_start() {
    local program
    for program in "$1"/bin/*; do
        QT_QPA_PLATFORM=offscreen timeout 30 "$program" --help >/dev/null 2>&1 </dev/null ||
            fail "$(basename "$program") --help does not start from the installed tree"
    done
}

# check_libraries_resolve PREFIX: every shared library in PREFIX/lib (and below) finds
# every library it needs and resolves every symbol (ldd -r). Python modules take their
# interpreter's symbols when imported: check_python_module tries them.
check_libraries_resolve() {
    local library report
    while read -r library; do
        report="$(ldd -r "$library" 2>&1)" || { fail "ldd -r $library failed: $report"; continue; }
        if grep -E 'not found|undefined symbol' <<<"$report" >/dev/null; then
            fail "$library does not resolve: $(grep -E 'not found|undefined symbol' <<<"$report" | head -3)"
        fi
    done < <(find "$1/lib" -path '*/python3*' -prune -o -name '*.so*' -type f -print)
}

# check_link_host_finds_its_library PREFIX: netlinker-host loads libnetlinker.so from the
# installed tree (and so gets as far as the port it is given).
check_link_host_finds_its_library() {
    local errors
    errors="$(timeout 10 "$1/bin/netlinker-host" /dev/kit-no-such-port 1 2>&1 >/dev/null)" || true
    [[ "$errors" == *"cannot open /dev/kit-no-such-port"* ]] ||
        fail "netlinker-host does not load its library from the installed tree: $errors"
}

# check_python_module PREFIX: the system's python3 imports the runtime's module from the
# tree and parses with the tree's runtime and grammars, through the installed example.
check_python_module() {
    local labels
    printf '{"kit": [1, 2]}\n' >"$scratch/sample.json"
    labels="$(PYTHONPATH="$1/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 \
            "$1/share/doc/torvik-kit/examples/lxra101/print_labels.py" \
            "$1/share/lxra101/grammars/json.GMR" "$scratch/sample.json" 2>&1)" || true
    [[ "$labels" == *$'document\nobject\nmember\nstring\narray\nnumber\nnumber'* ]] ||
        fail "the Python module does not parse with the tree's runtime: $labels"
}
