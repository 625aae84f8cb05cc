#!/usr/bin/env bash
# Copies the form of the top bar's extension that this computer's GNOME
# Shell takes into the user's own extensions folder, where the shell finds
# it at the next login (on Wayland) or at once after Alt+F2 r (on X11).
#   install-for-user.sh BUILT_FOLDER UUID
set -euo pipefail
built=$1
uuid=$2
form=43
if version=$(gnome-shell --version 2>/dev/null); then
    major=${version##* }
    major=${major%%.*}
    if [[ $major =~ ^[0-9]+$ ]] && [ "$major" -ge 45 ]; then
        form=45
    fi
fi
target=${XDG_DATA_HOME:-$HOME/.local/share}/gnome-shell/extensions/$uuid
mkdir -p "$target"
cp "$built/shell-$form/$uuid/extension.js" "$built/shell-$form/$uuid/metadata.json" "$target/"
echo "Installed the GNOME Shell $form form in $target."
echo "GNOME Shell finds it at its next start (log out and in again); then turn it on with"
echo "gnome-extensions enable $uuid, or in the Extensions app."
