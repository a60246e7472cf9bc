#!/usr/bin/python3
"""The window as a screen reader sees it, through AT-SPI, the Linux accessibility bus.

The real program `convertisseur` runs under Xvfb, in a D-Bus session of its own where
the accessibility bus (at-spi-bus-launcher, at-spi2-registryd) is started on demand, with
Qt's bridge forced on. The test reads the window as Orca does: each control's role and
the name spoken for it, the Alt+letter announced, the whole path in the two read-only
boxes; then, with real keys (xdotool), the labels' letters, select-and-copy in the path
boxes, and F1 for the help.

Environment (set by CTest): CONVERTISSEUR, the program; ONDE_EXEMPLES, the examples.
A missing tool skips the test (status 77) with its Debian package named:
scripts/acceptance-setup.sh installs them.
"""

import importlib.util
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

IGNORE = 77
DANS_LA_SESSION = "--dans-la-session"
TITRE = "Convertisseur ONDE – des extractions ONDE aux carnets d'adresses"
DEBUT_AIDE = "A partir d'extractions issues de ONDE"
FIN_AIDE = "Ce document contient des données personnelles"

# Every control of the window: (objectName, role, name spoken, Alt+letter announced).
# Letter None: none expected; "?": one of its own letters, still to be chosen.
CONTROLES = [
    ("Convertisseur", "frame", TITRE, None),
    ("imgAide", "image", "Informations et conseils", None),
    ("lblStyles", "label", "Style", None),
    ("cbxStyles", "combo box", "Style", None),
    ("Label_source", "label", "Extraction (.CSV)", None),
    ("FSource", "text", "Extraction (.CSV)", "x"),
    ("BtnImport", "push button", "Ouvrir...", "o"),
    ("Label_sortie", "label", "Carnet (.LDIF ou .VCF)", None),
    ("FSortie", "text", "Carnet (.LDIF ou .VCF)", "r"),
    ("BtnExport", "push button", "Définir...", "d"),
    ("Extensions", "panel", "Format des carnets", None),
    ("Extensions0", "radio button", "LDIF", "i"),
    ("Extensions1", "radio button", "VCF", "v"),
    ("Type_Carnet", "panel", "Taille des carnets", None),
    ("Type_Carnet0", "radio button", "Complet", "p"),
    ("Type_Carnet1", "radio button", "Minimal", "m"),
    ("chkCopie", "check box", "Copie de secours des carnets (.bak)", "c"),
    ("contact_sans_mél", "check box", "Garder les contacts sans courriel", "g"),
    ("Chk_ListeDiff", "check box", "Ajouter une liste de diffusion par carnet LDIF", "a"),
    ("Chk_carnet_par_classe", "check box",
     "Un carnet par classe (liste d'élèves répartis)", "u"),
    ("chkPatronymeEnfant", "check box", "Nom l'enfant au lieu du parent", "n"),
    ("chkRegrouper", "check box",
     "Un seul contact par parent (frères et sœurs regroupés)", "?"),
    ("Lbl_info_extraction", "label", "Elèves répartis années N ou N+1", None),
    ("Lbl_info_carnet", "label", "Carnet LDIF pour Thunderbird ou Convergence", None),
    ("Btn_lancer", "push button", "Lancer le traitement", "l"),
    ("Btn_Quitter", "push button", "Quitter", "q"),
    ("BtnFiches", "push button", "Fiches de classe (PDF)…", "f"),
    ("BtnEnLigne", "push button", "Carnet en ligne…", "e"),
    ("BtnOutlook", "push button", "Contacts pour Outlook…", "k"),
    # shown while a work runs only, in the status bar; Échap is its key
    ("BtnAnnuler", "push button", "Annuler le travail en cours", None),
]

# What the user reaches, by Tab, a letter or the mouse: each must be in the table.
ROLES_ATTEIGNABLES = {"push button", "check box", "radio button", "text", "combo box", "image"}

# A label's letter gives the focus to the box it names: (letter, objectName).
ETIQUETTES = [("t", "cbxStyles"), ("x", "FSource"), ("r", "FSortie")]

# (tool, Debian package) the test cannot do without.
OUTILS = [
    ("Xvfb", "xvfb"),
    ("dbus-run-session", "dbus"),
    ("xdotool", "xdotool"),
    ("xclip", "xclip"),
    ("/usr/libexec/at-spi-bus-launcher", "at-spi2-core"),
    ("/usr/libexec/at-spi2-registryd", "at-spi2-core"),
]

