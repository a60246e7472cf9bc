#!/usr/bin/python3
"""The online book as a real CardDAV client sees it: Thunderbird's own CardDAV code,
run headless by its shell (carnet_carddav.js), subscribes to the book that
`onde2carnet --envoyer` keeps on a server started here on the loopback, and edits a
card the way its contact editor does.

  carnet_en_ligne.py GROUP     ThunderbirdRadicale, ThunderbirdSabreDAV, or a test's name

What the client must show is what the program's own vCard book says of each person: the
book made with --regrouper, one contact per person naming all of that person's children
(checked against the plain book, where a parent of two pupils has two contacts), and the
children's classes as categories.

Environment (set by CTest): ONDE2CARNET, ONDE_EXEMPLES, ONDE_DONNEES (the acceptance
fixtures), and optionally THUNDERBIRD_DIR (default /usr/lib/thunderbird). Exits with
status 77 (CTest: skipped) when Thunderbird is not installed, and only then.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
from pathlib import Path

ICI = Path(__file__).resolve().parent
sys.path.insert(0, str(ICI.parent / "enligne"))
import acceptation  # noqa: E402
import enligne  # noqa: E402
import serveurs  # noqa: E402

IGNORE = 77
THUNDERBIRD = acceptation.THUNDERBIRD_DIR / "thunderbird-bin"
MODIFIEE = "modifiée par quelqu'un d'autre"
# what the client adds to a card in the test of an edit
TELEPHONE_AJOUTE = "06 12 34 56 78"
NOTE_AJOUTEE = "Allergie aux arachides : prévenir la cantine"


# --- the client ------------------------------------------------------------------------

def thunderbird(carnet, mot_de_passe, modifier=None):
    """The book `carnet` as Thunderbird's CardDAV code syncs it into a fresh profile:
    its contacts, and when `modifier` names a contact's UID, the contacts again once
    the client has written that contact back with a mobile phone and a note added."""
    with tempfile.TemporaryDirectory(prefix="profil-carddav-") as profil:
        commande = [str(THUNDERBIRD), "-xpcshell", "-g", str(acceptation.THUNDERBIRD_DIR),
                    "-a", str(acceptation.THUNDERBIRD_DIR),
                    "-f", str(ICI / "profil_thunderbird.js"), str(ICI / "carnet_carddav.js"),
                    profil, carnet, serveurs.UTILISATEUR]
        if modifier:
            commande += [modifier, TELEPHONE_AJOUTE, NOTE_AJOUTEE]
        env = {k: v for k, v in os.environ.items()
               if k.lower() not in ("http_proxy", "https_proxy", "all_proxy")}
        env.update(HOME=profil, MOZ_HEADLESS="1", ONDE_MOT_DE_PASSE=mot_de_passe or "")
        fin = subprocess.run(commande, capture_output=True, text=True, timeout=300, env=env)
    lignes = {l.split(" ", 1)[0]: json.loads(l.split(" ", 1)[1])
              for l in fin.stdout.splitlines() if l.startswith(("RESULTAT ", "APRES "))}
    if fin.returncode != 0 or "RESULTAT" not in lignes or (modifier and "APRES" not in lignes):
        raise AssertionError(f"Thunderbird n'a pas lu {carnet} ({fin.returncode}) :\n"
                             f"{fin.stdout}{fin.stderr}")
    return lignes["RESULTAT"]["cards"], lignes.get("APRES", {}).get("cards")


# --- what the client must show ---------------------------------------------------------

def classes(notes):
    """The classes named by a contact's children, each once: "NOM Prénom (CP)"."""
    return sorted({c.strip() for c in re.findall(r"\(([^()]*)\)", notes) if c.strip()})


def montre(contact):
    """What a user sees of a contact in the client, comparable with the book's."""
    return {
        "displayName": contact["displayName"],
        "firstName": contact["firstName"],
        "lastName": contact["lastName"],
        "emails": [e for e in contact["emails"] if e],
        "phones": sorted((p["type"], p["value"]) for p in contact["phones"] if p["value"]),
        "nickname": contact["nickname"],
        "notes": contact["notes"],
        "categories": sorted(set(contact["categories"])),
    }


TYPES_TEL = {"HomePhone": "home", "WorkPhone": "work", "CellularNumber": "cell"}


def du_carnet(carte):
    """The same for a contact of our vCard book, as acceptation.attendu_vcard reads it."""
    return {
        "displayName": carte["displayName"],
        "firstName": carte["firstName"],
        "lastName": carte["lastName"],
        "emails": [carte["primaryEmail"]] if carte["primaryEmail"] else [],
        "phones": sorted((t, carte[c]) for c, t in TYPES_TEL.items() if carte[c]),
        "nickname": carte["NickName"],
        "notes": carte["Notes"],
        "categories": classes(carte["Notes"]),
    }


