#!/bin/sh
# Runs the keyring's test program against a Secret Service of its own: a private D-Bus
# session, a private HOME and XDG folders, gnome-keyring-daemon (secrets only) unlocked
# with a test password on its stdin. The user's own keyring is never reached.
#   trousseau_prive.sh TEST_PROGRAM            the keyring's tests, then the same with no bus
#   trousseau_prive.sh --commande CMD [ARG…]    any command inside such a session
set -eu
commande=
if [ "$1" = "--commande" ]; then
  shift
  commande=1
fi
programme=$1
for outil in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$outil" >/dev/null; then
    echo "IGNORÉ : $outil absent (scripts/setup.sh)"
    exit 77
  fi
done

prive=$(mktemp -d /tmp/onde-trousseau.XXXXXX)
trap 'rm -rf "$prive"' EXIT INT TERM
# everything but the sockets under HOME, which the test searches for the password
mkdir -p "$prive/home/.config" "$prive/home/.local/share" "$prive/home/.cache" "$prive/run"
chmod 700 "$prive/run"
export HOME="$prive/home" XDG_CONFIG_HOME="$prive/home/.config" \
       XDG_DATA_HOME="$prive/home/.local/share" XDG_CACHE_HOME="$prive/home/.cache" \
       XDG_RUNTIME_DIR="$prive/run"
unset DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
# no desktop named: QtKeychain then asks the Secret Service (libsecret)
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION

# no exec below: the trap must still remove the private folder
if [ -n "$commande" ]; then
  export ONDE_TROUSSEAU_PRIVE=1
  statut=0
  dbus-run-session -- sh -c '
    printf "%s" "essai-trousseau" |
      gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' sh "$@" || statut=$?
  exit $statut
fi

# First with no bus at all: the program must say so, in French, and go on.
DBUS_SESSION_BUS_ADDRESS="unix:path=$prive/run/personne" \
  "$programme" --gtest_filter='SansTrousseau.*'

# Then against the private Secret Service.
statut=0
dbus-run-session -- sh -c '
  printf "%s" "essai-trousseau" |
    gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$0" --gtest_filter="-SansTrousseau.*"' "$programme" || statut=$?
exit $statut
