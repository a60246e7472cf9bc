#!/usr/bin/python3
"""onde2carnet --envoyer against real CardDAV servers it starts on the loopback.

    enligne.py GROUP     Radicale, Xandikos, SabreDAV, RadicaleSeul, Adresses, or a unittest name

Environment (set by CTest): ONDE2CARNET the program, ONDE_EXEMPLES the examples folder,
ONDE_DONNEES_ENLIGNE tests/data/enligne. The servers, the proxy and the certificates come
from serveurs.py; every run of the program gets a private HOME and no session bus, so
that it can never reach the user's keyring, and stdin is not a terminal (no prompt).

The cards read back are compared with the vCard book that `onde2carnet --format=vcf` makes
of the same extraction: one card per person (the book's last entry of each), with its
names, e-mails, phones and children, and the children's classes in CATEGORIES.
"""

import collections
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata
import unittest
import urllib.parse
import uuid
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serveurs  # noqa: E402

try:
    import vobject
except ImportError:
    vobject = None

ONDE2CARNET = os.environ.get("ONDE2CARNET", "")
# the window driven through its controls (tests/ui/fenetre_enligne.cpp), with the same words
FENETRE = os.environ.get("ONDE_FENETRE_ENLIGNE", "")
EXEMPLES = os.environ.get("ONDE_EXEMPLES", "")
DONNEES = os.environ.get("ONDE_DONNEES_ENLIGNE", "")
DELAI_PROGRAMME = 180

LIGNE_COMPTES = re.compile(
    r"^Carnet en ligne : (\d+) ajoutés?, (\d+) modifiés?, (\d+) retirés?, (\d+) inchangés?, "
    r"(\d+) en conflit\.$", re.M)
LIGNE_APERCU = re.compile(
    r"^Aperçu du carnet en ligne : (\d+) à ajouter, (\d+) à modifier, (\d+) à retirer, "
    r"(\d+) inchangés?(?:, (\d+) en conflit)?\.$", re.M)
# the requests that left and got no answer, told apart from the counts
SANS_REPONSE = re.compile(r"(\d+) envoyés? sans réponse : le prochain envoi vérifiera s'ils? "
                          r"(?:sont|est) arrivés?")
EDITEE = "modifiée par quelqu'un d'autre"

NOM_RESSOURCE = re.compile(r"^onde-([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\.vcf$")
ADRESSE_REFUSEE = ("Adresse refusée : http:// n'est permis que vers cet ordinateur ; "
                   "utilisez https://.")
# Qt's own English messages, which must never reach the user as they are
ANGLAIS = ("Host requires authentication", "Error transferring", "server replied",
           "Connection refused", "SSL handshake failed", "Unknown error", "not found")


# ---------------------------------------------------------------- running the program

class Execution:
    def __init__(self, r):
        self.code, self.sortie, self.erreur = r.returncode, r.stdout, r.stderr

    def comptes(self):
        """(added, changed, removed, unchanged, conflicts) of the counts line, or None."""
        lignes = LIGNE_COMPTES.findall(self.sortie)
        return tuple(map(int, lignes[-1])) if lignes else None

    def __str__(self):
        return f"code {self.code}\n--- sortie\n{self.sortie}--- erreur\n{self.erreur}"


def onde2carnet(*args, mot_de_passe=None, env=None, bus=False):
    """The program, with a private HOME and, unless `bus`, no session bus at all."""
    return executer(ONDE2CARNET, args, mot_de_passe, env, bus)


def fenetre(*args, mot_de_passe=None, env=None, bus=False):
    """The window, on the offscreen platform, as the client: the same words as the command
    line's, the password typed into the window."""
    return executer(FENETRE, args, mot_de_passe, dict(env or {}, QT_QPA_PLATFORM="offscreen"),
                    bus)