def personne(c):
    """The program's rule for one person: name and e-mail, without regard to case, or
    without e-mail, name and postal address."""
    nom = (c["lastName"].casefold(), c["firstName"].casefold())
    if c["primaryEmail"]:
        return nom + (c["primaryEmail"].casefold(),)
    return nom + (c["HomeAddress"], c["HomeZipCode"], c["HomeCity"])


def attendus(extraction, options, dossier):
    """{person: what the client must show} for the book the program sends."""
    regroupe = dossier / "regroupe.vcf"
    seul = dossier / "un-par-ligne.vcf"
    acceptation.onde2carnet(["--format=vcf", "--regrouper", *options], extraction, regroupe)
    acceptation.onde2carnet(["--format=vcf", *options], extraction, seul)
    par_personne = {personne(c): c for c in acceptation.attendu_vcard(regroupe)["cards"]}
    # the merged contact names every child that the plain book gives that person
    for c in acceptation.attendu_vcard(seul)["cards"]:
        fusionne = par_personne.get(personne(c))
        assert fusionne is not None, f"{c['displayName']} absent du carnet regroupé"
        enfants = fusionne["Notes"].split(" * ")
        assert c["Notes"] in enfants, f"{c['Notes']} absent de « {fusionne['Notes']} »"
    return {p: du_carnet(c) for p, c in par_personne.items()}


def personne_montree(contact):
    adresse = (contact["addresses"] or [{"street": "", "code": "", "locality": ""}])[0]
    return personne({"lastName": contact["lastName"], "firstName": contact["firstName"],
                     "primaryEmail": ([e for e in contact["emails"] if e] or [""])[0],
                     "HomeAddress": adresse["street"], "HomeZipCode": adresse["code"],
                     "HomeCity": adresse["locality"]})


def ecarts(voulus, contacts):
    """How what the client shows differs from what it must show, one line a difference."""
    montres = {}
    for c in contacts:
        montres.setdefault(personne_montree(c), []).append(montre(c))
    lignes = []
    for p, voulu in voulus.items():
        nom = voulu["displayName"]
        lus = montres.pop(p, [])
        if not lus:
            lignes.append(f"« {nom} » absent")
            continue
        if len(lus) > 1:
            lignes.append(f"« {nom} » {len(lus)} fois")
        for champ, valeur in voulu.items():
            if lus[0][champ] != valeur:
                lignes.append(f"« {nom} » : {champ} {lus[0][champ]!r} au lieu de {valeur!r}")
    for lus in montres.values():
        lignes.append(f"« {lus[0]['displayName']} » en trop")
    return lignes


# --- the cases, on each server -----------------------------------------------------------