DELAI = 30  # seconds any awaited answer may take before the test gives up


def ignorer(raison):
    print(f"IGNORÉ : {raison} ; scripts/acceptance-setup.sh l'installe")
    sys.exit(IGNORE)


def variable(nom):
    valeur = os.environ.get(nom)
    if not valeur:
        sys.exit(f"{nom} n'est pas défini : lancez ce test par ctest.")
    return Path(valeur)


def attendre(condition, quoi):
    """The first true answer of `condition`, asked again until DELAI runs out."""
    fin = time.monotonic() + DELAI
    while True:
        try:
            reponse = condition()
        except AssertionError:
            raise
        except Exception:  # an object that vanished or is not there yet
            reponse = None
        if reponse:
            return reponse
        if time.monotonic() > fin:
            raise AssertionError(f"{quoi} : toujours rien après {DELAI} s")
        time.sleep(0.1)


def touches(*suite):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *suite], check=True, timeout=DELAI)


def presse_papiers():
    fin = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                         capture_output=True, timeout=DELAI)
    return fin.stdout.decode("utf-8", "replace") if fin.returncode == 0 else None


# --- outside the session: the tools, a private X server, a private HOME ----------------

def preparer(dossier):
    """A copy of the program with its own settings file, and an extraction to choose."""
    programme = dossier / "programme"
    programme.mkdir()
    # A copy run from a writable folder keeps its settings beside itself: away from the
    # build tree's, and from the user's.
    shutil.copy2(variable("CONVERTISSEUR"), programme / "convertisseur")
    (programme / "convertisseur.ini").write_text(
        "[Convertisseur]\nHaut=40\nGauche=40\nStyle=Glossy\n", encoding="utf-8")
    # A path longer than its box shows, with accents, spaces and an apostrophe.
    extraction = (dossier / "Documents de l'école élémentaire Jean de La Fontaine"
                  / "Extractions ONDE 2026-2027" / "élèves répartis CM1-CM2.csv")
    extraction.parent.mkdir(parents=True)
    shutil.copy2(variable("ONDE_EXEMPLES") / "eleves_repartis.csv", extraction)
    carnet = dossier / "Carnets d'adresses de l'école" / "parents d'élèves 2026-2027.ldif"
    carnet.parent.mkdir()
    for nom in ("home", ".config", "run"):
        (dossier / nom).mkdir(mode=0o700)
    return extraction, carnet


def repond(affichage):
    """Whether a client reaches the X server of `affichage`, asked again for a few seconds."""
    fin = time.monotonic() + 5
    while time.monotonic() < fin:
        essai = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True,
                               env=dict(os.environ, DISPLAY=affichage), timeout=DELAI)
        if essai.returncode == 0:
            return True
        time.sleep(0.2)
    return False


def lancer_xvfb(journal):
    """A private X server that a client has reached: (process, display).

    -noreset: by default the server resets each time its last client leaves, and a
    client that connects during the reset is refused. The accessibility bus's launcher
    connects and leaves just as the program starts.
    """
    lecture, ecriture = os.pipe()
    with open(journal, "ab") as sortie:
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(ecriture), "-noreset", "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"],
            pass_fds=(ecriture,), stdout=sortie, stderr=subprocess.STDOUT)
    os.close(ecriture)
    numero = b""
    fin = time.monotonic() + DELAI
    while not numero.endswith(b"\n") and time.monotonic() < fin:
        pret, _, _ = select.select([lecture], [], [], 1)
        if pret:
            morceau = os.read(lecture, 16)
            if not morceau:
                break
            numero += morceau
    os.close(lecture)
    affichage = ":" + numero.decode().strip()
    if not numero.strip() or not repond(affichage):
        xvfb.kill()
        xvfb.wait()
        print(f"--- journal de Xvfb ---\n{Path(journal).read_text(errors='replace')}")
        sys.exit("Xvfb n'a pas démarré")
    return xvfb, affichage


