#!/usr/bin/python3
"""Invented ONDE extractions for the benchmark.

    generer.py KIND ROWS DEST [--graine N]

KIND is responsables, repartis, fratries or nonrepartis. The file is Windows-1252 with CR LF,
its first line the kind's exact header, then ROWS data lines (one responsable, or one
pupil). The same seed always gives the same bytes. Every name, street and town is made
of invented syllables: no real person can turn up.

About 85 % of the contacts carry an e-mail address. The distributed pupils spread over
42 classes (CP-A … CM2-F, CP-CE1-A …); in the not-distributed list about half the
pupils have a second responsable on a continuation line. "fratries" is the distributed
kind where brothers and sisters come in families of one to three pupils with the same
responsables, so that the same parents come back row after row.
"""

import argparse
import os
import re
import random
import sys

# The three header lines, read from the program's own table so that they can never
# drift from what it recognises.
def _lire_entetes():
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src",
                          "extraction", "entetes.cpp")
    with open(source, encoding="utf-8") as f:
        table = f.read().split("static const TableEntetes table = {", 1)[1]
    blocs = table.split("QStringLiteral(")[1:4]
    textes = ["".join(re.findall(r'"((?:[^"\\]|\\.)*)"', b.split("),", 1)[0])) for b in blocs]
    return dict(zip(("responsables", "repartis", "nonrepartis"), textes))


ENTETES = _lire_entetes()

PART_MEL = 0.85
LOT = 20000  # rows made and written at a time, to keep memory flat

SYLLABES_NOM = (
    "BRA MOU LET VAN DRI CHA PER GOU TAR NEV BOI LAU ROC FEN GRI MAR DEL SOU VIL QUE "
    "TRO BEL CAR DOU FAU GAR JOL LUB MIR NOR PIC RAB SEL TOU VER BAR COL DUM FOR GUE"
).split()
FINALES_NOM = "ET ON AUD IER ARD OT IN AS EAU ENT IEUX ÈRE ÉE OUX AND".split()
SYLLABES_PRENOM = (
    "ma ri lu ca the ro sa li na jo el an to mi ga bri au ce le va ni de ju no cla "
    "fé mé lé é hé ro lo cé"
).split()
FINALES_PRENOM = "ne lie ric tin die ël as o ette ine ane ien is èle ot ïs".split()
VOIES = "RUE AVENUE IMPASSE CHEMIN ALLÉE PLACE BOULEVARD ROUTE".split()
NOMS_VOIES = (
    "DES LILAS|DU MOULIN|DE LA GARE|DES ÉCOLES|DU PRÉ VERT|DES CHÊNES|DE L'ÉGLISE|"
    "DU CHÂTEAU D'EAU|DES TILLEULS|DE LA FONTAINE|DU STADE|DES VIGNES|DE LA RÉPUBLIQUE|"
    "DES ACACIAS|DU COLOMBIER|DES PÊCHEURS"
).split("|")
PCS = (
    "Employé administratif d'entreprise|Professeur des écoles|Ouvrier qualifié|"
    "Cadre de la fonction publique|Artisan|Agriculteur sur petite exploitation|"
    "Personne sans activité professionnelle|Technicien|Profession intermédiaire de la santé|"
    "Commerçant et assimilé|Chauffeur|Non renseignée"
).split("|")
DOMAINES = "exemple.fr courriel.test messagerie.example poste.invalid boite.example".split()
NIVEAUX = ["CP", "CE1", "CE2", "CM1", "CM2", "CP-CE1", "CM1-CM2"]
CYCLES = {"CP": "CYCLE II", "CE1": "CYCLE II", "CE2": "CYCLE II", "CM1": "CYCLE III",
          "CM2": "CYCLE III", "CP-CE1": "CYCLE II", "CM1-CM2": "CYCLE III"}
CLASSES = [f"{n}-{l}" for n in NIVEAUX for l in "ABCDEF"]  # 42 classes
ETATS = ["Admis définitif", "Admis définitif", "Admis définitif", "Admis provisoire"]

SANS_ACCENT = str.maketrans("éèêëàâäîïôöûüùçÉÈÊËÀÂÎÏÔÖÛÜÇ'", "eeeeaaaiioouuucEEEEAAIIOOUUC-")


