#!/usr/bin/python3
"""The contacts for Outlook, read back by a real importer and a real spreadsheet.

onde2carnet writes, in one run, the vCard book and the two files for Outlook (--outlook,
the classic Outlook in French; --outlook-web, Outlook.com and the new Outlook), from the
examples and from fixtures with accents, commas, Polish and Vietnamese names.

- Roundcube's contacts importer (Debian's roundcube-core: its rcube_csv2vcard with the
  fr_FR and en_US maps it ships, run by php-cli through roundcube.php) must map every
  column of each file by itself, and make, contact by contact and in the same order, the
  names, e-mail, phones and address that the same importer reads from the vCard book, and
  the classes of the children (as the book's notes name them) as categories.
- LibreOffice Calc must read each file with its columns where Python's csv module finds
  them, and every accent: the names as the vCard book has them.

Where a file cannot carry a value as the book does, what it carries instead is written by
hand below: a letter that Windows-1252 lacks, a comma the web import cannot take.

Environment (set by CTest): ONDE2CARNET, ONDE_EXEMPLES, ONDE_DONNEES, ONDE_ROUNDCUBE (the
folder where scripts/acceptance-setup.sh unpacks roundcube-core). Exits with status 77
(CTest: skipped) and says why when php or Roundcube is missing; Calc's part is skipped
alone without soffice.
"""

import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ICI = Path(__file__).resolve().parent
IGNORE = 77
PHP = Path("/usr/bin/php")

# What the French file carries for a value of the vCard book that Windows-1252 cannot
# write: each letter it lacks as the nearest one it has.
EN_WINDOWS_1252 = {
    "ŁUKASZEWSKA-WÓJCIK": "LUKASZEWSKA-WÓJCIK",
    "Małgorzata": "Malgorzata",
    "3 ulica Źródlana": "3 ulica Zródlana",
    "TRẦN-NGUYỄN": "TRÂN-NGUYÊN",
    "Thị Hương": "Thi Huong",
    "ȘTEFĂNESCU": "STEFANESCU",
    "Ayşe Gül": "Ayse Gül",
    "1 rue des Ćerises": "1 rue des Cerises",
    "NGUYỄN": "NGUYÊN",
    "Thị Lan": "Thi Lan",
    "Łucja": "Lucja",
    "Çağla": "Çagla",
    "ȘERBAN": "SERBAN",
    "Ionuț": "Ionut",
}

# What the web file carries for a value holding a comma: the import takes no quotation
# mark, and a postal address goes without punctuation.
SANS_VIRGULE = {
    "4, impasse des Lilas": "4 impasse des Lilas",
    "LE GALL, ép.": "LE GALL ép.",
    "Résidence Les Pins, bât. C": "Résidence Les Pins bât. C",
}

# Each run: its name, the extraction, the options, whether the children's classes are
# categories (pupils not yet distributed have none), and the contacts the summary names
# as damaged by Windows-1252.
CAS = [
    ("responsables", "exemples:responsables.csv", ["--complet", "--garder-sans-mel"], True,
     []),
    ("répartis, un contact par parent", "exemples:eleves_repartis.csv",
     ["--complet", "--garder-sans-mel", "--regrouper"], True, []),
    ("répartis, un carnet par classe", "exemples:eleves_repartis.csv",
     ["--complet", "--par-classe"], True, []),
    ("non répartis", "exemples:eleves_non_repartis.csv", ["--complet", "--garder-sans-mel"],
     False, []),
    ("nommés d'après l'enfant", "exemples:eleves_repartis.csv", ["--nom-enfant"], True, []),
    ("accents", "acceptance:responsables_accents.csv", ["--complet", "--garder-sans-mel"],
     True, []),
    ("virgules", "acceptance:speciaux.csv", ["--complet", "--garder-sans-mel"], True, []),
    ("polonais et vietnamien", "conversion:hors_ansi.csv", ["--complet", "--garder-sans-mel"],
     True, ["ŁUKASZEWSKA-WÓJCIK Małgorzata (MME)", "TRẦN-NGUYỄN Thị Hương (M.)",
            "ȘTEFĂNESCU Ayşe Gül (MME)"]),
    ("polonais et vietnamien, élèves", "conversion:hors_ansi_repartis.csv",
     ["--complet", "--garder-sans-mel"], True,
     ["NGUYỄN Thị Lan", "WÓJCIK Łucja", "YILDIRIM Çağla", "ȘERBAN Ionuț"]),
]

AVERTISSEMENT = "Outlook (français) lit ce fichier en Windows-1252"

# Calc's column formats: each of the files' columns as text (2).
TEXTE = "/".join(f"{colonne}/2" for colonne in range(1, 14))


def variable(nom):
    valeur = os.environ.get(nom)
    if not valeur:
        sys.exit(f"{nom} n'est pas défini : lancez ce test par ctest.")
    return Path(valeur)


def extraction(nom):
    ou, fichier = nom.split(":")
    if ou == "exemples":
        return variable("ONDE_EXEMPLES") / fichier
    return variable("ONDE_DONNEES").parent / ou / fichier