class AvecThunderbird(enligne.UnServeurParClasse):
    """The class's server (`Serveur`), started once; for each test a fresh empty book."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        # the client is what is tested here: whatever else is missing fails the test
        cls.serveur = cls.Serveur()
        cls.serveur.__enter__()

    def envoyer(self, extraction, *options, url=None):
        return enligne.onde2carnet(*options, f"--envoyer={url or self.carnet}",
                                   f"--utilisateur={serveurs.UTILISATEUR}", str(extraction),
                                   mot_de_passe=self.serveur.mot_de_passe)

    def mandataire(self, **options):
        m = serveurs.Mandataire(self.serveur.racine, **options)
        m.__enter__()
        self.addCleanup(m.arreter)
        return m

    def test_chaque_contact_comme_le_carnet_vcard(self):
        """Every person of the book, with e-mails, phones, children and classes."""
        for extraction, options in (
                (Path(self.exemple), ()),
                (acceptation.variable("ONDE_DONNEES") / "eleves_repartis_accents.csv",
                 ("--complet", "--garder-sans-mel"))):
            with self.subTest(extraction.name):
                carnet = self.serveur.nouveau_carnet()
                dossier = Path(self.dossier) / extraction.stem
                dossier.mkdir()
                voulus = attendus(extraction, options, dossier)
                r = self.envoyer(extraction, *options, url=carnet)
                self.assertEqual(r.code, 0, r)
                contacts, _ = thunderbird(carnet, self.serveur.mot_de_passe)
                self.assertEqual([], ecarts(voulus, contacts),
                                 f"{extraction.name} : ce que Thunderbird montre")

    def test_carte_modifiee_dans_thunderbird_gardee(self):
        """A card edited in Thunderbird, which writes it back with no If-Match, is kept
        byte for byte by the next send, for a change of that person and for a removal,
        and named as edited by someone else, in the preview and after the send."""
        self.assertEqual(self.envoyer(self.exemple).code, 0)
        change = os.path.join(self.dossier, "change.csv")
        # the first pupil moves to another class, the last one leaves
        _, modifiees, retirees = enligne.changer_extraction(self.exemple, change, self.dossier)
        contacts, _ = thunderbird(self.carnet, self.serveur.mot_de_passe)
        par_personne = {}
        for c in contacts:
            par_personne[personne_montree(c)] = c

        def contact_de(p):
            (nom, prenom), _, mels = p
            return par_personne[(nom.casefold(), prenom.casefold(), mels[0].casefold())]

        editees = {}
        entetes_put = []
        m = self.mandataire(avant=lambda methode, chemin, entetes: entetes_put.append(
            dict(entetes)) if methode == "PUT" else None)
        for p in (sorted(modifiees)[0], sorted(retirees)[0]):
            c = contact_de(p)
            _, apres = thunderbird(m.url(self.carnet), self.serveur.mot_de_passe,
                                   modifier=c["uid"])
            (lue,) = [a for a in apres if a["uid"] == c["uid"]]
            self.assertIn(("cell", TELEPHONE_AJOUTE), montre(lue)["phones"])
            nom = c["href"].rsplit("/", 1)[-1]
            editees[nom] = (c, self.serveur.lire(self.carnet, nom))
            # still the program's card by its marks: an edit, not a card of someone else
            self.assertRegex(nom, enligne.NOM_RESSOURCE)
            self.assertIn(b"\r\nX-ONDE-EMPREINTE:", editees[nom][1])
        # what makes the case: nothing in the client's write tells what it overwrote
        self.assertEqual(len(entetes_put), 2, entetes_put)
        for e in entetes_put:
            self.assertFalse({"if-match", "if-none-match"} & {k.lower() for k in e}, e)

        def nomme(sortie, c):
            lignes = [l for l in sortie.splitlines() if MODIFIEE in l]
            return any(c["displayName"] in l or f"{c['lastName']} {c['firstName']}" in l
                       for l in lignes)

        m = self.mandataire()
        apercu = self.envoyer(change, "--simuler", url=m.url(self.carnet))
        self.assertEqual(apercu.code, 0, apercu)
        self.assertEqual(m.compte.get("PUT", 0) + m.compte.get("DELETE", 0), 0, m.chemins)
        r = self.envoyer(change)
        self.assertEqual(r.code, 0, r)
        for nom, (c, octets) in editees.items():
            lue = self.serveur.requete(self.carnet + urllib.parse.quote(nom))
            self.assertTrue(lue.statut == 200 and lue.corps == octets,
                            f"la carte de « {c['displayName']} » éditée dans Thunderbird "
                            f"a été récrite ou retirée ({lue.statut}) :\n{lue.texte}\n{r}")
        for sortie, quand in ((apercu, "l'aperçu"), (r, "l'envoi")):
            with self.subTest(quand):
                for c, _ in editees.values():
                    self.assertTrue(nomme(sortie.sortie, c),
                                    f"{quand} ne dit pas « {c['displayName']} » {MODIFIEE} :"
                                    f"\n{sortie}")
        self.assertIsNotNone(r.comptes(), r)
        ajoutes, _, retires, _, conflits = r.comptes()
        self.assertEqual((ajoutes, retires, conflits), (0, len(retirees) - 1, 2), r)

        # the client still shows its edits
        contacts, _ = thunderbird(self.carnet, self.serveur.mot_de_passe)
        for c, _ in editees.values():
            (lu,) = [x for x in contacts if x["uid"] == c["uid"]]
            self.assertIn(("cell", TELEPHONE_AJOUTE), montre(lu)["phones"])
            self.assertEqual(lu["notes"], NOTE_AJOUTEE)


class ThunderbirdRadicale(AvecThunderbird, unittest.TestCase):
    Serveur = serveurs.Radicale


class ThunderbirdSabreDAV(AvecThunderbird, unittest.TestCase):
    Serveur = serveurs.SabreDAV


if __name__ == "__main__":
    if not THUNDERBIRD.exists():
        print(f"IGNORÉ : thunderbird n'est pas installé ({THUNDERBIRD} absent) ; "
              "scripts/acceptance-setup.sh l'installe")
        sys.exit(IGNORE)
    unittest.main(verbosity=2)
