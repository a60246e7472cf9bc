#!/usr/bin/python3
"""Acceptance of our address books by a real mail client, and a second opinion.

One group per CTest test:

  acceptation.py Thunderbird      the books imported by Thunderbird's own importer
  acceptation.py SecondAvisLdif   the LDIF books read by python-ldap's strict LDIF parser
  acceptation.py SecondAvisVcard  the vCard books read by a strict vCard 4.0 parser (npm)

The books are built by onde2carnet from the fixtures of tests/data/acceptance/ (accented
names; what the client must show is written by hand in the *.json beside them) and from
examples/ (there, the book itself says what the client must show).

Values travel raw from the extraction to the books: nothing is escaped, folded or
base64-encoded. A reader that gives a character of such a value a meaning of its own
shows it otherwise or refuses it. That is known and reported with its reason; any other
difference fails.

Environment (set by CTest): ONDE2CARNET, ONDE_EXEMPLES, ONDE_DONNEES, ONDE_NODE_MODULES,
and optionally THUNDERBIRD_DIR (default /usr/lib/thunderbird). A group whose tool is
missing exits with status 77 (CTest: skipped) and says why.
"""

import importlib.util
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ICI = Path(__file__).resolve().parent
IGNORE = 77
THUNDERBIRD_DIR = Path(os.environ.get("THUNDERBIRD_DIR", "/usr/lib/thunderbird"))
NODE_MODULES = Path(os.environ.get("ONDE_NODE_MODULES", ICI / "node_modules"))

# The card fields the client shows, under the names the import script gives them.
CHAMPS = [
    "displayName", "firstName", "lastName", "primaryEmail", "NickName", "Notes",
    "HomePhone", "WorkPhone", "CellularNumber", "HomeAddress", "HomeAddress2", "HomeCity",
    "HomeState", "HomeZipCode", "HomeCountry",
]
CHAMPS_ADR = ("HomeAddress", "HomeAddress2", "HomeCity", "HomeState", "HomeZipCode",
              "HomeCountry")
CHAMPS_N = ("firstName", "lastName")

ENTETE_REPARTIS = "Nom élève;Prénom élève;Niveau;Cycle;Regroupement;Classe;"

# Our LDIF attributes and the card field each one fills; cn and mail are written with two
# spaces after the colon, the others with one.
LDIF_VERS_CARTE = {
    "cn": "displayName", "givenName": "firstName", "sn": "lastName",
    "mail": "primaryEmail", "mozillaNickname": "NickName", "description": "Notes",
    "homePhone": "HomePhone", "telephoneNumber": "WorkPhone", "mobile": "CellularNumber",
    "mozillaHomeStreet": "HomeAddress", "mozillaHomeLocalityName": "HomeCity",
    "mozillaHomePostalCode": "HomeZipCode", "mozillaHomeCountryName": "HomeCountry",
}
LDIF_DEUX_ESPACES = ("cn", "mail")


# --- building the books ------------------------------------------------------------------

def variable(nom):
    valeur = os.environ.get(nom)
    if not valeur:
        sys.exit(f"{nom} n'est pas défini : lancez ce test par ctest.")
    return Path(valeur)


def onde2carnet(options, extraction, destination):
    """Runs onde2carnet; a failed run fails the test."""
    commande = [str(variable("ONDE2CARNET")), *options, str(extraction), str(destination)]
    fin = subprocess.run(commande, capture_output=True, text=True, timeout=120)
    if fin.returncode != 0:
        raise AssertionError(
            f"{' '.join(commande)} a échoué ({fin.returncode}) :\n{fin.stdout}{fin.stderr}")


def exemples(test=None):
    """The example extractions; a test that needs them is skipped when there are none."""
    dossier = variable("ONDE_EXEMPLES")
    fichiers = sorted(dossier.glob("*.csv"))
    if not fichiers and test is not None:
        test.skipTest(f"aucune extraction d'exemple dans {dossier}")
    return fichiers


def fixtures():
    return sorted(variable("ONDE_DONNEES").glob("*.csv"))


def premiere_ligne(extraction):
    brut = extraction.read_bytes()
    for bom, codec in ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"),
                       (b"\xfe\xff", "utf-16-be")):
        if brut.startswith(bom):
            return brut[len(bom):].decode(codec).splitlines()[0]
    return brut.decode("cp1252").splitlines()[0]


def est_repartis(extraction):
    return premiere_ligne(extraction).startswith(ENTETE_REPARTIS)