def executer(programme, args, mot_de_passe, env, bus):
    prive = tempfile.mkdtemp(prefix="onde-enligne-home-")
    try:
        e = {k: v for k, v in os.environ.items() if k not in (
            "ONDE_MOT_DE_PASSE", "DBUS_SESSION_BUS_ADDRESS", "SSL_CERT_FILE", "SSL_CERT_DIR",
            "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
            "ALL_PROXY")}
        e.update(HOME=prive, XDG_CONFIG_HOME=os.path.join(prive, "config"),
                 XDG_DATA_HOME=os.path.join(prive, "data"),
                 XDG_RUNTIME_DIR=os.path.join(prive, "run"),
                 DBUS_SESSION_BUS_ADDRESS=f"unix:path={prive}/pas-de-bus",
                 NO_PROXY="*", LANG="fr_FR.UTF-8", LC_ALL="fr_FR.UTF-8", LANGUAGE="")
        if bus:
            e["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        if mot_de_passe is not None:
            e["ONDE_MOT_DE_PASSE"] = mot_de_passe
        e.update(env or {})
        r = subprocess.run([programme, *args], env=e, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=DELAI_PROGRAMME)
        r.stdout = r.stdout.decode("utf-8", "replace")
        r.stderr = r.stderr.decode("utf-8", "replace")
        return Execution(r)
    finally:
        shutil.rmtree(prive, ignore_errors=True)


# ---------------------------------------------------------------- extractions and cards

def lire_extraction(chemin):
    """(header, rows, encoding) of an extraction, rows without their CR LF."""
    octets = open(chemin, "rb").read()
    if octets.startswith(b"\xef\xbb\xbf"):
        texte, codage = octets[3:].decode("utf-8"), "utf-8-sig"
    else:
        texte, codage = octets.decode("cp1252"), "cp1252"
    lignes = texte.split("\r\n")
    if lignes and lignes[-1] == "":
        lignes.pop()
    return lignes[0], lignes[1:], codage


def ecrire_extraction(chemin, entete, lignes, codage):
    with open(chemin, "wb") as f:
        f.write("\r\n".join([entete] + lignes).encode(codage) + b"\r\n")


def personne(carte, nom_enfant=False):
    """The person rule of the cards: name and e-mail without regard to case, or, without
    e-mail, name and postal address. Under --nom-enfant the card is named after the child:
    the parent is the one its note names."""
    if nom_enfant:
        nom = (carte.note.value if "note" in carte.contents else "",)
    else:
        n = carte.n.value
        nom = (n.family, n.given)
    nom = tuple(unicodedata.normalize("NFC", t).casefold() for t in nom)
    mels = sorted(e.value.casefold() for e in carte.contents.get("email", []) if e.value)
    if mels:
        return (nom, "mél", tuple(mels))
    adr = [str(a.value) for a in carte.contents.get("adr", [])]
    return (nom, "adr", tuple(adr))


def avec_piece(texte, piece):
    """`texte` and `piece`, " * " apart, unless `piece` is empty or already one of them."""
    if not piece:
        return texte
    if not texte:
        return piece
    s = " * "
    if (texte == piece or texte.startswith(piece + s) or texte.endswith(s + piece)
            or s + piece + s in texte):
        return texte
    return texte + s + piece


def telephones(carte):
    """{type: number} of a card's phones, the first of each type."""
    tels = {}
    for t in carte.contents.get("tel", []):
        types = ",".join(t.params.get("TYPE", [])).lower()
        tels.setdefault(types, t.value.removeprefix("tel:"))
    return tels


def fusion(entrees, nom_enfant=False):
    """What one person's card holds, from that person's entries of the vCard book in their
    order: the first entry's name and e-mail, every child once, each phone the first one
    given, every class of the children."""
    premiere = entrees[0]
    enfants = ""
    tels = {}
    for c in entrees:
        if nom_enfant:
            enfants = avec_piece(enfants, c.fn.value)
        else:
            enfants = avec_piece(enfants, c.note.value if "note" in c.contents else "")
        for type_, numero in telephones(c).items():
            if numero and not tels.get(type_):
                tels[type_] = numero
    mels = tuple(sorted(e.value for e in premiere.contents.get("email", []) if e.value))
    if nom_enfant:
        fn, n = enfants, (enfants, "", "", "", "")
        note = premiere.note.value if "note" in premiere.contents else ""
    else:
        v = premiere.n.value
        fn, n = premiere.fn.value, (v.family, v.given, v.additional, v.prefix, v.suffix)
        note = enfants
    return (fn, n, mels, tuple(sorted(t for t in tels.values() if t)), note,
            tuple(classes_de(enfants)))


def classes_de(note):
    return sorted({c.strip() for c in re.findall(r"\(([^()]*)\)", note) if c.strip()})


def resume(carte, classes_attendues=None):
    """What a card must hold, comparable between the book and the server."""
    def valeurs(nom):
        return tuple(sorted(v.value.removeprefix("tel:") if nom == "tel" else v.value
                            for v in carte.contents.get(nom, []) if v.value))
    note = carte.note.value if "note" in carte.contents else ""
    if classes_attendues is None:
        categories = sorted({c for p in carte.contents.get("categories", []) for c in p.value})
    else:
        categories = classes_attendues
    n = carte.n.value
    return (carte.fn.value, (n.family, n.given, n.additional, n.prefix, n.suffix),
            valeurs("email"), valeurs("tel"), note, tuple(categories))


def cartes_de_reference(extraction, dossier, options=()):
    """{person: summary} of one card per person, merged from the vCard book made of the
    extraction (the book keeps one entry per row); the same book's own cards in VCards/
    must hold the same, one per person."""
    os.makedirs(dossier, exist_ok=True)
    carnet = os.path.join(dossier, "reference.vcf")
    r = onde2carnet(*options, "--format=vcf", extraction, carnet)
    if r.code != 0:
        raise AssertionError(f"le carnet vCard de référence n'a pas été fait : {r}")
    nom_enfant = "--nom-enfant" in options
    entrees = collections.defaultdict(list)
    for c in vobject.readComponents(open(carnet, encoding="utf-8").read()):
        entrees[personne(c, nom_enfant)].append(c)
    reference = {p: fusion(e, nom_enfant) for p, e in entrees.items()}
    verifier_cartes_vcards(os.path.join(dossier, "VCards"), reference, nom_enfant)
    return reference


def verifier_cartes_vcards(dossier, reference, nom_enfant):
    """Each person's own card in VCards/ names all of that person's children, as the
    reference does, one card per person. The cards are in Windows-1252: the persons whose
    texts that code page cannot hold are left out."""
    def tient(v):
        try:
            (v if isinstance(v, str) else repr(v)).encode("cp1252")
            return True
        except UnicodeEncodeError:
            return False
    attendu = {p: r for p, r in reference.items() if tient(p) and tient(r)}
    vues = collections.Counter()
    for nom in sorted(os.listdir(dossier)):
        c = vobject.readOne(open(os.path.join(dossier, nom), encoding="cp1252").read())
        p = personne(c, nom_enfant)
        if p not in attendu:
            # the card of a person the code page could not hold whole
            if len(attendu) < len(reference):
                continue
            raise AssertionError(f"VCards/{nom} : personne inconnue {p}")
        vues[p] += 1
        enfants = c.fn.value if nom_enfant else (c.note.value if "note" in c.contents else "")
        recue = fusion([c], nom_enfant)[:5] + (tuple(classes_de(enfants)),)
        if recue != attendu[p]:
            raise AssertionError(f"VCards/{nom} :\n{recue}\nattendu :\n{attendu[p]}")
    doubles = [p for p, n in vues.items() if n > 1]
    if doubles or set(vues) != set(attendu):
        raise AssertionError(f"VCards/ : en double {doubles}, manquantes "
                             f"{set(attendu) - set(vues)}")


def cartes_du_serveur(serveur, carnet):
    """{resource name: (bytes, vobject card)} of every card of a book."""
    cartes = {}
    for nom, octets in serveur.toutes(carnet).items():
        cartes[nom] = (octets, vobject.readOne(octets.decode("utf-8")))
    return cartes


def cartes_du_programme(cartes):
    """The program's own cards, by their mark: resource name onde-<uuid>.vcf and a UID of
    the same uuid."""
    return {n: v for n, v in cartes.items() if NOM_RESSOURCE.match(n)}


def changer_extraction(source, destination, dossier):
    """The example with one family moved to another class and one pupil gone, with what
    the vCard books of both make of it: (changed persons, removed persons)."""
    entete, lignes, codage = lire_extraction(source)
    colonnes = entete.split(";")
    i_classe = colonnes.index("Classe")
    classes = sorted({l.split(";")[i_classe] for l in lignes})
    # the first pupil moves to another class that exists; the last pupil leaves
    champs = lignes[0].split(";")
    champs[i_classe] = next(c for c in classes if c != champs[i_classe])
    nouvelles = [";".join(champs)] + lignes[1:-1]
    ecrire_extraction(destination, entete, nouvelles, codage)
    avant = cartes_de_reference(source, os.path.join(dossier, "avant"))
    apres = cartes_de_reference(destination, os.path.join(dossier, "apres"))
    modifiees = {p for p in avant.keys() & apres.keys() if avant[p] != apres[p]}
    retirees = set(avant) - set(apres)
    return apres, modifiees, retirees


def nom_montre(resume_carte, sortie):
    """How the preview names a person: as the card's FN, or as the card files are named
    (NOM Prénom), whichever the output uses."""
    fn, n = resume_carte[0], resume_carte[1]
    inverse = f"{n[0]} {n[1]}"
    return inverse if f"\n~ {inverse}\n" in f"\n{sortie}" else fn


def verifier_outils(programme=None, *fabriques):
    """Skips (77) only for a tool that setup.sh installs and this machine lacks; a program
    that is missing, or whose online book is broken, fails."""
    for fabrique in fabriques:
        raison = getattr(fabrique, "manque", lambda: None)()
        if raison:
            raise unittest.SkipTest(raison)
    if vobject is None:
        raise unittest.SkipTest("python3-vobject absent (scripts/setup.sh)")
    if programme is fenetre and not os.access(FENETRE, os.X_OK):
        raise AssertionError(f"fenêtre de test absente : {FENETRE!r}")
    if not os.access(ONDE2CARNET, os.X_OK):
        raise AssertionError(f"programme absent : {ONDE2CARNET!r}")


def compte_de(serveur):
    """The user to give for a server: none for an open one (no password either)."""
    return [f"--utilisateur={serveurs.UTILISATEUR}"] if serveur.auth else []


# ---------------------------------------------------------------- the cases, on each server

class UnServeurParClasse:
    """The class's server (`Serveur`), started once; for each test a fresh empty book on
    it, a private folder, and the client (`programme`): the command line or the window."""

    Serveur = None
    programme = staticmethod(onde2carnet)

    @classmethod
    def setUpClass(cls):
        verifier_outils(cls.programme, cls.Serveur)
        cls.serveur = cls.Serveur()
        cls.serveur.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.serveur.arreter()

    def setUp(self):
        self.dossier = tempfile.mkdtemp(prefix="onde-enligne-")
        self.addCleanup(shutil.rmtree, self.dossier, True)
        self.carnet = self.serveur.nouveau_carnet()
        self.exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")

    def verifier_reprise(self, r, reference, faits):
        """The send after an interrupted one finishes the work, with no card twice."""
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes(), (len(reference) - faits, 0, 0, faits, 0), r)
        cartes = cartes_du_serveur(self.serveur, self.carnet)
        uids = collections.Counter(c.uid.value for _, c in cartes.values())
        self.assertEqual([u for u, n in uids.items() if n > 1], [], "cartes en double")
        self.verifier_carnet(reference, cartes)

    def verifier_carnet(self, reference, cartes):
        """The program's cards are exactly the reference's persons, each as the book says,
        marked as the program's."""
        a_nous = cartes_du_programme(cartes)
        resumes = collections.Counter()
        for nom, (octets, c) in a_nous.items():
            u = NOM_RESSOURCE.match(nom).group(1)
            self.assertEqual(c.uid.value, f"urn:uuid:{u}", nom)
            self.assertEqual(uuid.UUID(u).version, 5, nom)
            self.assertRegex(c.contents["x-onde-empreinte"][0].value, r"^[0-9a-f]{64}$")
            resumes[resume(c)] += 1
        attendus = collections.Counter(reference.values())
        self.assertEqual(resumes - attendus, collections.Counter(), "cartes en trop ou fausses")
        self.assertEqual(attendus - resumes, collections.Counter(), "cartes manquantes")


