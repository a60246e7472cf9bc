#!/usr/bin/python3
"""onde2carnet.exe keeps a Radicale book in step, under Wine, as the Linux program does.

    envoi_radicale.py WINE ONDE2CARNET_EXE ONDE2CARNET_LINUX EXTRACTION

A Radicale of the tests' harness on the loopback: the Windows program makes the first send
and an unchanged re-run; each prints the same counts line as the Linux program does on a
book of its own. Exit 0 when all agree; what differs is printed.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "enligne"))
import serveurs  # noqa: E402


def bilan(commande, carnet, mot_de_passe, extraction):
    env = dict(os.environ, ONDE_MOT_DE_PASSE=mot_de_passe)
    r = subprocess.run(commande + [f"--envoyer={carnet}", "--utilisateur=secretariat",
                                   extraction], capture_output=True, env=env, timeout=600)
    sortie = r.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    lignes = [l for l in sortie.splitlines() if l.startswith("Carnet en ligne")]
    return r.returncode, lignes, r.stderr.decode("utf-8", "replace")


def main():
    wine, exe, linux, extraction = sys.argv[1:5]
    fenetres = subprocess.run([wine, "winepath", "-w", extraction], capture_output=True,
                              timeout=120).stdout.decode().strip()
    echecs = 0
    with serveurs.Radicale() as radicale:
        carnet_windows = radicale.nouveau_carnet("windows")
        carnet_linux = radicale.nouveau_carnet("linux")
        for tour in ("premier envoi", "envoi inchangé"):
            attendu = bilan([linux], carnet_linux, radicale.mot_de_passe, extraction)
            obtenu = bilan([wine, exe], carnet_windows, radicale.mot_de_passe, fenetres)
            if attendu[0] != 0 or obtenu[:2] != attendu[:2]:
                echecs += 1
                print(f"{tour} : Windows {obtenu[:2]} {obtenu[2]!r}, Linux {attendu[:2]}")
            else:
                print(f"{tour} : {obtenu[1][0]}")
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