def dehors():
    for outil, paquet in OUTILS:
        if not shutil.which(outil) and not os.access(outil, os.X_OK):
            ignorer(f"{outil} absent (paquet {paquet})")
    if importlib.util.find_spec("pyatspi") is None:
        ignorer("module pyatspi absent (paquet python3-pyatspi)")

    with tempfile.TemporaryDirectory(prefix="lecteur-ecran-") as temporaire:
        dossier = Path(temporaire)
        extraction, carnet = preparer(dossier)
        environnement = {
            cle: valeur for cle, valeur in os.environ.items()
            if cle not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY",
                           "QT_QPA_PLATFORM", "SESSION_MANAGER")}
        xvfb, affichage = lancer_xvfb(dossier / "xvfb.log")
        environnement.update({
            "DISPLAY": affichage,
            "HOME": str(dossier / "home"),
            "XDG_CONFIG_HOME": str(dossier / ".config"),
            "XDG_RUNTIME_DIR": str(dossier / "run"),
            "ONDE_LECTEUR_DOSSIER": str(dossier),
            "ONDE_LECTEUR_EXTRACTION": str(extraction),
            "ONDE_LECTEUR_CARNET": str(carnet),
        })
        session = subprocess.Popen(
            ["dbus-run-session", "--", sys.executable, __file__, DANS_LA_SESSION],
            env=environnement, start_new_session=True)
        try:
            return session.wait(timeout=240)
        except subprocess.TimeoutExpired:
            os.killpg(session.pid, 9)
            session.wait()
            print("La session de test ne s'est pas terminée")
            return 1
        finally:
            xvfb.terminate()
            xvfb.wait()


# --- inside the session: the window, read through AT-SPI --------------------------------

def parle(nom):
    """A name as compared: a label's closing colon is not part of what it names."""
    return (nom or "").strip().removesuffix(":").strip()


class Fenetre:
    """The running program and its window as AT-SPI shows them."""

    def __init__(self):
        import pyatspi
        self.a = pyatspi
        dossier = Path(os.environ["ONDE_LECTEUR_DOSSIER"])
        environnement = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                             QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        self.journal = dossier / "convertisseur.log"
        with open(self.journal, "wb") as sortie:
            self.processus = subprocess.Popen(
                [str(dossier / "programme" / "convertisseur")], env=environnement,
                cwd=dossier, stdout=sortie, stderr=subprocess.STDOUT)
        self.application = attendre(self._application, "le programme sur le bus AT-SPI")
        self.fenetre = attendre(lambda: self.fenetre_nommee(TITRE), "la fenêtre")

    def _application(self):
        if self.processus.poll() is not None:
            raise AssertionError(f"le programme s'est arrêté (code {self.processus.returncode})")
        for application in self.a.Registry.getDesktop(0):
            if application is not None and application.name == "convertisseur":
                if application.get_process_id() == self.processus.pid:
                    return application
        return None

    def fermer(self):
        self.processus.terminate()
        try:
            self.processus.wait(timeout=DELAI)
        except subprocess.TimeoutExpired:
            self.processus.kill()
            self.processus.wait()

    def fenetre_nommee(self, nom):
        for fenetre in self.application:
            if fenetre is not None and fenetre.name == nom:
                return fenetre
        return None

    def role(self, objet):
        return objet.getRoleName()

    def nom_parle(self, objet):
        # A text box is spoken by the label that names it; the style list carries its
        # label's words as its own name (Qt's own list would be named by its value).
        if self.role(objet) == "text":
            etiquettes = [
                relation.getTarget(i).name
                for relation in objet.getRelationSet()
                if relation.getRelationType() == self.a.RELATION_LABELLED_BY
                for i in range(relation.getNTargets())]
            if etiquettes:
                return " ".join(etiquettes)
        return objet.name

    def controles(self):
        """The window and all it holds, without a list's own entries."""
        trouves = []

        def parcourir(objet):
            trouves.append(objet)
            if self.role(objet) != "combo box":
                for enfant in objet:
                    if enfant is not None:
                        parcourir(enfant)

        parcourir(self.fenetre)
        return trouves

    def trouver(self, role, nom):
        return [objet for objet in self.controles()
                if self.role(objet) == role and parle(self.nom_parle(objet)) == parle(nom)]

    def un(self, nom_objet):
        _, role, nom, _ = next(ligne for ligne in CONTROLES if ligne[0] == nom_objet)
        trouves = self.trouver(role, nom)
        if len(trouves) != 1:
            raise AssertionError(f"{nom_objet} : {len(trouves)} « {role} » nommé(s) « {nom} »")
        return trouves[0]

    def boite_du_chemin(self, chemin):
        """The box that shows `chemin`, whatever it is called."""
        boites = [o for o in self.controles()
                  if self.role(o) == "text" and self.texte(o) == chemin]
        return boites[0] if len(boites) == 1 else None

    def a_le_focus(self, objet):
        return objet.getState().contains(self.a.STATE_FOCUSED)

    def texte(self, objet):
        return objet.queryText().getText(0, -1)

    def raccourcis(self, objet):
        try:
            actions = objet.queryAction()
        except NotImplementedError:
            return []
        return [actions.getKeyBinding(i) for i in range(actions.nActions)]

    def choisir_dans_le_dialogue(self, bouton, titre, chemin):
        """Opens a file dialog with `bouton`, types `chemin` in it and confirms it."""
        self.un(bouton).queryAction().doAction(0)
        dialogue = attendre(lambda: self.fenetre_nommee(titre), f"le dialogue « {titre} »")
        champ = self.a.findDescendant(dialogue, lambda o: self.role(o) == "text")
        champ.queryEditableText().setTextContents(chemin)
        valider = self.a.findDescendant(
            dialogue, lambda o: self.role(o) == "push button"
            and o.getState().contains(self.a.STATE_IS_DEFAULT))
        valider.queryAction().doAction(0)
        attendre(lambda: self.fenetre_nommee(titre) is None, f"la fermeture de « {titre} »")