class Commun(UnServeurParClasse):
    """The cases every server must pass, with the command line or the window as the
    client."""

    def envoyer(self, extraction, url=None, *options):
        return self.programme(*options, f"--envoyer={url or self.carnet}",
                              *compte_de(self.serveur), extraction,
                              mot_de_passe=self.mot_de_passe())

    def mot_de_passe(self):
        return self.serveur.mot_de_passe if self.serveur.auth else None

    def mandataire(self, **options):
        m = serveurs.Mandataire(self.serveur.racine, contexte_tls=self.serveur.contexte_tls,
                                **options)
        m.__enter__()
        self.addCleanup(m.arreter)
        return m

    # ---- first send, unchanged re-run

    def test_premier_envoi_puis_rien_a_refaire(self):
        reference = cartes_de_reference(self.exemple, self.dossier)
        r = self.envoyer(self.exemple)
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes(), (len(reference), 0, 0, 0, 0), r)
        self.assertEqual(len(LIGNE_COMPTES.findall(r.sortie)), 1, r)
        self.verifier_carnet(reference, cartes_du_serveur(self.serveur, self.carnet))

        avant = self.serveur.toutes(self.carnet)
        m = self.mandataire()
        r = self.envoyer(self.exemple, m.url(self.carnet))
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes(), (0, 0, 0, len(reference), 0), r)
        self.assertEqual(m.compte.get("PUT", 0), 0, m.chemins)
        self.assertEqual(m.compte.get("DELETE", 0), 0, m.chemins)
        self.assertEqual(self.serveur.toutes(self.carnet), avant)

    # ---- changes, a preview first, someone else's card left alone

    def test_changements_apercu_puis_envoi(self):
        self.assertEqual(self.envoyer(self.exemple).code, 0)
        etrangere = ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:quelqu-un-d-autre-1\r\n"
                     "FN:Cantine Municipale\r\nN:Municipale;Cantine;;;\r\n"
                     "EMAIL:cantine@exemple.fr\r\nNOTE:saisie à la main\r\nEND:VCARD\r\n")
        r = self.serveur.deposer(self.carnet, "cantine.vcf", etrangere)
        self.assertIn(r.statut, (201, 204))
        etrangere_lue = self.serveur.lire(self.carnet, "cantine.vcf")

        change = os.path.join(self.dossier, "change.csv")
        reference, modifiees, retirees = changer_extraction(self.exemple, change, self.dossier)
        self.assertTrue(modifiees and retirees, "l'extraction changée ne change rien")
        total = len(reference) + len(retirees)
        inchangees = len(reference) - len(modifiees)

        m = self.mandataire()
        r = self.envoyer(change, m.url(self.carnet), "--simuler")
        self.assertEqual(r.code, 0, r)
        apercu = LIGNE_APERCU.findall(r.sortie)
        self.assertEqual(apercu, [("0", str(len(modifiees)), str(len(retirees)),
                                   str(inchangees), "0")], r)
        noms = r.sortie.split("\n")
        self.assertEqual(sorted(l[2:] for l in noms if l.startswith("~ ")),
                         sorted(nom_montre(reference[p], r.sortie) for p in modifiees), r)
        self.assertEqual(len([l for l in noms if l.startswith("- ")]), len(retirees), r)
        self.assertEqual([l for l in noms if l.startswith("+ ")], [], r)
        self.assertEqual(m.compte.get("PUT", 0) + m.compte.get("DELETE", 0), 0, m.chemins)
        self.assertEqual(len(cartes_du_programme(self.serveur.lister(self.carnet))), total)

        r = self.envoyer(change)
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes(), (0, len(modifiees), len(retirees), inchangees, 0), r)
        cartes = cartes_du_serveur(self.serveur, self.carnet)
        self.verifier_carnet(reference, cartes)
        self.assertEqual(cartes["cantine.vcf"][0], etrangere_lue)

    # ---- a card edited on the server between the preview and the send

    def test_carte_modifiee_entre_apercu_et_envoi(self):
        self.assertEqual(self.envoyer(self.exemple).code, 0)
        change = os.path.join(self.dossier, "change.csv")
        reference, modifiees, retirees = changer_extraction(self.exemple, change, self.dossier)
        serveur, carnet = self.serveur, self.carnet
        touchee = {}
        verrou = threading.Lock()  # the program's requests come side by side

        def avant(methode, chemin, entetes):
            # the first change or removal of a card already there, conditional or not:
            # someone edits that very card just before it arrives
            if methode not in ("PUT", "DELETE"):
                return
            nom = urllib.parse.unquote(chemin.rsplit("/", 1)[-1])
            with verrou:
                if touchee or nom not in serveur.lister(carnet):
                    return
                touchee[nom] = None
            octets = serveur.lire(carnet, nom).decode("utf-8")
            octets = octets.replace("END:VCARD", "NOTE:corrigé par le secrétariat\r\nEND:VCARD")
            serveur.deposer(carnet, nom, octets.encode("utf-8"))
            touchee[nom] = serveur.lire(carnet, nom)

        m = self.mandataire(avant=avant)
        r = self.envoyer(change, m.url(self.carnet))
        self.assertEqual(r.code, 0, r)
        self.assertEqual(len(touchee), 1, m.chemins)
        self.assertIsNotNone(r.comptes(), r)
        ajoutes, changes, retires, inchanges, conflits = r.comptes()
        self.assertEqual(conflits, 1, r)
        self.assertEqual((ajoutes, changes + retires + conflits),
                         (0, len(modifiees) + len(retirees)), r)
        (nom, octets), = touchee.items()
        self.assertEqual(self.serveur.lire(self.carnet, nom), octets, "la carte éditée a changé")

    # ---- the server goes away in the middle, the next run finishes

    def test_serveur_arrete_puis_reprise(self):
        reference = cartes_de_reference(self.exemple, self.dossier)
        coupure = 5
        m = self.mandataire(couper_apres_puts=coupure)
        r = self.envoyer(self.exemple, m.url(self.carnet))
        self.assertEqual(r.code, 1, r)
        self.assertIsNotNone(r.comptes(), r)
        self.assertTrue(r.erreur.strip(), r)
        self.pas_d_anglais(r)
        # every answer is counted, and what left without one is told apart
        faits = r.comptes()[0]
        deposees = cartes_du_programme(self.serveur.lister(self.carnet))
        self.assertEqual(faits, len(deposees), r)
        self.assertEqual(faits, coupure, r)
        # (the window tells it under the counts and in its box)
        sans_reponse = set(SANS_REPONSE.findall(r.sortie + r.erreur))
        self.assertEqual(len(sans_reponse), 1, r)
        self.assertTrue(1 <= int(sans_reponse.pop()) <= 6, r)

        self.verifier_reprise(self.envoyer(self.exemple), reference, faits)

    # ---- brothers and sisters: one card names them all

    def test_freres_et_soeurs_sur_une_carte(self):
        r = self.envoyer(self.exemple)
        self.assertEqual(r.code, 0, r)
        cartes = cartes_du_programme(cartes_du_serveur(self.serveur, self.carnet))
        loic = [(o, c) for o, c in cartes.values()
                if [e.value for e in c.contents.get("email", [])] == ["loic.mercier@exemple.fr"]]
        self.assertEqual(len(loic), 1, [c.fn.value for _, c in cartes.values()])
        octets, carte = loic[0]
        self.assertEqual(carte.note.value, "MERCIER Zoé (CP) * MERCIER Théo (CM1)")
        self.assertEqual(carte.nickname.value, "MERCIER Zoé (CP) * MERCIER Théo (CM1)")
        self.assertIn(b"\r\nCATEGORIES:CP,CM1\r\n", octets)

    def test_nom_enfant_chaque_enfant_et_chaque_parent(self):
        """--nom-enfant: still one card per parent, named after all of that parent's
        children; no child and no parent is lost."""
        reference = cartes_de_reference(self.exemple, self.dossier, ("--nom-enfant",))
        r = self.envoyer(self.exemple, None, "--nom-enfant")
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes(), (len(reference), 0, 0, 0, 0), r)
        cartes = cartes_du_serveur(self.serveur, self.carnet)
        self.verifier_carnet(reference, cartes)
        # every child of the book, which names one a row, is on a card
        livre = open(os.path.join(self.dossier, "reference.vcf"), encoding="utf-8").read()
        eleves = {c.fn.value for c in vobject.readComponents(livre)}
        nommes = {e for _, c in cartes.values() for e in c.fn.value.split(" * ")}
        self.assertTrue(eleves)
        self.assertEqual(eleves - nommes, set())
        loic = [c for _, c in cartes.values() if c.note.value == "MERCIER Loïc"]
        self.assertEqual([c.fn.value for c in loic], ["MERCIER Zoé (CP) * MERCIER Théo (CM1)"])

    # ---- someone else edited the program's card before the send

    def editer(self, nom, remplacer=("END:VCARD", "TEL;TYPE=cell:06 11 22 33 44\r\nEND:VCARD")):
        """A card changed as a webmail or a phone does, without If-Match: its bytes after."""
        octets = self.serveur.lire(self.carnet, nom).decode("utf-8")
        self.assertIn(remplacer[0], octets)
        r = self.serveur.deposer(self.carnet, nom, octets.replace(*remplacer).encode("utf-8"))
        self.assertIn(r.statut, (201, 204), r.texte)
        return self.serveur.lire(self.carnet, nom)

    def ressource_de(self, cle):
        """The program's resource of a person, by the person rule."""
        for nom, (_, c) in cartes_du_programme(cartes_du_serveur(self.serveur,
                                                                  self.carnet)).items():
            if personne(c) == cle:
                return nom
        raise AssertionError(f"pas de carte pour {cle}")

    def test_carte_editee_avant_l_envoi_gardee(self):
        """A phone added on the server to a person who then changes, and to one who then
        leaves: both cards stay as they are, byte for byte, named as edited by someone
        else, and are still so the next time."""
        self.assertEqual(self.envoyer(self.exemple).code, 0)
        change = os.path.join(self.dossier, "change.csv")
        reference, modifiees, retirees = changer_extraction(self.exemple, change, self.dossier)
        noms = [self.ressource_de(sorted(modifiees)[0]), self.ressource_de(sorted(retirees)[0])]
        fns = [cartes_du_serveur(self.serveur, self.carnet)[n][1].fn.value for n in noms]
        editees = {n: self.editer(n) for n in noms}
        attendus = {1: (0, len(modifiees) - 1, len(retirees) - 1,
                        len(reference) - len(modifiees), 2),
                    2: (0, 0, 0, len(reference) - 1, 2)}
        for fois in (1, 2):
            with self.subTest(envoi=fois):
                r = self.envoyer(change)
                self.assertEqual(r.code, 0, r)
                self.assertEqual(r.comptes(), attendus[fois], r)
                for nom, octets in editees.items():
                    self.assertEqual(self.serveur.lire(self.carnet, nom), octets, nom)
                self.assertIn(EDITEE, r.sortie, r)
                for fn in fns:
                    self.assertIn(fn, r.sortie, r)

    def test_carte_dont_l_empreinte_a_ete_retiree(self):
        """Another client dropped X-ONDE-EMPREINTE: a card that still holds what the program
        writes is left unchanged; once the person changes, it is someone else's edit."""
        self.assertEqual(self.envoyer(self.exemple).code, 0)
        change = os.path.join(self.dossier, "change.csv")
        reference, modifiees, _ = changer_extraction(self.exemple, change, self.dossier)
        nom = self.ressource_de(sorted(modifiees)[0])
        # the lines unfolded first, as a client reads them: a server folds the long mark
        octets = re.sub(r"\r?\n[ \t]", "", self.serveur.lire(self.carnet, nom).decode("utf-8"))
        sans = re.sub(r"X-ONDE-EMPREINTE:[^\r\n]*\r?\n", "", octets)
        self.assertNotEqual(sans, octets)
        self.assertIn(self.serveur.deposer(self.carnet, nom, sans.encode("utf-8")).statut,
                      (201, 204))
        gardee = self.serveur.lire(self.carnet, nom)
        m = self.mandataire()
        r = self.envoyer(self.exemple, m.url(self.carnet))
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes()[:3] + r.comptes()[4:], (0, 0, 0, 0), r)
        self.assertEqual(m.compte.get("PUT", 0), 0, m.chemins)
        r = self.envoyer(change)
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes()[4], 1, r)
        self.assertEqual(self.serveur.lire(self.carnet, nom), gardee)

    # ---- a parent's new e-mail: told once, as a change of address

    def test_changement_d_adresse(self):
        self.assertEqual(self.envoyer(self.exemple).code, 0)
        reference_avant = cartes_de_reference(self.exemple, os.path.join(self.dossier, "avant"))
        entete, lignes, codage = lire_extraction(self.exemple)
        ancien, nouveau = "gael.lefevre@exemple.fr", "gael.lefevre@nouveau.fr"
        self.assertIn(ancien, lignes[0])
        change = os.path.join(self.dossier, "change.csv")
        ecrire_extraction(change, entete, [lignes[0].replace(ancien, nouveau)] + lignes[1:],
                          codage)
        reference = cartes_de_reference(change, os.path.join(self.dossier, "apres"))
        self.assertEqual(len(reference), len(reference_avant))
        m = self.mandataire()
        r = self.envoyer(change, m.url(self.carnet), "--simuler")
        self.assertEqual(r.code, 0, r)
        self.assertEqual(LIGNE_APERCU.findall(r.sortie),
                         [("0", "1", "0", str(len(reference) - 1), "0")], r)
        self.assertIn(f"~ Gaël LEFÈVRE (mél : {ancien} → {nouveau})", r.sortie.split("\n"), r)
        self.assertNotIn("+ Gaël LEFÈVRE", r.sortie, r)
        self.assertNotIn("- Gaël LEFÈVRE", r.sortie, r)
        # the server gets a new card and the removal of the old one
        m.reinitialiser()
        r = self.envoyer(change, m.url(self.carnet))
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes(), (0, 1, 0, len(reference) - 1, 0), r)
        self.assertEqual((m.compte.get("PUT", 0), m.compte.get("DELETE", 0)), (1, 1), m.chemins)
        self.verifier_carnet(reference, cartes_du_serveur(self.serveur, self.carnet))

    # ---- what real servers answer

    def test_serveur_qui_demande_d_attendre(self):
        reference = cartes_de_reference(self.exemple, self.dossier)
        for statut, attente in ((429, "1"), (503, None), (429, None)):
            with self.subTest(statut=statut, retry_after=attente):
                self.carnet = self.serveur.nouveau_carnet()
                refus = []

                def avant(methode, chemin, entetes):
                    if methode == "PUT" and len(refus) < 2:
                        refus.append(chemin)
                        return (statut, {"Retry-After": attente} if attente else {},
                                b"Trop de requetes")
                m = self.mandataire(avant=avant)
                r = self.envoyer(self.exemple, m.url(self.carnet))
                self.assertEqual(r.code, 0, r)
                self.assertEqual(r.comptes(), (len(reference), 0, 0, 0, 0), r)
                self.assertEqual(len(refus), 2)
                self.verifier_carnet(reference, cartes_du_serveur(self.serveur, self.carnet))
        with self.subTest("refus répétés"):
            self.carnet = self.serveur.nouveau_carnet()
            m = self.mandataire(avant=lambda methode, c, e: (429, {"Retry-After": "0"}, b"")
                                if methode == "PUT" else None)
            r = self.envoyer(self.exemple, m.url(self.carnet))
            self.assertEqual(r.code, 1, r)
            self.assertEqual(r.comptes(), (0, 0, 0, 0, 0), r)
            self.assertIn("429", r.erreur, r)
            self.pas_d_anglais(r)
            self.assertEqual(self.serveur.lister(self.carnet), {})

    def test_quota_depasse(self):
        vus = []

        def avant(methode, chemin, entetes):
            if methode == "PUT":
                vus.append(chemin)
                if len(vus) > 3:
                    return (507, {"Content-Type": "text/plain"}, b"Insufficient Storage")
        m = self.mandataire(avant=avant)
        r = self.envoyer(self.exemple, m.url(self.carnet))
        self.assertEqual(r.code, 1, r)
        self.assertEqual(r.comptes()[0], 3, r)
        self.assertIn("507", r.erreur, r)
        self.pas_d_anglais(r)
        self.assertEqual(len(cartes_du_programme(self.serveur.lister(self.carnet))), 3)

    def test_carte_refusee_parmi_les_bonnes(self):
        reference = cartes_de_reference(self.exemple, self.dossier)
        raison = "Calendar object with uid already exists in this calendar collection."
        refusee = []

        def avant(methode, chemin, entetes):
            if methode == "PUT" and (not refusee or refusee[0] == chemin):
                refusee.append(chemin)
                return (400, {"Content-Type": "application/xml; charset=utf-8"},
                        ('<?xml version="1.0" encoding="utf-8"?><d:error xmlns:d="DAV:" '
                         'xmlns:s="http://sabredav.org/ns"><s:exception>Sabre\\DAV\\Exception'
                         f'\\BadRequest</s:exception><s:message>{raison}</s:message>'
                         '</d:error>').encode())
        m = self.mandataire(avant=avant)
        r = self.envoyer(self.exemple, m.url(self.carnet))
        self.assertEqual(r.code, 1, r)
        self.assertEqual(r.comptes(), (len(reference) - 1, 0, 0, 0, 0), r)
        self.assertIn(raison, r.erreur, r)
        nom = urllib.parse.unquote(refusee[0].rsplit("/", 1)[-1])
        self.assertNotIn(nom, self.serveur.lister(self.carnet))
        # the next send puts it there
        r = self.envoyer(self.exemple)
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes(), (1, 0, 0, len(reference) - 1, 0), r)

    def test_redirection_sur_le_meme_serveur_seulement(self):
        ailleurs = collections.Counter()

        class Autre(http.server.BaseHTTPRequestHandler):
            def log_message(self, *a):
                pass

            def __getattr__(self, nom):
                if nom.startswith("do_"):
                    def repondre():
                        ailleurs[self.command] += 1
                        self.send_response(500)
                        self.send_header("Content-Length", "0")
                        self.end_headers()
                    return repondre
                raise AttributeError(nom)
        autre = http.server.ThreadingHTTPServer((serveurs.HOTE, 0), Autre)
        threading.Thread(target=autre.serve_forever, daemon=True).start()
        self.addCleanup(autre.server_close)
        self.addCleanup(autre.shutdown)
        redirigees = {}

        def avant(methode, chemin, entetes):
            if methode != "PUT" or chemin in redirigees or len(redirigees) >= 2:
                return None
            # the first card to this same address once more, the second to another server
            redirigees[chemin] = len(redirigees)
            cible = (f"http://{serveurs.HOTE}:{m.port}{chemin}" if redirigees[chemin] == 0
                     else f"http://{serveurs.HOTE}:{autre.server_address[1]}{chemin}")
            return (307, {"Location": cible}, b"")
        m = self.mandataire(avant=avant)
        reference = cartes_de_reference(self.exemple, self.dossier)
        r = self.envoyer(self.exemple, m.url(self.carnet))
        self.assertEqual(r.code, 1, r)
        self.assertEqual(r.comptes()[0], len(reference) - 1, r)
        self.assertEqual(sum(ailleurs.values()), 0, ailleurs)
        self.pas_d_anglais(r)
        (suivie,) = [c for c, i in redirigees.items() if i == 0]
        self.assertIn(urllib.parse.unquote(suivie.rsplit("/", 1)[-1]),
                      self.serveur.lister(self.carnet))

    def test_requetes_en_vol_bornees(self):
        def avant(methode, chemin, entetes):
            if methode == "PUT":
                time.sleep(0.05)
        m = self.mandataire(avant=avant)
        r = self.envoyer(self.exemple, m.url(self.carnet))
        self.assertEqual(r.code, 0, r)
        self.assertLessEqual(m.max_en_vol, 6)
        self.assertGreater(m.max_en_vol, 1)

    # ---- the removal guard

    def test_garde_des_retraits(self):
        self.assertEqual(self.envoyer(self.exemple).code, 0)
        entete, lignes, codage = lire_extraction(self.exemple)
        peu = os.path.join(self.dossier, "peu.csv")
        ecrire_extraction(peu, entete, lignes[:3], codage)
        reference = cartes_de_reference(peu, os.path.join(self.dossier, "peu"))
        total = len(cartes_du_programme(self.serveur.lister(self.carnet)))
        retraits = total - len(reference)
        m = self.mandataire()
        r = self.envoyer(peu, m.url(self.carnet))
        self.assertEqual(r.code, 1, r)
        self.assertIn(self.refus(retraits, total), r.erreur)
        self.assertEqual(m.compte.get("PUT", 0) + m.compte.get("DELETE", 0), 0, m.chemins)

        r = self.envoyer(peu, None, "--forcer")
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes()[2], retraits, r)
        self.verifier_carnet(reference, cartes_du_serveur(self.serveur, self.carnet))

    # ---- names of every kind, and the characters that mean something in a URL

    def test_noms_accents_et_caracteres_d_adresse(self):
        noms = os.path.join(DONNEES, "noms.csv")
        reference = cartes_de_reference(noms, self.dossier, ("--complet",))
        r = self.envoyer(noms, None, "--complet")
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes(), (len(reference), 0, 0, 0, 0), r)
        cartes = cartes_du_serveur(self.serveur, self.carnet)
        self.verifier_carnet(reference, cartes)
        fn = {c.fn.value for _, c in cartes.values()}
        for attendu in ("Thị Ánh NGUYỄN", "Łukasz WRÓBLEWSKI", "Małgorzata ŻÓŁKIEWSKA",
                        "Anne?Marie DUPONT/DURAND", "Zoë #2 L'HÔTE-ÇELIK"):
            self.assertIn(attendu, fn)
        m = self.mandataire()
        r = self.envoyer(noms, m.url(self.carnet), "--complet")
        self.assertEqual(r.comptes(), (0, 0, 0, len(reference), 0), r)
        self.assertEqual(m.compte.get("PUT", 0), 0, m.chemins)

    # ---- addresses that are not an address book

    def test_adresses_qui_ne_sont_pas_un_carnet(self):
        cas = {
            "absente": urllib.parse.urljoin(self.serveur.racine,
                                            self.serveur.maison + "pas-de-carnet-ici/"),
            "agenda": self.serveur.nouvel_agenda(),
        }
        for nom, url in cas.items():
            with self.subTest(nom):
                m = self.mandataire()
                r = self.envoyer(self.exemple, m.url(url))
                self.assertEqual(r.code, 1, r)
                self.assertTrue(r.erreur.strip(), r)
                self.pas_d_anglais(r)
                self.assertEqual(m.compte.get("PUT", 0) + m.compte.get("DELETE", 0), 0,
                                 m.chemins)

    def pas_d_anglais(self, r):
        for mot in ANGLAIS:
            self.assertNotIn(mot, r.erreur, r)

    def refus(self, retraits, total):
        """What the client says when it will not remove so many cards."""
        if self.programme is fenetre:
            return (f"{retraits} des {total} cartes que ce programme a mises dans le carnet en "
                    "ligne seraient retirées : plus de la moitié.")
        return (f"Envoi refusé : {retraits} des {total} cartes du programme seraient retirées. "
                "Vérifiez l'extraction, ou relancez avec --forcer.")