def carnet_unique(extraction, format_, dossier):
    """A complete book keeping contacts without e-mail, with its list when LDIF."""
    carnet = dossier / f"{extraction.parent.name}-{extraction.stem}.{format_}"
    options = [f"--format={format_}", "--complet", "--garder-sans-mel"]
    if format_ == "ldif":
        options.append("--liste")
    onde2carnet(options, extraction, carnet)
    return carnet


# --- reading our own books ---------------------------------------------------------------

def lignes_du_carnet(carnet):
    """The book's lines. A book ends as UTF-8 (a BOM allowed): any other byte is a fault."""
    brut = carnet.read_bytes()
    if brut.startswith(b"\xef\xbb\xbf"):
        brut = brut[3:]
    texte = brut.decode("utf-8")
    if texte and not texte.endswith("\r\n"):
        raise AssertionError(f"{carnet.name} ne finit pas par CR LF")
    return texte.split("\r\n")[:-1] if texte else []


def enregistrements_ldif(lignes):
    """An LDIF book cut into records, each a list of (attribute, text after the colon)."""
    enregistrements, courant = [], []
    for ligne in lignes:
        if ligne == "":
            if courant:
                enregistrements.append(courant)
            courant = []
            continue
        attribut, _, valeur = ligne.partition(":")
        courant.append((attribut, valeur))
    if courant:
        enregistrements.append(courant)
    return enregistrements


def valeur_voulue_ldif(attribut, apres_deux_points, groupe=False):
    """The value we meant: the text after our own literal ': ' or ':  '."""
    largeur = 2 if attribut in LDIF_DEUX_ESPACES and not groupe else 1
    return apres_deux_points[largeur:]


def nom_membre(carte):
    return f"{carte['displayName']} <{carte['primaryEmail']}>"


def vide():
    return {champ: "" for champ in CHAMPS}


def attendu_ldif(carnet):
    """The cards and lists one of our LDIF books asks the client for.

    Each card also carries, under "_causes", the raw values that decide whether a
    difference is known (see ecart_connu)."""
    cartes, listes, par_dn = [], [], {}
    for enregistrement in enregistrements_ldif(lignes_du_carnet(carnet)):
        valeurs = {}
        for attribut, valeur in enregistrement:
            valeurs.setdefault(attribut, []).append(valeur)
        classes = [v.strip() for v in valeurs.get("objectclass", [])]
        dn = valeurs["dn"][0][1:]
        if "groupOfNames" in classes:
            membres = [m[1:] for m in valeurs.get("member", [])]
            listes.append((valeurs["cn"][0][1:], membres))
        elif "person" in classes:
            carte = vide()
            for attribut, champ in LDIF_VERS_CARTE.items():
                if attribut in valeurs:
                    carte[champ] = valeur_voulue_ldif(attribut, valeurs[attribut][0])
            carte["_causes"] = {champ: carte[champ] for champ in CHAMPS}
            cartes.append(carte)
            par_dn.setdefault(dn, []).append(carte)
        else:
            raise AssertionError(f"{carnet.name} : enregistrement inattendu {enregistrement}")
    attendues = []
    for nom, membres in listes:
        noms = []
        for membre in membres:
            if membre not in par_dn:
                raise AssertionError(f"{carnet.name} : membre sans fiche : {membre}")
            noms.append(nom_membre(par_dn[membre][0]))
        avec_mel = [nom_membre(c) for dn, cs in par_dn.items() if "@" in dn for c in cs]
        if sorted(noms) != sorted(avec_mel):
            raise AssertionError(f"{carnet.name} : la liste {nom} n'a pas exactement les "
                                 f"contacts avec mél : {noms} / {avec_mel}")
        attendues.append({"name": nom, "members": noms})
    return {"cards": cartes, "lists": attendues}


