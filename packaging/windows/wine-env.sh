# Sourced by the checks that run the Windows programs under Wine: the environment they
# share, and where Debian puts wine and wineserver. WINEPREFIX is the caller's.

# Wine takes the ANSI code page from the locale; this one gives Windows-1252, that of
# a French Windows, which the Linux build uses too.
export LC_ALL=C.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64
# No Mono or Gecko to offer to download: nothing here uses them.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