class Radicale(Commun, unittest.TestCase):
    Serveur = serveurs.Radicale


class Xandikos(Commun, unittest.TestCase):
    Serveur = serveurs.Xandikos


class SabreDAV(Commun, unittest.TestCase):
    Serveur = serveurs.SabreDAV


class RadicaleFenetre(Radicale):
    programme = staticmethod(fenetre)


class XandikosFenetre(Xandikos):
    programme = staticmethod(fenetre)


class SabreDAVFenetre(SabreDAV):
    programme = staticmethod(fenetre)


def serveur_a_carnets(fabrique, carnets):
    """A fresh server whose user has exactly the books given, (name in the address,
    display name); Xandikos' own default book is ("addressbook", None)."""
    s = fabrique()
    s.__enter__()
    for nom, affiche in carnets:
        if not (isinstance(s, serveurs.Xandikos) and nom == "addressbook"):
            s.nouveau_carnet(nom, affiche)
    return s


class Decouverte(unittest.TestCase):
    """The server's own address: the program finds the book, or lists them when several."""

    programme = staticmethod(onde2carnet)

    @classmethod
    def setUpClass(cls):
        verifier_outils(cls.programme)

    def test_depuis_la_racine(self):
        exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")
        with tempfile.TemporaryDirectory() as d:
            reference = cartes_de_reference(exemple, d)
        for fabrique, seul in ((serveurs.Radicale, ("classe", "Carnet de l'école")),
                               (serveurs.Xandikos, ("addressbook", None)),
                               (serveurs.SabreDAV, ("classe", "Carnet de l'école"))):
            raison = getattr(fabrique, "manque", lambda: None)()
            if raison:
                with self.subTest(fabrique.__name__):
                    self.skipTest(raison)
                continue
            for depart in ("", ".well-known/carddav"):
                with self.subTest(fabrique.__name__, carnets=1, depart=depart):
                    s = serveur_a_carnets(fabrique, [seul])
                    self.addCleanup(s.arreter)
                    carnet = urllib.parse.urljoin(s.racine, s.maison + seul[0] + "/")
                    r = self.programme(f"--envoyer={s.racine}{depart}", *compte_de(s), exemple,
                                       mot_de_passe=s.auth[1] if s.auth else None)
                    self.assertEqual(r.code, 0, r)
                    self.assertEqual(r.comptes(), (len(reference), 0, 0, 0, 0), r)
                    self.assertEqual(len(cartes_du_programme(s.lister(carnet))), len(reference))
                    s.arreter()
            with self.subTest(fabrique.__name__, carnets=2):
                carnets = [seul, ("cm2", "Classe de CM2 – Mme Lefèvre")]
                s = serveur_a_carnets(fabrique, carnets)
                self.addCleanup(s.arreter)
                r = self.programme(f"--envoyer={s.racine}", *compte_de(s), exemple,
                                   mot_de_passe=s.auth[1] if s.auth else None)
                self.assertEqual(r.code, 1, r)
                for nom, affiche in carnets:
                    if affiche:
                        self.assertIn(affiche, r.erreur, r)
                    self.assertIn(s.maison + nom + "/", r.erreur, r)
                    url = urllib.parse.urljoin(s.racine, s.maison + nom + "/")
                    self.assertEqual(s.lister(url), {})
                s.arreter()

    def test_creation_de_carnet_refusee(self):
        """A server that will not make a book (Nextcloud allows ten a user): said in French,
        nothing sent."""
        exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")
        s = serveur_a_carnets(serveurs.Radicale, [])
        self.addCleanup(s.arreter)
        m = serveurs.Mandataire(s.racine, avant=lambda methode, c, e: (
            403, {"Content-Type": "text/plain"}, b"Too many address books")
            if methode == "MKCOL" else None)
        m.__enter__()
        self.addCleanup(m.arreter)
        creer = ["--creer=Parents d'élèves"] if self.programme is fenetre else []
        r = self.programme(f"--envoyer={m.url(s.racine)}", *compte_de(s), *creer, exemple,
                           mot_de_passe=s.mot_de_passe)
        self.assertEqual(r.code, 1, r)
        self.assertIn("Le serveur refuse de créer le carnet d'adresses « Parents d'élèves", r.erreur,
                      r)
        self.assertIn("erreur 403 : « Too many address books »", r.erreur, r)
        self.assertEqual(m.compte.get("PUT", 0), 0, m.chemins)
        self.assertEqual(proprietes_des_carnets(s), {})

    def test_carnet_cree_sur_un_serveur_en_vcard_3(self):
        """An account with no book on a server whose books take vCard 3.0 alone: the book
        made there gets 3.0 cards from the first one, and the next unchanged run sends
        nothing."""
        raison = serveurs.SabreDAV.manque()
        if raison:
            self.skipTest(raison)
        exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")
        with tempfile.TemporaryDirectory() as d:
            reference = cartes_de_reference(exemple, d)
        s = serveur_a_carnets(serveurs.SabreDAV, [])
        self.addCleanup(s.arreter)
        creer = ["--creer=Parents d'élèves"] if self.programme is fenetre else []
        r = self.programme(f"--envoyer={s.racine}", f"--utilisateur={serveurs.UTILISATEUR}",
                           *creer, exemple, mot_de_passe=s.mot_de_passe)
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes(), (len(reference), 0, 0, 0, 0), r)
        (chemin,) = proprietes_des_carnets(s)
        cartes = s.toutes(urllib.parse.urljoin(s.racine, chemin))
        versions = collections.Counter(re.search(rb"\r\nVERSION:([^\r]*)\r\n", o).group(1)
                                       for o in cartes.values())
        self.assertEqual(versions, {b"3.0": len(reference)}, chemin)
        m = serveurs.Mandataire(s.racine)
        m.__enter__()
        self.addCleanup(m.arreter)
        r = self.programme(f"--envoyer={m.url(s.racine)}", f"--utilisateur={serveurs.UTILISATEUR}",
                           exemple, mot_de_passe=s.mot_de_passe)
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes(), (0, 0, 0, len(reference), 0), r)
        self.assertEqual(m.compte.get("PUT", 0) + m.compte.get("DELETE", 0), 0, m.chemins)