def attendu_vcard(carnet):
    """The cards one of our vCard books asks a reader for (see attendu_ldif)."""
    cartes, carte = [], None
    simples = {
        "FN": "displayName", "EMAIL;PREF=1": "primaryEmail", "NICKNAME": "NickName",
        "NOTE": "Notes", "TEL;TYPE=home;VALUE=TEXT": "HomePhone",
        "TEL;TYPE=work;VALUE=TEXT": "WorkPhone", "TEL;TYPE=cell;VALUE=TEXT": "CellularNumber",
    }
    for ligne in lignes_du_carnet(carnet):
        if ligne == "BEGIN:VCARD":
            carte = vide()
            causes = {}
            continue
        if ligne == "END:VCARD":
            carte["_causes"] = {champ: causes.get(champ, carte[champ]) for champ in CHAMPS}
            cartes.append(carte)
            continue
        nom, _, valeur = ligne.partition(":")
        if nom in simples:
            carte[simples[nom]] = valeur
        elif nom == "N":
            # family;given;;title;  — the child option writes one component alone
            if valeur.count(";") >= 4:
                famille, _, reste = valeur.partition(";")
                prenom = reste.rsplit(";", 3)[0]
                carte["lastName"], carte["firstName"] = famille, prenom
            else:
                carte["lastName"] = valeur
            for champ in CHAMPS_N:
                causes[champ] = valeur
        elif nom == "ADR;TYPE=home":
            # ;;street;locality;;code;  — split from the end: the street may hold ";"
            if not valeur.startswith(";;"):
                raise AssertionError(f"{carnet.name} : ADR inattendu : {ligne}")
            rue, ville, _, code, _ = valeur[2:].rsplit(";", 4)
            carte["HomeAddress"], carte["HomeCity"], carte["HomeZipCode"] = rue, ville, code
            for champ in CHAMPS_ADR:
                causes[champ] = valeur
        elif nom != "VERSION":
            raise AssertionError(f"{carnet.name} : ligne inattendue {ligne}")
    return {"cards": cartes, "lists": []}


def ecart_connu(format_, champ, cause):
    """Why a reader may show this raw value otherwise, or None when it must not."""
    if format_ == "ldif":
        if cause[:1] in (" ", ":", "<"):
            return "une valeur LDIF qui commence par une espace, « : » ou « < » est écrite " \
                   "telle quelle, sans base64"
        return None
    if "\\" in cause:
        return "la barre oblique inverse est écrite sans échappement"
    if champ in CHAMPS_ADR and cause.count(";") > 6:
        return "un point-virgule dans l'adresse, écrit sans échappement, décale ses composants"
    if champ in CHAMPS_ADR + CHAMPS_N + ("NickName",) and "," in cause:
        return "la virgule sépare des valeurs dans ADR, N et NICKNAME ; elle est écrite " \
               "sans échappement"
    if champ in CHAMPS_N and cause.count(";") > 4:
        return "un point-virgule dans le nom, écrit sans échappement, décale les composants de N"
    if champ in CHAMPS_N and cause.count(";") < 4:
        return "avec le nom de l'enfant, N n'a qu'un composant"
    return None


def sans_causes(carte):
    return {champ: carte.get(champ, "") for champ in CHAMPS}


def cle(carte):
    return tuple(carte.get(champ, "") for champ in CHAMPS)


class Rapport:
    """Known differences, printed at the end of a group rather than failed."""

    def __init__(self):
        self.connus = []

    def noter(self, texte):
        if texte not in self.connus:
            self.connus.append(texte)

    def imprimer(self):
        if self.connus:
            print(f"\nÉcarts connus ({len(self.connus)}), chacun avec sa raison :",
                  file=sys.stderr)
            for texte in self.connus:
                print("  - " + texte, file=sys.stderr)


def comparer_cartes(test, attendu, obtenu, format_, nom, rapport):
    """Every card asked for is in what the reader made of it, field by field."""
    test.assertEqual(len(attendu), len(obtenu),
                     f"{nom} : {len(obtenu)} fiches lues sur {len(attendu)} écrites")
    restantes = [sans_causes(c) for c in obtenu]
    for carte in attendu:
        voulue = sans_causes(carte)
        if voulue in restantes:
            restantes.remove(voulue)
            continue
        # the same contact, shown otherwise somewhere: found by its name and address,
        # themselves as written or shown otherwise for a known reason
        def semblable(lue):
            return all(lue[champ] == voulue[champ]
                       or ecart_connu(format_, champ, carte["_causes"][champ])
                       for champ in ("displayName", "primaryEmail", "NickName"))

        semblables = [c for c in restantes if semblable(c)]
        test.assertTrue(semblables, f"{nom} : fiche absente : {voulue}")
        lue = semblables[0]
        restantes.remove(lue)
        for champ in CHAMPS:
            if lue[champ] == voulue[champ]:
                continue
            raison = ecart_connu(format_, champ, carte["_causes"][champ])
            if raison is None:
                test.fail(f"{nom} : {champ} de « {voulue['displayName']} » : écrit "
                          f"« {voulue[champ]} », lu « {lue[champ]} »")
            rapport.noter(f"{nom} : {champ} écrit « {voulue[champ]} », lu « {lue[champ]} » "
                          f"({raison})")