class LecteurDEcran(unittest.TestCase):
    f = None

    @classmethod
    def setUpClass(cls):
        cls.extraction = os.environ["ONDE_LECTEUR_EXTRACTION"]
        cls.carnet = os.environ["ONDE_LECTEUR_CARNET"]
        cls.f = Fenetre()
        # Both paths chosen as the user does, through the dialogs: every control is then
        # enabled, and both boxes hold a whole path.
        cls.f.choisir_dans_le_dialogue("BtnImport", "Ouvrir", cls.extraction)
        attendre(lambda: cls.f.boite_du_chemin(cls.extraction), "l'extraction dans sa boîte")
        cls.f.choisir_dans_le_dialogue("BtnExport", "Nom et emplacement du carnet", cls.carnet)
        attendre(lambda: cls.f.boite_du_chemin(cls.carnet), "le carnet dans sa boîte")

    @classmethod
    def tearDownClass(cls):
        if cls.f:
            cls.f.fermer()

    def test_chaque_controle_a_son_role_et_son_nom(self):
        for nom_objet, role, nom, _ in CONTROLES:
            with self.subTest(nom_objet):
                trouves = self.f.trouver(role, nom)
                meme_role = sorted({self.f.nom_parle(o) for o in self.f.controles()
                                    if self.f.role(o) == role})
                self.assertEqual(
                    len(trouves), 1,
                    f"{nom_objet} : attendu un « {role} » nommé « {nom} » ; "
                    f"« {role} » présents : {meme_role}")
                self.assertNotIn("&", trouves[0].name)

    def test_tout_controle_atteignable_est_nomme_et_dans_la_table(self):
        connus = {(role, parle(nom)) for _, role, nom, _ in CONTROLES}
        for objet in self.f.controles():
            role = self.f.role(objet)
            if role not in ROLES_ATTEIGNABLES:
                continue
            nom = self.f.nom_parle(objet)
            with self.subTest(f"{role} « {nom} »"):
                self.assertTrue(parle(nom), f"un « {role} » sans nom à dire")
                self.assertNotIn("&", nom)
                self.assertIn((role, parle(nom)), connus, "absent de la table des contrôles")

    def test_chaque_lettre_est_annoncee(self):
        lettres = {}
        for nom_objet, role, nom, lettre in CONTROLES:
            if lettre is None:
                continue
            with self.subTest(nom_objet):
                objet = self.f.un(nom_objet)
                annonces = [m.group(1).lower() for m in
                            (re.fullmatch(r"Alt\+(\w)", r) for r in self.f.raccourcis(objet)) if m]
                self.assertTrue(annonces, f"{nom_objet} : aucun Alt+lettre annoncé "
                                          f"({self.f.raccourcis(objet)})")
                if lettre == "?":
                    self.assertIn(annonces[0], nom.lower(), f"{nom_objet} : Alt+{annonces[0]}")
                else:
                    self.assertEqual(annonces[0], lettre, nom_objet)
                self.assertNotIn(annonces[0], lettres,
                                 f"Alt+{annonces[0]} : {lettres.get(annonces[0])} et {nom_objet}")
                lettres[annonces[0]] = nom_objet

    def test_les_chemins_se_lisent_en_entier(self):
        for nom_objet, chemin in (("FSource", self.extraction), ("FSortie", self.carnet)):
            with self.subTest(nom_objet):
                objet = self.f.un(nom_objet)
                self.assertEqual(self.f.texte(objet), chemin)
                self.assertEqual(objet.queryText().characterCount, len(chemin))
                self.assertTrue(objet.getState().contains(self.f.a.STATE_READ_ONLY),
                                f"{nom_objet} n'est pas annoncé en lecture seule")

    def test_la_lettre_d_une_etiquette_mene_a_sa_boite(self):
        self.activer()
        for lettre, nom_objet in ETIQUETTES:
            with self.subTest(f"Alt+{lettre}"):
                touches(f"alt+{lettre}")
                objet = self.f.un(nom_objet)
                attendre(lambda: self.f.a_le_focus(objet),
                         f"Alt+{lettre} : le focus sur {nom_objet}")

    def test_les_chemins_se_selectionnent_et_se_copient_au_clavier(self):
        self.activer()
        chemins = {"FSource": self.extraction, "FSortie": self.carnet}
        for lettre, nom_objet in ETIQUETTES:
            if nom_objet not in chemins:
                continue
            chemin = chemins[nom_objet]
            with self.subTest(nom_objet):
                objet = self.f.boite_du_chemin(chemin)
                touches(f"alt+{lettre}")
                attendre(lambda: self.f.a_le_focus(objet),
                         f"Alt+{lettre} : le focus sur {nom_objet}")
                touches("ctrl+a", "ctrl+c")
                attendre(lambda: presse_papiers() == chemin,
                         f"{nom_objet} : « {chemin} » dans le presse-papiers "
                         f"(lu : « {presse_papiers()} »)")

    def test_f1_ouvre_l_aide(self):
        self.activer()
        touches("F1")
        aide = attendre(lambda: self.f.fenetre_nommee("Informations"), "la boîte d'aide après F1")
        self.assertIn(self.f.role(aide), ("alert", "dialog"))
        textes = [o.name for o in self.f.a.findAllDescendants(aide, lambda o: True)
                  if self.f.role(o) == "label"]
        self.assertTrue(any(t.startswith(DEBUT_AIDE) for t in textes), textes)
        # the whole help is read, also the end the box shows only once scrolled
        self.assertTrue(any(FIN_AIDE in t for t in textes), textes)
        boutons = self.f.a.findAllDescendants(aide, lambda o: self.f.role(o) == "push button")
        self.assertTrue(boutons)
        for bouton in boutons:
            self.assertTrue(parle(bouton.name), "un bouton de l'aide sans nom")
        boutons[0].queryAction().doAction(0)
        attendre(lambda: self.f.fenetre_nommee("Informations") is None, "la fermeture de l'aide")

    def activer(self):
        """Gives the window the keyboard, as a click would (no window manager does it)."""
        fenetres = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Convertisseur ONDE –"],
            capture_output=True, text=True, check=True, timeout=DELAI).stdout.split()
        self.assertEqual(len(fenetres), 1, "la fenêtre pour X")
        subprocess.run(["xdotool", "windowfocus", "--sync", fenetres[0]], check=True,
                       timeout=DELAI)
        objet = self.f.boite_du_chemin(self.carnet)
        attendre(lambda: objet.queryComponent().grabFocus() and self.f.a_le_focus(objet),
                 "le focus dans la fenêtre")


def dans_la_session():
    # in the order written: the help box, opened last, is closed by its own test
    ordre = [nom for nom in vars(LecteurDEcran) if nom.startswith("test_")]
    resultat = unittest.TextTestRunner(verbosity=2).run(
        unittest.TestSuite(LecteurDEcran(nom) for nom in ordre))
    if resultat.wasSuccessful():
        return 0
    dossier = Path(os.environ["ONDE_LECTEUR_DOSSIER"])
    for nom, quoi in (("convertisseur.log", "du programme"), ("xvfb.log", "de Xvfb")):
        journal = dossier / nom
        if journal.exists() and journal.read_text(errors="replace").strip():
            print(f"--- sortie {quoi} ---\n{journal.read_text(errors='replace')}")
    return 1


if __name__ == "__main__":
    sys.exit(dans_la_session() if DANS_LA_SESSION in sys.argv[1:] else dehors())