class Pools:
    """Values drawn once from the seed; rows then pick among them."""

    def __init__(self, rng):
        def nom():
            n = "".join(rng.choice(SYLLABES_NOM) for _ in range(rng.randint(1, 2)))
            return n + rng.choice(FINALES_NOM)

        def prenom():
            p = "".join(rng.choice(SYLLABES_PRENOM) for _ in range(rng.randint(1, 2)))
            p = (p + rng.choice(FINALES_PRENOM)).capitalize()
            return p if rng.random() > 0.1 else p + "-" + prenom_court()

        def prenom_court():
            return (rng.choice(SYLLABES_PRENOM) + rng.choice(FINALES_PRENOM)).capitalize()

        def commune():
            c = nom()
            r = rng.random()
            if r < 0.2:
                c = "SAINT-" + c
            elif r < 0.3:
                c = c + "-SUR-" + nom()
            return c

        self.noms = sorted({nom() for _ in range(6000)})
        self.prenoms = sorted({prenom() for _ in range(3000)})
        communes = sorted({commune() for _ in range(800)})
        self.villes = [(f"{rng.randint(1, 95):02d}{rng.randint(0, 999):03d}", c) for c in communes]
        self.adresses = [
            f"{rng.randint(1, 180)} {rng.choice(VOIES)} {rng.choice(NOMS_VOIES)}"
            + (f" BÂT {rng.choice('ABCD')}" if rng.random() < 0.1 else "")
            for _ in range(20000)
        ]
        self.telephones = [
            f"0{rng.choice('1234567')}{rng.randint(0, 99999999):08d}" for _ in range(50000)
        ]
        self.dates = [
            f"{rng.randint(1, 28):02d}/{rng.randint(1, 12):02d}/{rng.randint(2014, 2020)}"
            for _ in range(2000)
        ]


def courriel(rng, prenom, nom):
    base = f"{prenom}.{nom}".translate(SANS_ACCENT).lower().replace(" ", "")
    return f"{base}{rng.randint(1, 99)}@{rng.choice(DOMAINES)}"


def lot_responsables(rng, p, n):
    lignes = []
    for _ in range(n):
        femme = rng.random() < 0.55
        nom = rng.choice(p.noms)
        usage = "" if rng.random() < 0.5 else (nom if rng.random() < 0.7 else rng.choice(p.noms))
        prenom = rng.choice(p.prenoms)
        cp, ville = rng.choice(p.villes)
        mel = courriel(rng, prenom, nom) if rng.random() < PART_MEL else ""
        tel = p.telephones
        enfants = []
        nb = 1 + (rng.random() < 0.4) + (rng.random() < 0.1)
        for k in range(3):
            if k < nb:
                enfants += ["", nom, rng.choice(p.prenoms), rng.choice(p.dates),
                            rng.choice(CLASSES)]
            else:
                enfants += ["", "", "", "", ""]
        champs = [
            "MME" if femme else "M.", usage, nom, prenom, rng.choice(p.adresses), cp, ville,
            "FRANCE", mel, "OUI" if rng.random() < 0.8 else "NON",
            rng.choice(tel) if rng.random() < 0.5 else "",
            rng.choice(tel) if rng.random() < 0.4 else "",
            rng.choice(tel) if rng.random() < 0.9 else "",
            rng.choice(PCS),
        ] + enfants
        lignes.append(";".join(champs) + ";")
    return lignes


def responsable_repartis(rng, p, nom_eleve, present, part_mel):
    if not present:
        return ["", "", "", "", "", ""]
    nom = nom_eleve if rng.random() < 0.8 else rng.choice(p.noms)
    prenom = rng.choice(p.prenoms)
    cp, ville = rng.choice(p.villes)
    mel = courriel(rng, prenom, nom) if rng.random() < part_mel else ""
    tel = rng.choice(p.telephones) if rng.random() < 0.9 else ""
    return [nom, prenom, rng.choice(p.adresses), f"{cp} {ville}", tel, mel]


def lot_repartis(rng, p, n):
    # Every full row gives two contacts; 6 % of the second responsables are absent and
    # count as contacts without e-mail, so the present ones get a little more.
    part_mel = PART_MEL / 0.97
    lignes = []
    for _ in range(n):
        nom = rng.choice(p.noms)
        classe = rng.choice(CLASSES)
        niveau = classe.rsplit("-", 1)[0]
        cp, ville = rng.choice(p.villes)
        champs = [
            nom, rng.choice(p.prenoms), niveau, CYCLES[niveau], classe if rng.random() < 0.3 else "",
            classe, rng.choice(p.dates), "", rng.choice(p.prenoms) if rng.random() < 0.3 else "",
            "", rng.choice(p.dates), rng.choice(p.villes)[1], f"{rng.randint(1, 95):02d}", "FRANCE",
            "F" if rng.random() < 0.5 else "M", rng.choice(p.adresses), cp, ville, "FRANCE",
            "", "", "", "", rng.choice(ETATS),
        ]
        champs += responsable_repartis(rng, p, nom, True, part_mel)
        champs += responsable_repartis(rng, p, nom, rng.random() < 0.94, part_mel)
        champs += responsable_repartis(rng, p, nom, rng.random() < 0.03, part_mel)
        champs += ["", "", "", ""]
        lignes.append(";".join(champs) + ";")
    return lignes