# ---------------------------------------------------------------- what only Radicale checks

class RadicaleSeul(unittest.TestCase):
    """The password and TLS: Radicale is the server of ours that asks for either."""

    programme = staticmethod(onde2carnet)

    @classmethod
    def setUpClass(cls):
        verifier_outils(cls.programme)

    def test_mauvais_mot_de_passe(self):
        with serveurs.Radicale() as s:
            carnet = s.nouveau_carnet()
            exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")
            r = self.programme(f"--envoyer={carnet}", f"--utilisateur={serveurs.UTILISATEUR}",
                               exemple, mot_de_passe="pas-le-bon")
            self.assertEqual(r.code, 1, r)
            self.assertIn("refuse l'identifiant ou le mot de passe (erreur 401)", r.erreur, r)
            for mot in ANGLAIS:
                self.assertNotIn(mot, r.erreur, r)
            self.assertNotIn("pas-le-bon", r.sortie + r.erreur)
            self.assertEqual(s.lister(carnet), {})

    def test_sans_mot_de_passe_rien_n_est_envoye(self):
        """No password typed, none in the environment, the keyring unreachable, no
        terminal: the program says where a password can come from, and connects to
        nothing."""
        with serveurs.Radicale() as s:
            carnet = s.nouveau_carnet()
            exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")
            # the window asks the keyring only when the password is to be kept there
            options = ["--memoriser"] if self.programme is fenetre else []
            with serveurs.Mandataire(s.racine) as m:
                r = self.programme(f"--envoyer={m.url(carnet)}", *options,
                                   f"--utilisateur={serveurs.UTILISATEUR}", exemple)
                self.assertEqual(r.code, 1, r)
                self.assertEqual(m.compte, {}, m.chemins)
            if self.programme is onde2carnet:
                self.assertIn("ONDE_MOT_DE_PASSE", r.erreur, r)
            self.assertIn("Le trousseau du système est indisponible : ", r.erreur, r)
            for mot in ANGLAIS + ("org.freedesktop", "service file"):
                self.assertNotIn(mot, r.erreur, r)

    def test_certificat_inconnu_refuse(self):
        """A server whose certificate no authority of the machine signed: refused, nothing
        sent. The case of a trusted test authority is the engine's own C++ tests', through
        its in-process seam: Qt 6.4's OpenSSL backend reads neither SSL_CERT_FILE nor
        SSL_CERT_DIR, so a child process cannot be told to trust it (tried by hand)."""
        exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")
        with serveurs.Radicale(tls=True) as s:
            carnet = s.nouveau_carnet()
            r = self.programme(f"--envoyer={carnet}", f"--utilisateur={serveurs.UTILISATEUR}",
                               exemple, mot_de_passe=s.mot_de_passe)
            self.assertEqual(r.code, 1, r)
            self.assertTrue(r.erreur.strip(), r)
            for mot in ANGLAIS:
                self.assertNotIn(mot, r.erreur, r)
            self.assertEqual(s.lister(carnet), {})


