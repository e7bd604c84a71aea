#!/usr/bin/env bash
# The updater's demonstration, run by "./kit demo [PARAMETER]": a central database on the
# embedded default (SQLite) prepared with torvik-publish, an application folder with
# ExecTorvik, its INI file and a small demo application, then three runs of
#   ExecTorvik Demo PARAMETER
# the first updating, the second finding nothing, the third picking up a version
# published in between, and a fourth refusing a component changed in the central database
# after it was signed. The deployment is signed: releases are published with the demo's
# private key and the updater (built by ./kit demo with the demo's deployment) checks
# every component against its public key, requiring signatures. With a display the real
# windows show; otherwise console mode answers yes.
set -euo pipefail

BUILD="$1"
SIGNED_BUILD="$2"  # the updater built with the demo's deployment (public key, signatures required)
PARAMETER="${3:-123}"
KEY="$SIGNED_BUILD/demo.key"
SOURCE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
DEMO="$BUILD/demo"
APP="$DEMO/app"
DATABASE="$DEMO/central/central.db"

say() { printf '\n== %s\n' "$*"; }
lines_of() { if [[ -e "$1" ]]; then wc -l < "$1"; else echo 0; fi; }
step() { printf '   %s\n' "$*"; }

# The application as a release: the script with its version.
application() {  # application VERSION FILE
    sed "s/@VERSION@/$1/g" "$SOURCE/demo_application.sh.in" > "$2"
    chmod 755 "$2"
}

publish() {
    "$BUILD/updater/torvik-publish" "$@" --server TorvikDemo --database "$DATABASE"
}

# Every release is signed with the demo's private key.
release() {  # release FILE OPTIONS...
    publish add "$@" --key "$KEY"
}

# ExecTorvik is done when it ends; the application it started runs on its own, so the
# demo waits (at most ten seconds) for the line it writes.
run_updater() {  # run_updater TITLE
    local before after started ended
    before="$(lines_of "$APP/launched.log")"
    say "$1"
    step "ExecTorvik Demo $PARAMETER"
    started="$(date +%s%N)"
    local status=0
    (cd "$APP" && ./ExecTorvik Demo "$PARAMETER") || status=$?
    ended="$(date +%s%N)"
    step "ExecTorvik ended with status $status after $(( (ended - started) / 1000000 )) ms"
    for _ in $(seq 100); do
        after="$(lines_of "$APP/launched.log")"
        if (( after > before )); then
            break
        fi
        sleep 0.1
    done
    if (( after <= before )); then
        echo "demo: the application was not started" >&2
        exit 1
    fi
}

show_state() {
    step "versions recorded in Demo.ini:"
    sed -n '/^\[Componentes\]/,/^\[/p' "$APP/Demo.ini" | tr -d '\r' | grep -v '^\[' | sed 's/^/      /'
    if [[ -e "$APP/Executar.bat" ]]; then
        step "Executar.bat is still in the folder"
    else
        step "Executar.bat: run and deleted ($(lines_of "$APP/post-update.log") run(s) so far)"
    fi
}

rm -rf "$DEMO"
mkdir -p "$DEMO/central" "$DEMO/release" "$APP" "$DEMO/registry"

# The demo's own ODBC data source and registry store: nothing of the user's is touched.
cat > "$DEMO/odbc.ini" <<INI
[TorvikDemo]
Driver=SQLite3
Description=The central database of the updater's demonstration
INI
export ODBCINI="$DEMO/odbc.ini"
export TORVIK_REGISTRY_DIR="$DEMO/registry"
export TORVIK_ANSWERS=yes  # used only in console mode
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    export TORVIK_UI=console
fi

say "Publishing the releases into a new central database ($DATABASE)"
publish init
application 1.0.1 "$DEMO/release/Demo.exe"
step "signed with $KEY; the updater's deployment holds $(grep '^public_key' "$SIGNED_BUILD/demo.key.pub")"
release "$DEMO/release/Demo.exe" --version 01.000.00001 --notes "Primeira versão da aplicação." --date 2026-01-12
application 1.0.2 "$DEMO/release/Demo.exe"
release "$DEMO/release/Demo.exe" --version 01.000.00002 \
    --notes $'Nova tela de pedidos.\r\nRelatório de vendas por região.' --date 2026-02-03
release "$SOURCE/Leia-me.txt" --version 01.000.00001 --notes "Instruções." --package --date 2026-02-03
release "$SOURCE/Executar.bat" --version 01.000.00001 --notes "Script de atualização." --date 2026-02-03
publish list

say "The application folder ($APP)"
cp "$SIGNED_BUILD/updater/ExecTorvik" "$SIGNED_BUILD/updater/regedit" "$APP/"
application 1.0.1 "$APP/Demo.exe"
printf '[Conexao Default]\r\nservidor=TorvikDemo\r\nbanco de dados=%s\r\n\r\n[Conexao Binarios]\r\nservidor=TorvikDemo\r\nbanco de dados=%s\r\n\r\n[Componentes]\r\nDemo.exe=01.000.00001\r\n' \
    "$DATABASE" "$DATABASE" > "$APP/Demo.ini"
ls -l "$APP" | sed 's/^/    /'
if [[ "${TORVIK_UI:-}" == console ]]; then
    step "no display: console mode, every question answered yes"
else
    step "with a display: the versions dialog and the progress window appear; choose \"Atualizar Sistema\""
fi

run_updater "First run: Demo.exe is outdated, Leia-me.txt and Executar.bat are new"
show_state
step "the folder now (Leia-me.txt came restored from its package):"
ls -l "$APP" | sed 's/^/      /'

run_updater "Second run: nothing to update, the application starts at once"
show_state

say "A new version is published"
application 1.0.3 "$DEMO/release/Demo.exe"
release "$DEMO/release/Demo.exe" --version 01.000.00003 --notes "Correção no cálculo de descontos."

run_updater "Third run: the new version is picked up"
show_state
step "the application's own log (version, parameter):"
sed 's/^/      /' "$APP/launched.log"

say "Someone who can write the central database changes a signed component"
application 1.0.4 "$DEMO/release/Demo.exe"
release "$DEMO/release/Demo.exe" --version 01.000.00004 --notes "Versão assinada."
python3 - "$DATABASE" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
code = db.execute("SELECT Cod_Componente_Desktop FROM FW_COMPONENTES_DESKTOP WHERE Nome_Componente_Desktop = 'Demo.exe'").fetchone()[0]
db.execute("UPDATE Fw_Conteudos_Binarios SET Conteudo_Binario = ? WHERE Cod_Conteudo_Binario = ? AND Tipo_Conteudo_Binario = 105",
           (b"#!/bin/sh\necho 'not the published program'\n", code))
db.commit()
PY
step "the stored Demo.exe 01.000.00004 was replaced after it was signed"
before_refusal="$(sha256sum "$APP/Demo.exe")"
run_updater "Fourth run: the changed component is refused, the old one stays and starts"
show_state
if [[ "$(sha256sum "$APP/Demo.exe")" == "$before_refusal" ]]; then
    step "Demo.exe is still the signed 01.000.00003 it was"
else
    echo "demo: the changed Demo.exe was installed" >&2
    exit 1
fi