# --- the mail client ---------------------------------------------------------------------

def importer_dans_thunderbird(carnet):
    """Thunderbird's own importer on the book; returns the cards and lists it made."""
    type_carnet = "ldif" if carnet.suffix.lower() == ".ldif" else "vcard"
    with tempfile.TemporaryDirectory(prefix="profil-") as profil:
        commande = [
            str(THUNDERBIRD_DIR / "thunderbird-bin"), "-xpcshell",
            "-g", str(THUNDERBIRD_DIR), "-a", str(THUNDERBIRD_DIR),
            "-f", str(ICI / "profil_thunderbird.js"),
            str(ICI / "importer_carnet.js"), profil, str(carnet), type_carnet,
        ]
        environnement = dict(os.environ, HOME=profil, MOZ_HEADLESS="1")
        fin = subprocess.run(commande, capture_output=True, text=True, timeout=300,
                             env=environnement)
    if fin.returncode != 0:
        raise AssertionError(
            f"Thunderbird n'a pas importé {carnet.name} :\n{fin.stdout}{fin.stderr}")
    (ligne,) = [l for l in fin.stdout.splitlines() if l.startswith("RESULTAT ")]
    resultat = json.loads(ligne[len("RESULTAT "):])
    for liste in resultat["lists"]:
        liste["members"] = [nom_membre(m) for m in liste["members"]]
    return resultat


class AvecDossier(unittest.TestCase):
    """A test with a folder of its own for the books, and its report of known differences."""

    maxDiff = None

    def setUp(self):
        self.dossier = Path(tempfile.mkdtemp(prefix="acceptation-"))
        self.rapport = Rapport()

    def tearDown(self):
        self.rapport.imprimer()
        shutil.rmtree(self.dossier, ignore_errors=True)