class RadicaleSeulFenetre(RadicaleSeul):
    programme = staticmethod(fenetre)


# ---------------------------------------------------------------- what only the window does

def proprietes_des_carnets(serveur):
    """{book path: display name} of the user's books, as the server lists them."""
    corps = ('<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:"><d:prop>'
             "<d:displayname/><d:resourcetype/></d:prop></d:propfind>")
    r = serveur.requete(serveur.maison, "PROPFIND", corps,
                        {"Depth": "1", "Content-Type": "application/xml; charset=utf-8"})
    carnets = {}
    ns = {"d": "DAV:", "c": "urn:ietf:params:xml:ns:carddav"}
    for rep in ET.fromstring(r.corps).findall("d:response", ns):
        if rep.find(".//d:resourcetype/c:addressbook", ns) is None:
            continue
        chemin = urllib.parse.unquote(urllib.parse.urlsplit(rep.findtext("d:href", "", ns)).path)
        carnets[chemin] = rep.findtext(".//d:displayname", "", ns)
    return carnets


class DecouverteFenetre(Decouverte):
    """The window lists the account's books: the user picks one, or makes one."""

    programme = staticmethod(fenetre)

    def test_carnet_choisi_parmi_plusieurs(self):
        exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")
        s = serveur_a_carnets(serveurs.Radicale, [("classe", "Carnet de l'école"),
                                                  ("cm2", "Classe de CM2 – Mme Lefèvre")])
        self.addCleanup(s.arreter)
        r = fenetre(f"--envoyer={s.racine}", f"--utilisateur={serveurs.UTILISATEUR}",
                    "--carnet=Classe de CM2 – Mme Lefèvre", exemple, mot_de_passe=s.mot_de_passe)
        self.assertEqual(r.code, 0, r)
        cm2 = urllib.parse.urljoin(s.racine, s.maison + "cm2/")
        classe = urllib.parse.urljoin(s.racine, s.maison + "classe/")
        self.assertEqual(len(cartes_du_programme(s.lister(cm2))), r.comptes()[0])
        self.assertGreater(r.comptes()[0], 0, r)
        self.assertEqual(s.lister(classe), {})

    def test_carnet_cree_sur_un_compte_sans_carnet(self):
        exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")
        with tempfile.TemporaryDirectory() as d:
            reference = cartes_de_reference(exemple, d)
        nom = "Parents d'élèves — CM1/CM2 #2"
        s = serveur_a_carnets(serveurs.Radicale, [])
        self.addCleanup(s.arreter)
        r = fenetre(f"--envoyer={s.racine}", f"--utilisateur={serveurs.UTILISATEUR}",
                    f"--creer={nom}", exemple, mot_de_passe=s.mot_de_passe)
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.comptes(), (len(reference), 0, 0, 0, 0), r)
        carnets = proprietes_des_carnets(s)
        self.assertEqual(list(carnets.values()), [nom], carnets)
        (chemin,) = carnets
        # the name in the address is a plain one: no character a server could misread
        self.assertRegex(chemin.rstrip("/").rsplit("/", 1)[-1], r"^[a-z0-9-]+$")
        self.assertEqual(len(cartes_du_programme(s.lister(urllib.parse.urljoin(s.racine, chemin)))),
                         len(reference))


