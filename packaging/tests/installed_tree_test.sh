#!/usr/bin/env bash
# The kit installed from a built tree into a scratch prefix (nothing is rebuilt): the
# layout, the libraries' SONAMEs and fixed-name links, nothing internal, a host program
# built out of the tree through the CMake package and through pkg-config and run, and the
# manual pages found by man.
# usage: installed_tree_test.sh BUILD_DIR HOST_SOURCE_DIR
set -euo pipefail
build="$1" host_source="$2"
source "$(dirname "${BASH_SOURCE[0]}")/tree_checks.sh"
prefix="$scratch/prefix"

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; exit 1; }

# Layout: what a user and a host developer look for.
for path in bin/ExecTorvik bin/regedit bin/encipher bin/torvik-pack bin/torvik-publish bin/torvik-render-windows \
        bin/lxra bin/kestrix-capture bin/kestrix-extract bin/kestrix-eval bin/kestrix-identify bin/kestrix-convert \
        bin/fenrax-extract bin/terminal-sim bin/netlinker-host \
        lib/libKestrixVirtualReader.so lib/libdactis.so \
        include/kestrix/kestrix.h include/fenrax/fenrax.h include/lxra101/lxra101.h include/lxra101/lexora_api.h \
        include/seriallink/netlinker.h include/seriallink/rflinker.h \
        share/java/dactis.jar share/lxra101/grammars/json.GMR share/lxra101/grammars/json.lxg \
        share/doc/torvik-kit/examples/javabridge/com/zembra/dactis/example/CaptureExample.java \
        share/man/man1/torvik-pack.1 share/man/man1/ExecTorvik.1 share/man/man1/kestrix-convert.1 \
        lib/cmake/TorvikKit/TorvikKitConfig.cmake lib/pkgconfig/kestrix.pc; do
    [[ -e "$prefix/$path" ]] || fail "$path is not installed"
done

# Every kit library: libName.so -> libName.so.1 -> the versioned file, whose SONAME is libName.so.1.
for name in KestrixDLL Fenrax Lxra101 netlinker rflinker DactisJava; do
    library="$prefix/lib/lib$name.so"
    soname="$(objdump -p "$library" 2>/dev/null | awk '$1 == "SONAME" { print $2 }')"
    [[ "$soname" == "lib$name.so.1" ]] || fail "lib$name.so has SONAME '$soname', not lib$name.so.1"
    [[ -L "$library" && -L "$prefix/lib/lib$name.so.1" ]] || fail "lib$name.so and lib$name.so.1 are not links"
done

check_programs_start "$prefix"
check_libraries_resolve "$prefix"
check_link_host_finds_its_library "$prefix"
check_python_module "$prefix"

# Nothing internal: no static libraries, test support, generators or other folders' headers.
internal="$(cd "$prefix" && find . \( -name '*.a' -o -name '*test*' -o -name '*generate*' -o -name 'fpsynth*' \
        -o -path './include/base*' -o -path './include/dactis*' \) -print)"
[[ -z "$internal" ]] || fail "internal files installed: $internal"

# A host program out of the tree, through the CMake package and through pkg-config.
if cmake -S "$host_source" -B "$scratch/host-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        >"$scratch/host.log" 2>&1 && cmake --build "$scratch/host-cmake" >>"$scratch/host.log" 2>&1; then
    "$scratch/host-cmake/host" >/dev/null || fail "the host built through the CMake package does not run"
else
    cat "$scratch/host.log"
    fail "the host does not build through the CMake package"
fi
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
if flags="$(pkg-config --cflags --libs kestrix fenrax lxra101 netlinker)" &&
        c++ -std=c++20 -o "$scratch/host-pkg-config" "$host_source/host.cpp" $flags; then
    "$scratch/host-pkg-config" >/dev/null || fail "the host built through pkg-config does not run"
else
    fail "the host does not build through pkg-config"
fi
for module in rflinker dactisjava; do
    pkg-config --exists "$module" || fail "pkg-config does not know $module"
done

# The manual pages, as man finds them in the installed tree.
for program in torvik-pack lxra netlinker-host; do
    page="$(MANPATH="$prefix/share/man" man -w "$program" 2>/dev/null)" || true
    [[ "$page" == "$prefix/share/man/man1/$program.1" ]] || fail "man does not find $program in the installed tree"
done
[[ "$(MANPATH="$prefix/share/man" MANWIDTH=80 man torvik-pack 2>/dev/null)" == *"TORVIK-PACK CREATE"* ]] ||
    fail "the manual page of torvik-pack does not describe its create command"

finish "the installed tree is complete, and a host builds and runs against it"