def lot_fratries(rng, p, n):
    part_mel = PART_MEL / 0.97
    lignes = []
    while len(lignes) < n:
        nom = rng.choice(p.noms)
        cp, ville = rng.choice(p.villes)
        adresse = rng.choice(p.adresses)
        parents = responsable_repartis(rng, p, nom, True, part_mel)
        parents += responsable_repartis(rng, p, nom, rng.random() < 0.94, part_mel)
        for _ in range(min(rng.choice((1, 1, 2, 2, 3)), n - len(lignes))):
            classe = rng.choice(CLASSES)
            niveau = classe.rsplit("-", 1)[0]
            champs = [
                nom, rng.choice(p.prenoms), niveau, CYCLES[niveau], "", classe,
                rng.choice(p.dates), "", "", "", rng.choice(p.dates), ville,
                f"{rng.randint(1, 95):02d}", "FRANCE", "F" if rng.random() < 0.5 else "M",
                adresse, cp, ville, "FRANCE", "", "", "", "", rng.choice(ETATS),
            ]
            champs += parents + ["", "", "", "", "", ""] + ["", "", "", ""]
            lignes.append(";".join(champs) + ";")
    return lignes


def texte_responsable(rng, p, nom_eleve):
    nom = nom_eleve if rng.random() < 0.8 else rng.choice(p.noms)
    prenom = rng.choice(p.prenoms)
    jetons = [nom, prenom]
    if rng.random() < 0.85:
        jetons.append(rng.choice(p.telephones))
    if rng.random() < PART_MEL:
        jetons.append(courriel(rng, prenom, nom))
    return " ".join(jetons)


def lot_nonrepartis(rng, p, n):
    lignes = []
    for _ in range(n):
        nom = rng.choice(p.noms)
        niveau = rng.choice(NIVEAUX[:5])
        cp, ville = rng.choice(p.villes)
        champs = [
            nom, rng.choice(p.prenoms), niveau, CYCLES[niveau], rng.choice(p.dates), "",
            rng.choice(p.prenoms) if rng.random() < 0.3 else "", "", rng.choice(p.dates),
            rng.choice(p.villes)[1], f"{rng.randint(1, 95):02d}", "FRANCE",
            "F" if rng.random() < 0.5 else "M", rng.choice(p.adresses), cp, ville, "FRANCE",
            "", "", "", "", rng.choice(ETATS),
        ]
        premier = texte_responsable(rng, p, nom)
        if rng.random() < 0.5:
            # The export writes the second responsable on a line of its own, inside the
            # quotes of the last field: a line with no separator.
            lignes.append(";".join(champs) + ';"' + premier)
            lignes.append(texte_responsable(rng, p, nom) + '"')
        else:
            lignes.append(";".join(champs) + ';"' + premier + '"')
    return lignes


LOTS = {"responsables": lot_responsables, "repartis": lot_repartis,
        "fratries": lot_fratries, "nonrepartis": lot_nonrepartis}


def main():
    ap = argparse.ArgumentParser(description="Invented ONDE extractions (Windows-1252, CR LF).")
    ap.add_argument("type", choices=sorted(LOTS))
    ap.add_argument("lignes", type=int, help="number of data rows")
    ap.add_argument("sortie", help="file to write")
    ap.add_argument("--graine", type=int, default=2026)
    a = ap.parse_args()
    if a.lignes < 0:
        sys.exit("generer.py: le nombre de lignes doit être positif")

    rng = random.Random(f"{a.type}:{a.graine}")
    pools = Pools(rng)
    faire = LOTS[a.type]
    with open(a.sortie, "wb") as f:
        f.write((ENTETES["repartis" if a.type == "fratries" else a.type] + "\r\n").encode("cp1252"))
        reste = a.lignes
        while reste > 0:
            n = min(LOT, reste)
            f.write(("\r\n".join(faire(rng, pools, n)) + "\r\n").encode("cp1252"))
            reste -= n


if __name__ == "__main__":
    main()