class Thunderbird(AvecDossier):
    def assertListes(self, attendues, obtenues, nom):
        """The client's lists hold exactly the members asked for.

        A parent of two pupils has two entries, hence two identical member lines; the
        client's list holds that contact once."""
        for liste in attendues:
            doubles = sorted({m for m in liste["members"] if liste["members"].count(m) > 1})
            for membre in doubles:
                self.rapport.noter(f"{nom} : {membre} est deux fois dans la liste "
                                   f"{liste['name']} du carnet, une fois dans celle du client (ses deux "
                                   "fiches ont la même première ligne, répétée comme voulu)")
        self.assertEqual(sorted((l["name"], sorted(set(l["members"]))) for l in attendues),
                         sorted((l["name"], sorted(l["members"])) for l in obtenues),
                         f"listes de {nom}")

    def test_fixtures_avec_accents(self):
        """The client shows exactly the hand-written cards and lists."""
        for description in sorted(variable("ONDE_DONNEES").glob("*.json")):
            with self.subTest(description.name):
                attendu = json.loads(description.read_text(encoding="utf-8"))
                extraction = description.parent / (description.name.split(".")[0] + ".csv")
                options = attendu["commande"]
                sortie = self.dossier / description.stem
                sortie.mkdir()
                if "--par-classe" in options:
                    onde2carnet(options, extraction, sortie)
                else:
                    (nom_carnet,) = attendu["carnets"]
                    onde2carnet(options, extraction, sortie / nom_carnet)
                produits = sorted(p.name for p in sortie.iterdir() if p.is_file())
                self.assertEqual(sorted(attendu["carnets"]), produits, "carnets produits")
                for nom_carnet, voulu in attendu["carnets"].items():
                    cartes = [sans_causes(c) for c in voulu["cards"]]
                    for ecart in voulu.get("ecarts_connus", []):
                        (carte,) = [c for c in cartes if c["displayName"] == ecart["carte"]]
                        self.rapport.noter(
                            f"{nom_carnet} : {ecart['champ']} de « {ecart['carte']} » écrit "
                            f"« {carte[ecart['champ']]} », lu « {ecart['montre']} » "
                            f"({ecart['raison']})")
                        carte[ecart["champ"]] = ecart["montre"]
                    obtenu = importer_dans_thunderbird(sortie / nom_carnet)
                    self.assertEqual(sorted(cartes, key=cle),
                                     sorted((sans_causes(c) for c in obtenu["cards"]), key=cle),
                                     f"cartes de {nom_carnet}")
                    self.assertListes(voulu["lists"], obtenu["lists"], nom_carnet)

    def test_exemples_carnet_unique(self):
        """Every contact of a book made from an example is in the client as written."""
        for extraction in exemples(self):
            for format_ in ("ldif", "vcf"):
                with self.subTest(extraction.name, format=format_):
                    carnet = carnet_unique(extraction, format_, self.dossier)
                    attendu = (attendu_ldif if format_ == "ldif" else attendu_vcard)(carnet)
                    self.assertTrue(attendu["cards"], f"{carnet.name} est vide")
                    if format_ == "ldif":
                        self.assertEqual(1, len(attendu["lists"]), "une liste de diffusion")
                    obtenu = importer_dans_thunderbird(carnet)
                    comparer_cartes(self, attendu["cards"], obtenu["cards"], format_,
                                    carnet.name, self.rapport)
                    self.assertListes(attendu["lists"], obtenu["lists"], carnet.name)

    def test_exemples_par_classe(self):
        """Each class book is imported with its own list."""
        repartis = [e for e in exemples(self) if est_repartis(e)]
        self.assertTrue(repartis, "aucun exemple d'élèves répartis dans examples/")
        for extraction in repartis:
            with self.subTest(extraction.name):
                sortie = self.dossier / extraction.stem
                onde2carnet(["--format=ldif", "--complet", "--liste", "--par-classe"],
                            extraction, sortie)
                carnets = sorted(sortie.glob("*.ldif"))
                self.assertGreater(len(carnets), 1, "un carnet par classe")
                for carnet in carnets:
                    attendu = attendu_ldif(carnet)
                    self.assertEqual(["liste_" + carnet.name.split(".")[0]],
                                     [l["name"] for l in attendu["lists"]],
                                     f"la liste de {carnet.name}")
                    obtenu = importer_dans_thunderbird(carnet)
                    comparer_cartes(self, attendu["cards"], obtenu["cards"], "ldif",
                                    carnet.name, self.rapport)
                    self.assertListes(attendu["lists"], obtenu["lists"], carnet.name)

    def test_un_contact_par_parent(self):
        """With --regrouper the client shows each parent once, with all the children."""
        extraction = variable("ONDE_DONNEES").parent / "conversion" / "fratries.csv"
        for format_ in ("ldif", "vcf"):
            with self.subTest(format=format_):
                carnet = self.dossier / f"fratries-regroupes.{format_}"
                options = [f"--format={format_}", "--complet", "--garder-sans-mel",
                           "--regrouper"]
                if format_ == "ldif":
                    options.append("--liste")
                onde2carnet(options, extraction, carnet)
                attendu = (attendu_ldif if format_ == "ldif" else attendu_vcard)(carnet)
                obtenu = importer_dans_thunderbird(carnet)
                comparer_cartes(self, attendu["cards"], obtenu["cards"], format_,
                                carnet.name, self.rapport)
                # no named parent twice; the blank responsibles of the extraction stay apart
                parents = [c["displayName"].strip() for c in obtenu["cards"]
                           if c["displayName"].strip()]
                self.assertEqual(sorted(set(parents)), sorted(parents), "un parent deux fois")
                julie = [c for c in obtenu["cards"] if c["displayName"].strip() == "MOREAU Julie"
                         or c["displayName"].strip() == "Julie MOREAU"]
                self.assertEqual(1, len(julie))
                self.assertEqual("MOREAU Léo (CE2 B) * MOREAU Zoé (CP A)", julie[0]["Notes"])
                if format_ == "ldif":
                    (liste,) = obtenu["lists"]
                    self.assertEqual(sorted(set(liste["members"])), sorted(liste["members"]))
                    self.assertEqual(3, len(liste["members"]), "chaque parent avec mél une fois")


# --- the second opinion ------------------------------------------------------------------

def refus_ldif_connu(dn):
    """Why the strict parser may refuse one of our names, or None when it must not.

    The name is "cn=" + display name + " +mail=" + address, written raw: a display name
    holding a character that names give a meaning to (RFC 4514) makes it invalid there,
    while the client takes it as it stands."""
    patronyme = dn[len("cn="):].rsplit(" +mail=", 1)[0]
    if re.search(r'[,+"\\<>;=]', patronyme) or patronyme[:1] in (" ", "#") \
            or patronyme.endswith(" "):
        return "caractère spécial d'un nom LDAP dans le nom affiché, écrit sans échappement"
    return None


