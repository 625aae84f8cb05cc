#!/usr/bin/env bash
# Parses both forms of the top bar's extension with node, the one for GNOME
# Shell 45 and later as an ES module (an .mjs copy), and checks that each
# metadata.json is JSON that names the form's shells.
#   forms.sh NODE BUILT_FOLDER SCRATCH_FOLDER
set -euo pipefail
node=$1
built=$2
scratch=$3
uuid=tempelo@brennaforge.org
if ! command -v "$node" >/dev/null; then
    if command -v apt-get >/dev/null; then
        echo "FAILED: node is missing: install it with apt-get install nodejs (./test.sh does)" >&2
        exit 1
    fi
    echo "skipped: node cannot be installed on this machine"
    exit 77
fi
failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}
cp "$built/shell-45/$uuid/extension.js" "$scratch/extension-45.mjs"
check "the GNOME Shell 43 form parses as a script" "$node" --check "$built/shell-43/$uuid/extension.js"
check "the GNOME Shell 45 form parses as an ES module" "$node" --check "$scratch/extension-45.mjs"
check "the GNOME Shell 45 form exports its entry" \
    grep -q '^export default class TempeloExtension extends Extension' "$scratch/extension-45.mjs"
shells() {
    "$node" -e 'const m = JSON.parse(require("fs").readFileSync(process.argv[1]));
        if (m.uuid !== process.argv[2]) process.exit(1);
        console.log(m["shell-version"].join(" "));' "$1" "$uuid"
}
check "the GNOME Shell 43 form is for 43 and 44" test "$(shells "$built/shell-43/$uuid/metadata.json")" = "43 44"
check "the GNOME Shell 45 form is for 45 and later" \
    test "$(shells "$built/shell-45/$uuid/metadata.json")" = "45 46 47 48"
[ "$failures" -eq 0 ]
