#!/usr/bin/python3
"""onde2carnet.exe keeps a Radicale book in step, under Wine, as the Linux program does.

    envoi_radicale.py envoi WINE ONDE2CARNET_EXE ONDE2CARNET_LINUX EXTRACTION
    envoi_radicale.py trousseau WINE ONDE2CARNET_EXE ONDE2CARNET_LINUX EXTRACTION MEMORISER_EXE
    envoi_radicale.py fenetre WINE FENETRE_EXE ONDE2CARNET_LINUX EXTRACTION

A Radicale of the tests' harness on the loopback. envoi: the Windows program makes the
first send and an unchanged re-run; each prints the same counts line as the Linux program
does on a book of its own. trousseau: the password from the keyring, Wine's Credential
Manager, as a user who saved it once: put there by MEMORISER_EXE (the programs' own keyring
library, under the key the program reads), no ONDE_MOT_DE_PASSE, stdin no console; the
first send prints the Linux first send's counts, and the password is nowhere in clear in
the Wine prefix (WINEPREFIX). fenetre: the window, driven through its controls
(tests/ui/fenetre_enligne.cpp, on Windows' own platform: DISPLAY is an X server), makes the
first send and an unchanged re-run with the Linux program's counts. Its keyring is left out:
under Wine 8.0 a window that memorises or forgets a password sometimes ends with a page
fault inside the heap allocator of Wine's ntdll, cause not found yet
(packaging/windows/README.md). Exit 0 when all agree; what differs is printed.
"""

import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "enligne"))
import serveurs  # noqa: E402


# mot_de_passe None: none in the environment, the keyring's or none at all.
def bilan(commande, carnet, mot_de_passe, extraction):
    env = dict(os.environ)
    env.pop("ONDE_MOT_DE_PASSE", None)
    if mot_de_passe is not None:
        env["ONDE_MOT_DE_PASSE"] = mot_de_passe
    r = subprocess.run(commande + [f"--envoyer={carnet}",
                                   f"--utilisateur={serveurs.UTILISATEUR}", extraction],
                       stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=600)
    sortie = r.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    lignes = [l for l in sortie.splitlines() if l.startswith("Carnet en ligne")]
    return r.returncode, lignes, r.stderr.decode("utf-8", "replace")


def trousseau(wine, memoriser, carnet, mot_de_passe=None):
    """Stores the password for the book's server and user, the key the programs read (forgets
    it when None); the error, if any."""
    if mot_de_passe is None:
        args, entree = ["--oublier", carnet, serveurs.UTILISATEUR], b""
    else:
        args, entree = [carnet, serveurs.UTILISATEUR], (mot_de_passe + "\n").encode()
    r = subprocess.run([wine, memoriser] + args, input=entree, capture_output=True,
                       timeout=120)
    return None if r.returncode == 0 else r.stderr.decode("utf-8", "replace").strip()


def en_clair(prefixe, mot_de_passe):
    """The files of the Wine prefix that hold the password in clear: its bytes in UTF-8 or
    UTF-16, or, in a registry file, the hex of a binary value (lines joined back)."""
    formes = [mot_de_passe.encode("utf-8"), mot_de_passe.encode("utf-16-le")]
    hexa = [",".join(f"{o:02x}" for o in f).encode() for f in formes]
    trouves = []
    # the user folders are links to a home folder that is not the prefix's: not followed
    for dossier, _, fichiers in os.walk(prefixe):
        for nom in fichiers:
            chemin = os.path.join(dossier, nom)
            if os.path.islink(chemin) or not os.path.isfile(chemin):
                continue
            with open(chemin, "rb") as f:
                octets = f.read()
            cherches = formes
            if nom.endswith(".reg"):
                octets = re.sub(rb"\\\r?\n\s*", b"", octets)
                cherches = formes + hexa
            if any(c in octets for c in cherches):
                trouves.append(os.path.relpath(chemin, prefixe))
    return trouves