def roundcube():
    """Roundcube's folder and the folder of its defaults.inc.php, or None."""
    for racine, config in ((variable("ONDE_ROUNDCUBE") / "usr/share/roundcube",
                            variable("ONDE_ROUNDCUBE") / "etc/roundcube"),
                           (Path("/usr/share/roundcube"), Path("/etc/roundcube"))):
        if ((racine / "program/lib/Roundcube/rcube_csv2vcard.php").exists()
                and (config / "defaults.inc.php").exists()):
            return racine, config
    return None


def lire(*arguments):
    racine, config = roundcube()
    fin = subprocess.run([str(PHP), str(ICI / "roundcube.php"), str(racine), str(config),
                          *map(str, arguments)], capture_output=True, text=True, timeout=120)
    if fin.returncode != 0:
        raise AssertionError(f"roundcube.php {' '.join(map(str, arguments))} :\n"
                             f"{fin.stdout}{fin.stderr}")
    return json.loads(fin.stdout)


def classes(enfants):
    """The classes a children text names: each "NOM Prénom (classe)", once, in order."""
    vues = []
    for morceau in enfants.split(" * "):
        ouvre = morceau.rfind("(")
        classe = morceau[ouvre + 1:-1].strip() if ouvre >= 0 and morceau.endswith(")") else ""
        if classe and classe not in vues:
            vues.append(classe)
    return vues


def premier(carte, champ):
    valeur = carte.get(champ) or ""
    return valeur[0] if isinstance(valeur, list) else valeur


def contact(carte, categories):
    """What each file must agree on, for one card as Roundcube made it."""
    adresse = (carte.get("address:home") or [{}])[0]
    return {
        "prénom": carte.get("firstname") or "",
        "nom": carte.get("surname") or "",
        "méls": sorted(m for cle, valeurs in carte.items() if cle.startswith("email:")
                       for m in valeurs),
        "domicile": carte.get("phone:home") or [],
        "bureau": carte.get("phone:work") or [],
        "portable": carte.get("phone:mobile") or [],
        "rue": adresse.get("street", ""),
        "ville": adresse.get("locality", ""),
        "code postal": adresse.get("zipcode", ""),
        "catégories": categories,
    }


def attendu(carte, nom_enfant, avec_classes, remplacements):
    """A card of the vCard book, as each file must carry it."""
    # named after the child, the card's one name is the children text
    enfants = (carte.get("surname") or "") if nom_enfant else premier(carte, "notes")
    voulu = contact(carte, classes(enfants) if avec_classes else [])

    def porte(valeur):
        if isinstance(valeur, list):
            return [porte(v) for v in valeur]
        return remplacements.get(valeur, valeur)
    return {cle: porte(valeur) for cle, valeur in voulu.items()}


def lu(carte):
    groupes = premier(carte, "groups")
    return contact(carte, [g for g in groupes.split(",") if g] if groupes else [])


def ecrit_en_1252(valeur):
    if isinstance(valeur, list):
        return all(ecrit_en_1252(v) for v in valeur)
    try:
        valeur.encode("cp1252")
        return True
    except UnicodeEncodeError:
        return False


