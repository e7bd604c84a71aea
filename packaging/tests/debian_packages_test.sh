#!/usr/bin/env bash
# The Debian packages made from a built tree (CPack, nothing is rebuilt), unpacked together
# into a scratch root (dpkg -x): each deliverable group is there, no file is in two
# packages, every program starts, every library resolves all its symbols, the manual pages
# are found, and the run-time dependencies name no build or test package.
# usage: debian_packages_test.sh BUILD_DIR
set -euo pipefail
build="$1"
source "$(dirname "${BASH_SOURCE[0]}")/tree_checks.sh"
root="$scratch/root"

if ! (cd "$build" && cpack --config CPackConfig.cmake -B "$scratch/packages") >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    exit 1
fi

runtime_packages=(torvik-updater torvik-fingerprint torvik-parser torvik-seriallink torvik-javabridge)
mkdir -p "$root"
for package in "${runtime_packages[@]}" torvik-kit-dev; do
    deb=("$scratch/packages/${package}_"*.deb)
    if [[ ! -f "${deb[0]}" ]]; then
        fail "$package was not made"
        continue
    fi
    dpkg-deb -x "${deb[0]}" "$root"
    dpkg-deb -c "${deb[0]}" | awk '$1 !~ /^d/ { print $6 }' >>"$scratch/files"
    depends="$(dpkg-deb -f "${deb[0]}" Depends)"
    # Run time needs no compiler, headers, test framework or test servers.
    if grep -E -- '-dev\b|gtest|gmock|clang|postgresql|pyftpdlib|xvfb|openjdk' <<<"$depends" >/dev/null &&
            [[ "$package" != torvik-kit-dev ]]; then
        fail "$package depends on a build or test package: $depends"
    fi
    if [[ "$package" != torvik-kit-dev && "$depends" != *libc6* ]]; then
        fail "$package has no run-time dependencies from dpkg-shlibdeps: $depends"
    fi
done
duplicated="$(sort "$scratch/files" | uniq -d)"
[[ -z "$duplicated" ]] || fail "files in more than one package: $duplicated"
dev_depends="$(dpkg-deb -f "$scratch/packages"/torvik-kit-dev_*.deb Depends 2>/dev/null || true)"
for package in torvik-fingerprint torvik-parser torvik-seriallink torvik-javabridge; do
    [[ "$dev_depends" == *"$package"* ]] || fail "torvik-kit-dev does not depend on $package"
done

# The fixed-name links travel with the libraries, not with the development files.
for name in KestrixDLL Fenrax Lxra101 netlinker rflinker DactisJava; do
    grep -qx "./usr/lib/lib$name.so" "$scratch/files" || fail "lib$name.so is in no package"
done

check_programs_start "$root/usr"
check_libraries_resolve "$root/usr"
check_link_host_finds_its_library "$root/usr"
check_python_module "$root/usr"
page="$(MANPATH="$root/usr/share/man" man -w torvik-pack 2>/dev/null)" || true
[[ "$page" == "$root/usr/share/man/man1/torvik-pack.1"* ]] || fail "man does not find torvik-pack in the packages"

finish "the Debian packages unpack into a working kit"