class FenetreSeule(UnServeurParClasse, unittest.TestCase):
    """The window's own ways: a send stopped by Échap or by closing the dialog, the account
    kept in the settings without its password, plain http:// refused."""

    Serveur = serveurs.Radicale
    programme = staticmethod(fenetre)

    def envoyer(self, *args, url=None):
        return fenetre(f"--envoyer={url or self.carnet}", f"--utilisateur={serveurs.UTILISATEUR}",
                       *args, self.exemple, mot_de_passe=self.serveur.mot_de_passe)

    def lent(self):
        """A proxy that holds each card a moment: the send lasts long enough to be stopped."""
        def avant(methode, chemin, entetes):
            if methode == "PUT":
                time.sleep(0.3)
        m = serveurs.Mandataire(self.serveur.racine, avant=avant)
        m.__enter__()
        self.addCleanup(m.arreter)
        return m

    def reprise(self, faits):
        reference = cartes_de_reference(self.exemple, os.path.join(self.dossier, "reference"))
        self.verifier_reprise(self.envoyer(), reference, faits)

    def test_envoi_arrete_par_echap_puis_repris(self):
        m = self.lent()
        r = self.envoyer("--arreter-apres=2", url=m.url(self.carnet))
        self.assertEqual(r.code, 1, r)
        self.assertIsNotNone(r.comptes(), r)
        self.assertIn("Envoi arrêté : les cartes restantes n'ont pas été envoyées.", r.erreur, r)
        faits = r.comptes()[0]
        self.assertEqual(faits, len(cartes_du_programme(self.serveur.lister(self.carnet))), r)
        self.assertLess(faits, 20, r)
        self.reprise(faits)

    def test_envoi_arrete_par_la_fermeture_puis_repris(self):
        m = self.lent()
        r = self.envoyer("--fermer-apres=2", url=m.url(self.carnet))
        self.assertEqual(r.code, 1, r)
        # the window's status bar tells what was done once the dialog is closed
        self.assertIsNotNone(r.comptes(), r)
        faits = r.comptes()[0]
        self.assertEqual(faits, len(cartes_du_programme(self.serveur.lister(self.carnet))), r)
        self.assertLess(faits, 20, r)
        self.reprise(faits)

    def test_compte_garde_sans_son_mot_de_passe(self):
        reglages = os.path.join(self.dossier, "convertisseur.ini")
        r = self.envoyer("--simuler", f"--reglages={reglages}", "--quitter")
        self.assertEqual(r.code, 0, r)
        octets = open(reglages, "rb").read()
        self.assertIn(f"Carnet en ligne={self.carnet}".encode(), octets)
        self.assertIn(f"Utilisateur du carnet en ligne={serveurs.UTILISATEUR}".encode(), octets)
        for codage in ("utf-8", "utf-16-le", "cp1252"):
            self.assertNotIn(self.serveur.mot_de_passe.encode(codage), octets)
        # the next time, the dialog shows them: only the password is typed
        r = fenetre("--simuler", "--sans-saisie", f"--reglages={reglages}", self.exemple,
                    mot_de_passe=self.serveur.mot_de_passe)
        self.assertEqual(r.code, 0, r)
        self.assertTrue(LIGNE_APERCU.search(r.sortie), r)

    def test_http_hors_de_cet_ordinateur_refuse(self):
        for url in ("http://dav.exemple.fr/carnets/", "http://192.0.2.10/"):
            with self.subTest(url):
                r = self.envoyer(url=url)
                self.assertEqual(r.code, 1, r)
                self.assertIn(ADRESSE_REFUSEE, r.erreur, r)