class Outlook(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dossier = Path(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def produire(self, nom, source, options):
        ici = self.dossier / nom
        ici.mkdir()
        par_classe = "--par-classe" in options
        carnet = ici / ("classes" if par_classe else "carnet.vcf")
        commande = [str(variable("ONDE2CARNET")), "--format=vcf", *options,
                    f"--outlook={ici / 'outlook.csv'}", f"--outlook-web={ici / 'web.csv'}",
                    str(extraction(source)), str(carnet)]
        fin = subprocess.run(commande, capture_output=True, text=True, timeout=120)
        self.assertEqual(fin.returncode, 0, f"{' '.join(commande)} :\n{fin.stdout}{fin.stderr}")
        # the books in the order their contacts come in the files: the classes' files
        # follow the extraction's rows, each class book holds its rows in the same order
        livres = sorted(carnet.glob("*.vcf")) if par_classe else [carnet]
        return ici, livres, fin.stdout

    def test_roundcube_lit_chaque_contact(self):
        for nom, source, options, avec_classes, abimes in CAS:
            with self.subTest(nom):
                ici, livres, sortie = self.produire(nom.replace(" ", "_"), source, options)
                cartes = [c for livre in livres for c in lire("vcf", livre)["contacts"]]
                self.assertTrue(cartes, f"{nom} : carnet vide")
                nom_enfant = "--nom-enfant" in options
                fichiers = [("outlook.csv", "fr_FR", "WINDOWS-1252", EN_WINDOWS_1252),
                            ("web.csv", "en_US", "UTF-8", SANS_VIRGULE),
                            ("web.csv", "fr_FR", "UTF-8", SANS_VIRGULE)]
                for fichier, langue, jeu, remplacements in fichiers:
                    lecture = lire("csv", langue, jeu, ici / fichier)
                    entete = lecture["entete"]
                    colonnes = lecture["colonnes"]
                    self.assertEqual(len(colonnes), len(entete),
                                     f"{nom}, {fichier} ({langue}) : colonnes non reconnues "
                                     f"{[e for i, e in enumerate(entete) if str(i) not in colonnes]}")
                    voulus = [attendu(c, nom_enfant, avec_classes, remplacements)
                              for c in cartes]
                    if fichier == "outlook.csv":
                        for voulu in voulus:
                            self.assertTrue(ecrit_en_1252(list(voulu.values())),
                                            f"{nom} : {voulu} n'a pas sa forme en Windows-1252 "
                                            f"écrite dans EN_WINDOWS_1252")
                    obtenus = [lu(c) for c in lecture["contacts"]]
                    if "--par-classe" in options:
                        # the books go class by class, the file row by row
                        voulus.sort(key=json.dumps)
                        obtenus.sort(key=json.dumps)
                    self.assertEqual(len(obtenus), len(voulus), f"{nom}, {fichier}")
                    for numero, (voulu, obtenu) in enumerate(zip(voulus, obtenus), start=1):
                        self.assertEqual(obtenu, voulu,
                                         f"{nom}, {fichier} ({langue}), contact {numero}")
                # the summary names whoever loses a letter, once each
                lignes = sortie.splitlines()
                nommes = []
                if any(l.startswith(AVERTISSEMENT) for l in lignes):
                    debut = next(i for i, l in enumerate(lignes) if l.startswith(AVERTISSEMENT))
                    nommes = [l[2:] for l in lignes[debut + 1:] if l.startswith("- ")]
                self.assertEqual(nommes, abimes, f"{nom} : contacts nommés")

    def test_calc_lit_les_colonnes_et_les_accents(self):
        soffice = shutil.which("soffice")
        if not soffice:
            self.skipTest("soffice absent (paquet libreoffice-calc-nogui)")
        for nom, source, options, _, _ in CAS:
            if source.startswith("exemples:"):
                continue
            with self.subTest(nom):
                ici, livres, _ = self.produire(nom.replace(" ", "_"), source, options)
                cartes = [c for livre in livres for c in lire("vcf", livre)["contacts"]]
                # Calc's CSV filter: "," between fields, '"' around them, the file's own
                # encoding (76: UTF-8, 1: Windows-1252), from the first row, every column
                # as text (a phone keeps its leading 0)
                for fichier, encodage, jeu, remplacements in (
                        ("outlook.csv", "cp1252", "1", EN_WINDOWS_1252),
                        ("web.csv", "utf-8-sig", "76", SANS_VIRGULE)):
                    lignes = self.calc(soffice, ici / fichier, jeu)
                    with open(ici / fichier, encoding=encodage, newline="") as f:
                        attendues = list(csv.reader(f))
                    self.assertEqual(lignes, attendues, f"{nom}, {fichier}")
                    self.assertTrue(all(len(l) == len(attendues[0]) for l in lignes),
                                    f"{nom}, {fichier} : une ligne n'a pas toutes ses colonnes")
                    entete = lignes[0]
                    prenom = entete.index("Prénom" if fichier == "outlook.csv" else "First Name")
                    nom_ = entete.index("Nom" if fichier == "outlook.csv" else "Last Name")
                    self.assertEqual(
                        [(l[prenom], l[nom_]) for l in lignes[1:]],
                        [(remplacements.get(c.get("firstname") or "", c.get("firstname") or ""),
                          remplacements.get(c.get("surname") or "", c.get("surname") or ""))
                         for c in cartes], f"{nom}, {fichier} : les noms")

    def calc(self, soffice, fichier, jeu):
        """The rows of `fichier` as Calc reads it, saved again as UTF-8 with ";" between."""
        sortie = self.dossier / "calc" / fichier.parent.name
        profil = (self.dossier / "profil").as_uri()
        copie = sortie / f"{fichier.stem}.txt"
        sortie.mkdir(parents=True, exist_ok=True)
        # a .txt name: the import filter then reads it with the options given
        shutil.copy(fichier, copie)
        commande = [soffice, f"-env:UserInstallation={profil}", "--headless", "--norestore",
                    f"--infilter=Text - txt - csv (StarCalc):44,34,{jeu},1,{TEXTE}",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76,1",
                    "--outdir", str(sortie / "csv"), str(copie)]
        fin = subprocess.run(commande, capture_output=True, text=True, timeout=300,
                             env={**os.environ, "HOME": str(self.dossier),
                                  "LC_ALL": "fr_FR.UTF-8"})
        lu_ = sortie / "csv" / f"{fichier.stem}.csv"
        self.assertTrue(fin.returncode == 0 and lu_.exists(),
                        f"LibreOffice n'a pas lu {fichier} :\n{fin.stdout}{fin.stderr}")
        with open(lu_, encoding="utf-8", newline="") as f:
            return list(csv.reader(f, delimiter=";", quotechar='"'))


def main():
    if not PHP.exists():
        print("IGNORÉ : /usr/bin/php absent (paquet php-cli) ; "
              "scripts/acceptance-setup.sh l'installe")
        return IGNORE
    if not roundcube():
        print("IGNORÉ : l'importateur de Roundcube est absent (paquet roundcube-core, déballé "
              "par scripts/acceptance-setup.sh)")
        return IGNORE
    programme = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if programme.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