def envoi(commande, linux, extraction, fenetres, qui=""):
    """The Windows client `commande` keeps its own book in step as the Linux program keeps
    another: the same counts lines, first send and unchanged re-run."""
    echecs = 0
    with serveurs.Radicale() as radicale:
        carnet_windows = radicale.nouveau_carnet("windows")
        carnet_linux = radicale.nouveau_carnet("linux")
        for tour in ("premier envoi", "envoi inchangé"):
            attendu = bilan([linux], carnet_linux, radicale.mot_de_passe, extraction)
            obtenu = bilan(commande, carnet_windows, radicale.mot_de_passe, fenetres)
            if attendu[0] != 0 or obtenu[:2] != attendu[:2]:
                echecs += 1
                print(f"{qui}{tour} : Windows {obtenu[:2]} {obtenu[2]!r}, Linux {attendu[:2]}")
            else:
                print(f"{qui}{tour} : {obtenu[1][0]}")
    return echecs


def mot_de_passe_du_trousseau(wine, exe, linux, extraction, fenetres, memoriser):
    echecs = 0
    with serveurs.Radicale() as radicale:
        attendu = bilan([linux], radicale.nouveau_carnet("linux"), radicale.mot_de_passe,
                        extraction)
        carnet = radicale.nouveau_carnet("trousseau")
        # Nothing in the keyring yet: refused, so that a success below is the keyring's.
        sans = bilan([wine, exe], carnet, None, fenetres)
        if sans[0] == 0 or radicale.lister(carnet):
            echecs += 1
            print(f"sans mot de passe : accepté {sans[:2]}")
        erreur = trousseau(wine, memoriser, carnet, radicale.mot_de_passe)
        if erreur:
            echecs += 1
            print(f"trousseau : le mot de passe n'a pas été enregistré ({erreur})")
        else:
            obtenu = bilan([wine, exe], carnet, None, fenetres)
            if attendu[0] != 0 or obtenu[0] != 0 or obtenu[1] != attendu[1]:
                echecs += 1
                print(f"premier envoi : Windows {obtenu[:2]} {obtenu[2]!r}, "
                      f"Linux {attendu[:2]}")
            elif radicale.mot_de_passe in obtenu[2]:
                echecs += 1
                print("premier envoi : le programme a écrit le mot de passe")
            else:
                print(f"premier envoi : {obtenu[1][0]}")
        # The registry is written to its files once the wineserver has stopped.
        wineserver = os.path.join(os.path.dirname(wine), "wineserver")
        if not os.access(wineserver, os.X_OK):
            wineserver = shutil.which("wineserver")
        subprocess.run([wineserver, "-w"], timeout=120)
        fichiers = en_clair(os.environ["WINEPREFIX"], radicale.mot_de_passe)
        if fichiers:
            echecs += 1
            print(f"mot de passe en clair dans le préfixe Wine : {', '.join(fichiers)}")
        else:
            print("mot de passe nulle part en clair dans le préfixe Wine")
        erreur = trousseau(wine, memoriser, carnet)
        if erreur:
            echecs += 1
            print(f"trousseau : le mot de passe n'a pas été oublié ({erreur})")
    return echecs


def main():
    groupe, wine, exe, linux, extraction = sys.argv[1:6]
    fenetres = subprocess.run([wine, "winepath", "-w", extraction], capture_output=True,
                              timeout=120).stdout.decode().strip()
    if groupe == "envoi":
        echecs = envoi([wine, exe], linux, extraction, fenetres)
    elif groupe == "fenetre":
        reglages = subprocess.run([wine, "winepath", "-w", sys.argv[6]], capture_output=True,
                                  timeout=120).stdout.decode().strip()
        echecs = envoi([wine, exe, f"--reglages={reglages}"], linux, extraction, fenetres,
                       "fenêtre, ")
    else:
        echecs = mot_de_passe_du_trousseau(wine, exe, linux, extraction, fenetres, sys.argv[6])
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