class Trousseau(unittest.TestCase):
    """The password from the system keyring, as a user who saved it once: run by
    trousseau_prive.sh inside a private D-Bus session with its own gnome-keyring-daemon,
    never the user's. The password is put there as QtKeychain stores it (libsecret,
    attributes user = "user@address", server = the program's service, type plaintext)."""

    @classmethod
    def setUpClass(cls):
        verifier_outils()
        if os.environ.get("ONDE_TROUSSEAU_PRIVE") != "1":
            raise unittest.SkipTest("hors d'une session privée (trousseau_prive.sh --commande)")
        if not shutil.which("secret-tool"):
            raise unittest.SkipTest("secret-tool absent (libsecret-tools)")

    def test_mot_de_passe_du_trousseau(self):
        with serveurs.Radicale() as s:
            carnet = s.nouveau_carnet()
            exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")
            # kept for the server and the user, whatever book address is typed
            subprocess.run(["secret-tool", "store", "--label=Convertisseur ONDE", "user",
                            f"{serveurs.UTILISATEUR}@http://{serveurs.HOTE}:{s.port}",
                            "server", "Convertisseur ONDE", "type", "plaintext"],
                           input=s.mot_de_passe.encode(), check=True, timeout=60)
            for adresse in (carnet, s.racine, s.racine.rstrip("/")):
                with self.subTest(adresse):
                    r = onde2carnet(f"--envoyer={adresse}", "--simuler",
                                    f"--utilisateur={serveurs.UTILISATEUR}", exemple, bus=True)
                    self.assertEqual(r.code, 0, r)
            r = onde2carnet(f"--envoyer={carnet}", f"--utilisateur={serveurs.UTILISATEUR}",
                            exemple, bus=True)
            self.assertEqual(r.code, 0, r)
            self.assertEqual(len(cartes_du_programme(s.lister(carnet))), r.comptes()[0])
            self.assertNotIn(s.mot_de_passe, r.sortie + r.erreur)

    def test_fenetre_memorise_puis_retrouve(self):
        """The window keeps the password it was given in the keyring, finds it there the next
        time, and the command line finds the same one; unticked, it is forgotten."""
        if not os.access(FENETRE, os.X_OK):
            self.skipTest(f"fenêtre de test absente : {FENETRE!r}")
        with serveurs.Radicale() as s, tempfile.TemporaryDirectory() as d:
            carnet = s.nouveau_carnet()
            exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")
            reglages = os.path.join(d, "convertisseur.ini")
            compte = (f"--envoyer={carnet}", f"--utilisateur={serveurs.UTILISATEUR}")
            r = fenetre(*compte, "--simuler", "--memoriser", f"--reglages={reglages}",
                        "--quitter", exemple, mot_de_passe=s.mot_de_passe, bus=True)
            self.assertEqual(r.code, 0, r)
            self.assertNotIn(s.mot_de_passe.encode(), open(reglages, "rb").read())
            # no password typed: the keyring's
            r = fenetre(*compte, f"--reglages={reglages}", exemple, bus=True)
            self.assertEqual(r.code, 0, r)
            self.assertGreater(r.comptes()[0], 0, r)
            r = onde2carnet(*compte, "--simuler", exemple, bus=True)
            self.assertEqual(r.code, 0, r)
            # the command line given the server's address, which leads to that one book
            r = onde2carnet(f"--envoyer={s.racine}", f"--utilisateur={serveurs.UTILISATEUR}",
                            "--simuler", exemple, bus=True)
            self.assertEqual(r.code, 0, r)
            # unticked: forgotten, and a connection without it is refused
            r = fenetre(*compte, "--simuler", "--sans-memoriser", f"--reglages={reglages}",
                        "--quitter", exemple, mot_de_passe=s.mot_de_passe, bus=True)
            self.assertEqual(r.code, 0, r)
            r = onde2carnet(*compte, "--simuler", exemple, bus=True)
            self.assertEqual(r.code, 1, r)


# ---------------------------------------------------------------- addresses refused or wrong

class Adresses(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        verifier_outils()

    def test_http_hors_de_cet_ordinateur_refuse(self):
        """Refused before any connection: strace sees no connect() at all to it."""
        exemple = os.path.join(EXEMPLES, "eleves_repartis.csv")
        strace = shutil.which("strace")
        if strace and subprocess.run([strace, "-f", "-qq", "-e", "trace=connect", "-o",
                                      os.devnull, "true"], capture_output=True,
                                     timeout=60).returncode != 0:
            strace = None  # no ptrace here: the exit code and the message are still checked
        for url in ("http://192.0.2.10/carnet/", "http://dav.exemple.fr/carnets/secretariat/",
                    "http://[2001:db8::1]:8080/", "http://127.0.0.1.exemple.fr/"):
            with self.subTest(url):
                with tempfile.TemporaryDirectory() as d:
                    trace = os.path.join(d, "trace")
                    args = [f"--envoyer={url}", exemple]
                    if strace:
                        r = onde2carnet_sous_strace(strace, trace, args)
                    else:
                        r = onde2carnet(*args, mot_de_passe="x")
                    self.assertEqual(r.code, 2, r)
                    self.assertIn(ADRESSE_REFUSEE, r.erreur, r)
                    if strace and os.path.exists(trace):
                        connexions = [l for l in open(trace, errors="replace")
                                      if "connect(" in l and ("AF_INET" in l)]
                        self.assertEqual(connexions, [], url)

    def test_adresse_qui_n_est_pas_dav(self):
        """A web server that only knows GET: a French message, nothing sent."""
        recues = collections.Counter()

        class Page(http.server.BaseHTTPRequestHandler):
            def log_message(self, *a):
                pass

            def repondre(self):
                recues[self.command] += 1
                corps = b"<html><body>Bienvenue</body></html>"
                self.send_response(200 if self.command in ("GET", "HEAD") else 405)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(corps)))
                self.end_headers()
                self.wfile.write(corps)

            def __getattr__(self, nom):
                if nom.startswith("do_"):
                    return self.repondre
                raise AttributeError(nom)

        serveur = http.server.ThreadingHTTPServer((serveurs.HOTE, 0), Page)
        fil = threading.Thread(target=serveur.serve_forever, daemon=True)
        fil.start()
        self.addCleanup(serveur.server_close)
        self.addCleanup(serveur.shutdown)
        url = f"http://{serveurs.HOTE}:{serveur.server_address[1]}/accueil/"
        r = onde2carnet(f"--envoyer={url}", os.path.join(EXEMPLES, "eleves_repartis.csv"))
        self.assertEqual(r.code, 1, r)
        self.assertTrue(r.erreur.strip(), r)
        for mot in ANGLAIS:
            self.assertNotIn(mot, r.erreur, r)
        self.assertEqual(recues["PUT"] + recues["DELETE"], 0, recues)


def onde2carnet_sous_strace(strace, trace, args):
    """The program run under strace -f -e connect: (Execution)."""
    global ONDE2CARNET
    vrai = ONDE2CARNET
    enveloppe = os.path.join(os.path.dirname(trace), "sous-strace.sh")
    with open(enveloppe, "w") as f:
        # the leak checker cannot work under a tracer: it would end the traced program
        f.write(f'#!/bin/sh\nASAN_OPTIONS="${{ASAN_OPTIONS:+$ASAN_OPTIONS:}}detect_leaks=0" '
                f'exec "{strace}" -f -qq -e trace=connect -o "{trace}" "{vrai}" "$@"\n')
    os.chmod(enveloppe, 0o755)
    ONDE2CARNET = enveloppe
    try:
        return onde2carnet(*args, mot_de_passe="x")
    finally:
        ONDE2CARNET = vrai


if __name__ == "__main__":
    groupes = sys.argv[1:] or ["Radicale", "Xandikos", "SabreDAV", "Decouverte", "RadicaleSeul",
                               "Adresses", "Trousseau", "RadicaleFenetre", "XandikosFenetre",
                               "SabreDAVFenetre", "DecouverteFenetre", "RadicaleSeulFenetre",
                               "FenetreSeule"]
    suite = unittest.defaultTestLoader.loadTestsFromNames(groupes, sys.modules[__name__])
    resultat = unittest.TextTestRunner(verbosity=2).run(suite)
    if not resultat.wasSuccessful():
        sys.exit(1)
    if resultat.skipped and len(resultat.skipped) >= resultat.testsRun:
        sys.exit(77)