class SecondAvisLdif(AvecDossier):
    """python-ldap's LDIF parser, which checks names, reads our LDIF books."""

    def test_chaque_enregistrement(self):
        import ldif

        for extraction in fixtures() + exemples():
            carnet = carnet_unique(extraction, "ldif", self.dossier)
            with self.subTest(carnet.name):
                # one record at a time, so that one refusal does not hide the others
                for enregistrement in enregistrements_ldif(lignes_du_carnet(carnet)):
                    groupe = ("objectclass", " groupOfNames") in enregistrement
                    texte = "".join(f"{a}:{v}\r\n" for a, v in enregistrement)
                    dn = enregistrement[0][1][1:]
                    lecteur = ldif.LDIFRecordList(io.BytesIO(texte.encode("utf-8")),
                                                  process_url_schemes=[])
                    try:
                        lecteur.parse()
                    except ValueError as erreur:
                        raison = refus_ldif_connu(dn)
                        if raison is None:
                            self.fail(f"{carnet.name} : « {dn} » refusé : {erreur}")
                        self.rapport.noter(f"{carnet.name} : « {dn} » refusé ({raison}), "
                                           "le client l'accepte")
                        continue
                    ((dn_lu, attributs),) = lecteur.all_records
                    self.assertEqual(dn, dn_lu)
                    for attribut, valeur in enregistrement[1:]:
                        voulue = valeur_voulue_ldif(attribut, valeur, groupe)
                        lues = [v.decode("utf-8") for v in attributs[attribut]]
                        if voulue in lues:
                            continue
                        raison = ecart_connu("ldif", attribut, voulue)
                        if raison is None:
                            self.fail(f"{carnet.name} : {attribut} de « {dn} » : écrit "
                                      f"« {voulue} », lu {lues}")
                        self.rapport.noter(f"{carnet.name} : {attribut} écrit « {voulue} », "
                                           f"lu {lues} ({raison})")


class SecondAvisVcard(AvecDossier):
    """A strict vCard 4.0 parser from npm (vcard4-ts) reads our vCard books."""

    def test_chaque_carte(self):
        for extraction in fixtures() + exemples():
            carnet = carnet_unique(extraction, "vcf", self.dossier)
            with self.subTest(carnet.name):
                fin = subprocess.run(
                    ["node", str(ICI / "verifier_vcard.mjs"), str(carnet), str(NODE_MODULES)],
                    capture_output=True, text=True, timeout=120)
                self.assertEqual(0, fin.returncode, fin.stderr)
                lu = json.loads(fin.stdout)
                self.assertEqual([], [a for a in lu["avis"] if a["erreur"]],
                                 f"{carnet.name} refusé")
                attendu = attendu_vcard(carnet)["cards"]
                for carte, lue in zip(attendu, lu["cartes"]):
                    for avis in lue["avis"]:
                        # the parser objects to a line: known only for a raw special value
                        valeur = avis["ligne"].partition(":")[2]
                        if not re.search(r"[,;\\]", valeur):
                            self.fail(f"{carnet.name} : {avis}")
                        self.rapport.noter(f"{carnet.name} : {avis['description']} : "
                                           f"{avis['ligne']} (écrit sans échappement)")
                lues = [dict(vide(), **c["valeurs"]) for c in lu["cartes"]]
                comparer_cartes(self, attendu, lues, "vcf", carnet.name, self.rapport)


def manque(groupe):
    """Why a group cannot run here, or None."""
    if groupe == "Thunderbird":
        if not (THUNDERBIRD_DIR / "thunderbird-bin").exists():
            return (f"thunderbird n'est pas installé ({THUNDERBIRD_DIR}/thunderbird-bin "
                    "absent) ; scripts/acceptance-setup.sh l'installe")
    elif groupe == "SecondAvisLdif":
        if importlib.util.find_spec("ldif") is None:
            return ("le module ldif manque (paquet python3-ldap) ; "
                    "scripts/acceptance-setup.sh l'installe")
    elif groupe == "SecondAvisVcard":
        if shutil.which("node") is None:
            return "node n'est pas installé ; scripts/acceptance-setup.sh l'installe"
        if not (NODE_MODULES / "vcard4-ts" / "package.json").is_file():
            return (f"l'analyseur vCard vcard4-ts manque dans {NODE_MODULES} ; "
                    "scripts/acceptance-setup.sh l'installe")
    return None


if __name__ == "__main__":
    for groupe in (a for a in sys.argv[1:] if not a.startswith("-")):
        raison = manque(groupe.split(".")[0])
        if raison:
            print(f"IGNORÉ : {groupe} : {raison}")
            sys.exit(IGNORE)
    unittest.main(verbosity=2)
