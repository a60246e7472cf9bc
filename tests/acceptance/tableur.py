#!/usr/bin/python3
"""The workbook of contacts without e-mail, opened by a real spreadsheet program.

onde2carnet --sans-mel=….xlsx writes the list from tests/data/acceptance/sans_mel.csv
(accented names, phones with a leading 0 or written "+33 6 …", an address that starts
with "="); LibreOffice Calc (soffice, headless) converts the workbook to a UTF-8 CSV, and
every row must be the one written by hand below: text kept as text, never a number or a
formula, the phones in pairs. Printed by Calc to PDF, the list takes one A4 landscape
page (pdfinfo, poppler-utils).

Environment (set by CTest): ONDE2CARNET, ONDE_DONNEES. Exits with status 77 (CTest:
skipped) and says why when soffice is missing.
"""

import csv
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

IGNORE = 77

ATTENDU = [
    ["Nom", "Enfants", "Classe", "Téléphone domicile", "Téléphone portable",
     "Téléphone travail", "Adresse", "Code postal", "Commune"],
    ["GRÉGOIRE Anaïs (Mme)", "GRÉGOIRE Léon (CP) *   () *   ()", "CP", "", "06 11 22 33 44",
     "", "7 rue de la Forêt", "07000", "Privas"],
    ["ÇELIK Noël (M.)", "ÇELIK Zoé (CE2) *   () *   ()", "CE2", "04 72 00 00 01",
     "+33 6 11 22 33 44", "+33 4 72 00 00 02", "12 bis rue du Pré", "69001", "Lyon"],
    ["ŒUVRE Émile (M.)", "ŒUVRE Inès (CM1) *   () *   ()", "CM1", "04 74 00 00 04", "", "",
     "=2+3 chemin des Écoliers", "01000", "Bourg-en-Bresse"],
]

# Calc's CSV filter: ";" between fields, '"' around them, UTF-8 (76), from the first row.
FILTRE_CSV = "csv:Text - txt - csv (StarCalc):59,34,76,1"


def variable(nom):
    valeur = os.environ.get(nom)
    if not valeur:
        sys.exit(f"{nom} n'est pas défini : lancez ce test par ctest.")
    return Path(valeur)


def imprimer(soffice, profil, classeur, tmp):
    """What is wrong with the workbook printed by Calc to PDF; None when it is one A4
    landscape page."""
    conversion = [soffice, f"-env:UserInstallation={profil}", "--headless", "--norestore",
                  "--convert-to", "pdf", "--outdir", str(tmp / "pdf"), str(classeur)]
    fin = subprocess.run(conversion, capture_output=True, text=True, timeout=300,
                         env={**os.environ, "HOME": str(tmp)})
    pdf = tmp / "pdf" / "sans_mel.pdf"
    if fin.returncode != 0 or not pdf.exists():
        return f"LibreOffice n'a pas imprimé le classeur ({fin.returncode}) :\n{fin.stdout}{fin.stderr}"
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, timeout=60)
    champs = dict(ligne.split(":", 1) for ligne in info.stdout.splitlines() if ":" in ligne)
    pages = champs.get("Pages", "").strip()
    taille = champs.get("Page size", "").split()
    if pages != "1" or len(taille) < 3:
        return f"{pages or '?'} page(s) imprimée(s) au lieu d'une :\n{info.stdout}"
    largeur, hauteur = float(taille[0]), float(taille[2])
    # A4 landscape: 842 x 595 points
    if abs(largeur - 842) > 2 or abs(hauteur - 595) > 2:
        return f"page de {largeur} x {hauteur} points au lieu d'un A4 en paysage (842 x 595)"
    return None


def main():
    soffice = shutil.which("soffice")
    if not soffice:
        print("IGNORÉ : soffice absent (paquet libreoffice-calc-nogui) ; "
              "scripts/acceptance-setup.sh l'installe")
        return IGNORE
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        classeur = tmp / "sans_mel.xlsx"
        commande = [str(variable("ONDE2CARNET")), f"--sans-mel={classeur}",
                    str(variable("ONDE_DONNEES") / "sans_mel.csv"), str(tmp / "carnet.ldif")]
        fin = subprocess.run(commande, capture_output=True, text=True, timeout=120)
        if fin.returncode != 0:
            print(f"ÉCHEC : {' '.join(commande)} ({fin.returncode}) :\n{fin.stdout}{fin.stderr}")
            return 1
        # a profile of its own: no user's settings, no other instance to hand the work to
        profil = (tmp / "profil").as_uri()
        conversion = [soffice, f"-env:UserInstallation={profil}", "--headless", "--norestore",
                      "--convert-to", FILTRE_CSV, "--outdir", str(tmp / "csv"), str(classeur)]
        fin = subprocess.run(conversion, capture_output=True, text=True, timeout=300,
                             env={**os.environ, "HOME": str(tmp)})
        lu = tmp / "csv" / "sans_mel.csv"
        if fin.returncode != 0 or not lu.exists():
            print(f"ÉCHEC : LibreOffice n'a pas converti le classeur ({fin.returncode}) :\n"
                  f"{fin.stdout}{fin.stderr}")
            return 1
        with open(lu, encoding="utf-8", newline="") as f:
            lignes = list(csv.reader(f, delimiter=";", quotechar='"'))
        impression = imprimer(soffice, profil, classeur, tmp)
    echec = 0
    if impression:
        print(f"ÉCHEC : {impression}")
        echec = 1
    if len(lignes) != len(ATTENDU):
        print(f"ÉCHEC : {len(lignes)} lignes lues, {len(ATTENDU)} attendues")
        echec = 1
    for numero, (voulue, lue) in enumerate(zip(ATTENDU, lignes), start=1):
        if voulue != lue:
            print(f"ÉCHEC : ligne {numero}\n  attendue : {voulue}\n  lue      : {lue}")
            echec = 1
    if not echec:
        print(f"Classeur lu par LibreOffice Calc : {len(lignes)} lignes identiques")
    return echec


sys.exit(main())
