#!/usr/bin/python3
"""Real CardDAV servers for the online book's tests and bench, on the loopback only.

    with Radicale() as r:                  # user "secretariat", password r.mot_de_passe
        carnet = r.nouveau_carnet("classe")  # an empty address book, its full URL
    with Xandikos() as x:                  # open, --defaults
        ...
    with SabreDAV() as s:                  # php -S, SQLite, Basic auth, books of vCard 3.0
        ...
    with Mandataire(r.racine) as m:        # counts requests by method, can cut or meddle
        m.url(carnet)                      # the same book seen through it

Every server runs in its own process group with its storage in a private temporary
folder; all are stopped at the end of their `with`, at the interpreter's exit (atexit)
and on a signal, whatever happened. Every request has a timeout. Nothing listens
elsewhere than 127.0.0.1.

Run alone (`/usr/bin/python3 serveurs.py`), it starts each server, creates a book, puts
and reads a card through the counting proxy and through TLS, and stops everything: the
harness checking itself.
"""

import atexit
import base64
import hashlib
import http.client
import http.server
import os
import shutil
import signal
import socket
import sqlite3
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import uuid
import xml.etree.ElementTree as ET

PYTHON = "/usr/bin/python3"
HOTE = "127.0.0.1"
DELAI = 15  # seconds, for every request and every wait
UTILISATEUR = "secretariat"

_vivants = []  # servers not stopped yet, for atexit and the signals


def _tout_arreter():
    for s in list(_vivants):
        s.arreter()


atexit.register(_tout_arreter)


def _sur_signal(numero, _frame):
    _tout_arreter()
    sys.exit(128 + numero)


for _s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(_s, _sur_signal)


def port_libre():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind((HOTE, 0))
        return s.getsockname()[1]


class PortPris(RuntimeError):
    """Between port_libre() and the server's start, another process took the port."""


def _ecoute_lui_meme(processus, port):
    """Whether `processus` itself listens on `port`: its sockets against the kernel's
    tables. Tests side by side each pick a free port, and one may take another's before its
    server is up: answering on the port is not enough."""
    inodes = set()
    try:
        for fd in os.listdir(f"/proc/{processus.pid}/fd"):
            try:
                cible = os.readlink(f"/proc/{processus.pid}/fd/{fd}")
            except OSError:
                continue
            if cible.startswith("socket:["):
                inodes.add(cible[8:-1])
    except OSError:
        return False
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table, encoding="ascii") as f:
                lignes = f.readlines()[1:]
        except OSError:
            continue
        for ligne in lignes:
            champs = ligne.split()
            # 0A: LISTEN
            if champs[3] == "0A" and int(champs[1].rsplit(":", 1)[1], 16) == port \
                    and champs[9] in inodes:
                return True
    return False


def _attendre_port(port, processus=None):
    fin = time.monotonic() + DELAI
    while time.monotonic() < fin:
        if processus is not None and processus.poll() is not None:
            raise PortPris(f"le serveur s'est arrêté au démarrage ({processus.returncode})")
        try:
            with socket.create_connection((HOTE, port), timeout=1):
                pass
        except OSError:
            time.sleep(0.05)
            continue
        if processus is None or _ecoute_lui_meme(processus, port):
            return
        time.sleep(0.05)
    raise RuntimeError(f"personne n'écoute sur {HOTE}:{port} après {DELAI} s")


# ---------------------------------------------------------------- plain DAV requests

NS = {"d": "DAV:", "c": "urn:ietf:params:xml:ns:carddav"}


class Reponse:
    def __init__(self, statut, entetes, corps):
        self.statut, self.entetes, self.corps = statut, entetes, corps

    def entete(self, nom):
        for k, v in self.entetes:
            if k.lower() == nom.lower():
                return v
        return None

    @property
    def texte(self):
        return self.corps.decode("utf-8", "replace")


def requete(url, methode="GET", corps=None, entetes=None, auth=None, contexte_tls=None):
    """One bounded request; `url` must be on the loopback (the tests talk to nothing else)."""
    u = urllib.parse.urlsplit(url)
    if u.hostname not in ("127.0.0.1", "::1", "localhost"):
        raise ValueError(f"adresse hors de cet ordinateur : {url}")
    if u.scheme == "https":
        conn = http.client.HTTPSConnection(u.hostname, u.port, timeout=DELAI,
                                           context=contexte_tls or ssl.create_default_context())
    else:
        conn = http.client.HTTPConnection(u.hostname, u.port, timeout=DELAI)
    h = dict(entetes or {})
    if auth:
        h["Authorization"] = "Basic " + base64.b64encode(
            f"{auth[0]}:{auth[1]}".encode()).decode()
    if isinstance(corps, str):
        corps = corps.encode("utf-8")
    try:
        conn.request(methode, u.path or "/", body=corps, headers=h)
        r = conn.getresponse()
        return Reponse(r.status, r.getheaders(), r.read())
    finally:
        conn.close()


MKCOL_CARNET = """<?xml version="1.0" encoding="utf-8"?>
<d:mkcol xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">
 <d:set><d:prop>
  <d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>
  <d:displayname>{nom}</d:displayname>
 </d:prop></d:set>
</d:mkcol>"""

MKCALENDAR = """<?xml version="1.0" encoding="utf-8"?>
<c:mkcalendar xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">
 <d:set><d:prop><d:displayname>{nom}</d:displayname></d:prop></d:set>
</c:mkcalendar>"""

PROPFIND_ETAGS = """<?xml version="1.0" encoding="utf-8"?>
<d:propfind xmlns:d="DAV:"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>"""


class Serveur:
    """What the servers share: the process, its folder, the DAV requests to it."""

    auth = None
    contexte_tls = None

    def __init__(self):
        self.dossier = None
        self.processus = None
        self.port = None

    # ---- life

    def _lancer(self, commande, env=None):
        self.journal = open(os.path.join(self.dossier, "serveur.log"), "wb")
        self.processus = subprocess.Popen(commande, stdin=subprocess.DEVNULL,
                                          stdout=self.journal, stderr=subprocess.STDOUT,
                                          start_new_session=True, env=env, cwd=self.dossier)
        _vivants.append(self)
        try:
            _attendre_port(self.port, self.processus)
        except RuntimeError as e:
            raise type(e)(f"{e}\n{self.journal_texte()}") from None

    def arreter(self):
        if self in _vivants:
            _vivants.remove(self)
        p, self.processus = self.processus, None
        if p is not None and p.poll() is None:
            try:
                os.killpg(p.pid, signal.SIGTERM)
                p.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                p.wait(timeout=5)
        if getattr(self, "journal", None):
            self.journal.close()
            self.journal = None
        if self.dossier:
            shutil.rmtree(self.dossier, ignore_errors=True)
            self.dossier = None

    def __enter__(self):
        for essai in range(5):
            try:
                self.demarrer()
                return self
            except PortPris:
                # its port taken by a test beside it: another port, a fresh folder
                self.arreter()
                if essai == 4:
                    raise
            except BaseException:
                self.arreter()
                raise
        return self

    def __exit__(self, *erreur):
        self.arreter()
        return False

    def journal_texte(self):
        try:
            with open(os.path.join(self.dossier, "serveur.log"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    # ---- addresses

    @property
    def racine(self):
        return f"{self.schema}://{HOTE}:{self.port}/"

    def requete(self, url, methode="GET", corps=None, entetes=None):
        if not url.startswith(("http://", "https://")):
            url = urllib.parse.urljoin(self.racine, url)
        return requete(url, methode, corps, entetes, self.auth, self.contexte_tls)

    # ---- books and cards

    def nouveau_carnet(self, nom=None, nom_affiche=None):
        """An empty address book made by extended MKCOL; its full URL, with a final /."""
        nom = nom or "carnet-" + uuid.uuid4().hex[:8]
        url = urllib.parse.urljoin(self.racine, f"{self.maison}{urllib.parse.quote(nom)}/")
        r = self.requete(url, "MKCOL", MKCOL_CARNET.format(nom=nom_affiche or nom),
                         {"Content-Type": "application/xml; charset=utf-8"})
        if r.statut != 201:
            raise RuntimeError(f"MKCOL {url} : {r.statut} {r.texte}")
        return url

    def nouvel_agenda(self, nom=None):
        nom = nom or "agenda-" + uuid.uuid4().hex[:8]
        url = urllib.parse.urljoin(self.racine, f"{self.maison_agendas}{nom}/")
        r = self.requete(url, "MKCALENDAR", MKCALENDAR.format(nom=nom),
                         {"Content-Type": "application/xml; charset=utf-8"})
        if r.statut != 201:
            raise RuntimeError(f"MKCALENDAR {url} : {r.statut} {r.texte}")
        return url

    def lister(self, carnet):
        """{resource name: ETag} of the cards of a book."""
        r = self.requete(carnet, "PROPFIND", PROPFIND_ETAGS,
                         {"Depth": "1", "Content-Type": "application/xml; charset=utf-8"})
        if r.statut != 207:
            raise RuntimeError(f"PROPFIND {carnet} : {r.statut} {r.texte}")
        chemin_carnet = urllib.parse.urlsplit(carnet).path
        cartes = {}
        for rep in ET.fromstring(r.corps).findall("d:response", NS):
            href = urllib.parse.unquote(rep.findtext("d:href", "", NS))
            chemin = urllib.parse.urlsplit(href).path
            if chemin.rstrip("/") == chemin_carnet.rstrip("/"):
                continue
            etag = None
            for ps in rep.findall("d:propstat", NS):
                e = ps.find("d:prop/d:getetag", NS)
                if e is not None and e.text:
                    etag = e.text
            cartes[chemin.rsplit("/", 1)[-1]] = etag
        return cartes

    def lire(self, carnet, nom):
        r = self.requete(carnet + urllib.parse.quote(nom))
        if r.statut != 200:
            raise RuntimeError(f"GET {nom} : {r.statut}")
        return r.corps

    def toutes(self, carnet):
        """{resource name: bytes} of every card of a book."""
        return {n: self.lire(carnet, n) for n in self.lister(carnet)}

    def deposer(self, carnet, nom, octets, entetes=None):
        h = {"Content-Type": "text/vcard; charset=utf-8"}
        h.update(entetes or {})
        return self.requete(carnet + urllib.parse.quote(nom), "PUT", octets, h)


class Radicale(Serveur):
    """Radicale with htpasswd: user `secretariat`, a password of its own; TLS on request,
    with a certificate made by openssl now, signed by a CA that only the test knows
    (`ca`, a PEM file), never the machine's trust store."""

    maison = f"/{UTILISATEUR}/"
    maison_agendas = f"/{UTILISATEUR}/"

    def __init__(self, tls=False, mot_de_passe=None, en_memoire=False):
        super().__init__()
        # in memory (tmpfs), the server's fsync of every card costs nothing: what is timed
        # is then the server's and the client's work, not this machine's virtual disk
        self.parent = "/dev/shm" if en_memoire and os.path.isdir("/dev/shm") else None
        self.tls = tls
        self.schema = "https" if tls else "http"
        self.mot_de_passe = mot_de_passe or "Mdp-" + uuid.uuid4().hex[:12]
        self.auth = (UTILISATEUR, self.mot_de_passe)
        self.ca = None

    def demarrer(self):
        self.dossier = tempfile.mkdtemp(prefix="onde-radicale-", dir=self.parent)
        self.port = port_libre()
        mots = os.path.join(self.dossier, "utilisateurs")
        # plain: a private folder of a test's own, and no hashing library to depend on
        with open(mots, "w", encoding="utf-8") as f:
            f.write(f"{UTILISATEUR}:{self.mot_de_passe}\n")
        os.chmod(mots, 0o600)
        tls = ""
        if self.tls:
            self.ca, cert, cle = certificats(self.dossier)
            self.contexte_tls = ssl.create_default_context(cafile=self.ca)
            tls = f"ssl = True\ncertificate = {cert}\nkey = {cle}\n"
        config = os.path.join(self.dossier, "config")
        with open(config, "w", encoding="utf-8") as f:
            f.write(f"""[server]
hosts = {HOTE}:{self.port}
max_connections = 32
timeout = {DELAI}
{tls}
[auth]
type = htpasswd
htpasswd_filename = {mots}
htpasswd_encryption = plain
delay = 0.1

[rights]
type = owner_only

[storage]
filesystem_folder = {os.path.join(self.dossier, "collections")}

[web]
type = none

[logging]
level = warning
mask_passwords = True
""")
        self._lancer([PYTHON, "-m", "radicale", "--config", config])
        # the user's home exists once they have been seen
        self.requete(self.maison, "PROPFIND", PROPFIND_ETAGS, {"Depth": "0"})


class Xandikos(Serveur):
    """Xandikos with its defaults (/user/contacts/addressbook/, /user/calendars/calendar/),
    open: no authentication."""

    schema = "http"
    maison = "/user/contacts/"
    maison_agendas = "/user/calendars/"

    def demarrer(self):
        self.dossier = tempfile.mkdtemp(prefix="onde-xandikos-")
        self.port = port_libre()
        self._lancer([PYTHON, "/usr/bin/xandikos", "-d", os.path.join(self.dossier, "donnees"),
                      "--defaults", "-l", HOTE, "-p", str(self.port)])

    @property
    def carnet_par_defaut(self):
        return urllib.parse.urljoin(self.racine, "/user/contacts/addressbook/")


# SabreDAV's PDO backends' tables, as their SQLite schemas give them
SCHEMA_SABRE = """
CREATE TABLE users (id INTEGER PRIMARY KEY ASC, username TEXT, digesta1 TEXT, UNIQUE(username));
CREATE TABLE principals (id INTEGER PRIMARY KEY ASC, uri TEXT, email TEXT, displayname TEXT,
    vcardurl TEXT, UNIQUE(uri));
CREATE TABLE groupmembers (id INTEGER PRIMARY KEY ASC, principal_id INTEGER, member_id INTEGER,
    UNIQUE(principal_id, member_id));
CREATE TABLE addressbooks (id INTEGER PRIMARY KEY ASC, principaluri TEXT, displayname TEXT,
    uri TEXT, description TEXT, ctag INTEGER);
CREATE TABLE cards (id INTEGER PRIMARY KEY ASC, addressbookid INTEGER, carddata BLOB, uri TEXT,
    lastmodified INTEGER);
CREATE TABLE calendarobjects (id INTEGER PRIMARY KEY ASC, calendardata BLOB, uri TEXT,
    calendarid INTEGER, lastmodified INTEGER, etag TEXT, size INTEGER, componenttype TEXT,
    firstoccurence INTEGER, lastoccurence INTEGER);
CREATE TABLE calendars (id INTEGER PRIMARY KEY ASC, principaluri TEXT, displayname TEXT, uri TEXT,
    ctag INTEGER, description TEXT, calendarorder INTEGER, calendarcolor TEXT, timezone TEXT,
    components TEXT, transparent BOOL);
CREATE TABLE locks (id INTEGER PRIMARY KEY ASC, owner TEXT, timeout INTEGER, created INTEGER,
    token TEXT, scope INTEGER, depth INTEGER, uri TEXT);
"""


class SabreDAV(Serveur):
    """SabreDAV from Debian (php-sabre-dav) under PHP's own web server (`php -S`), with
    its PDO backends on an SQLite file and Basic authentication: user `secretariat` with
    a password of its own, a principal /dav/principals/secretariat/, address books under
    /dav/addressbooks/secretariat/ (none at first), calendars beside them. Its books offer
    vCard 3.0 alone (supported-address-data). /.well-known/carddav leads to /dav/; "/" is
    the site's page, not DAV."""

    schema = "http"
    maison = f"/dav/addressbooks/{UTILISATEUR}/"
    maison_agendas = f"/dav/calendars/{UTILISATEUR}/"
    principal = f"/dav/principals/{UTILISATEUR}/"
    SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sabredav.php")
    ROYAUME = "SabreDAV"  # the realm of the digests kept in the users table

    def __init__(self, mot_de_passe=None):
        super().__init__()
        self.mot_de_passe = mot_de_passe or "Mdp-" + uuid.uuid4().hex[:12]
        self.auth = (UTILISATEUR, self.mot_de_passe)

    @staticmethod
    def manque():
        """Why SabreDAV cannot run here, or None."""
        if not shutil.which("php"):
            return "php absent (paquet php-cli ; scripts/setup.sh)"
        if not os.path.isfile("/usr/share/php/Sabre/autoload.php"):
            return "SabreDAV absent (paquet php-sabre-dav ; scripts/setup.sh)"
        r = subprocess.run(["php", "-r", "exit(extension_loaded('pdo_sqlite') ? 0 : 1);"],
                           capture_output=True, timeout=DELAI)
        if r.returncode != 0:
            return "pdo_sqlite absent de php (paquet php-sqlite3 ; scripts/setup.sh)"
        return None

    def demarrer(self):
        self.dossier = tempfile.mkdtemp(prefix="onde-sabredav-")
        self.port = port_libre()
        base = os.path.join(self.dossier, "sabredav.sqlite")
        empreinte = hashlib.md5(
            f"{UTILISATEUR}:{self.ROYAUME}:{self.mot_de_passe}".encode()).hexdigest()
        with sqlite3.connect(base) as db:
            db.executescript(SCHEMA_SABRE)
            db.execute("INSERT INTO users (username, digesta1) VALUES (?, ?)",
                       (UTILISATEUR, empreinte))
            for uri, mel, nom in ((f"principals/{UTILISATEUR}", "secretariat@ecole.exemple.fr",
                                   "Secrétariat"),
                                  (f"principals/{UTILISATEUR}/calendar-proxy-read", None, None),
                                  (f"principals/{UTILISATEUR}/calendar-proxy-write", None, None)):
                db.execute("INSERT INTO principals (uri, email, displayname) VALUES (?, ?, ?)",
                           (uri, mel, nom))
        os.chmod(base, 0o600)
        self._lancer(
            # as in production, PHP's notices go to a log, never into an answer
            ["php", "-d", "include_path=.:/usr/share/php", "-d", "display_errors=0",
             "-d", "log_errors=1", "-d", f"error_log={os.path.join(self.dossier, 'php.log')}",
             "-S", f"{HOTE}:{self.port}", self.SCRIPT],
            env=dict(os.environ, ONDE_SABRE_BASE=base))

    def journal_texte(self):
        texte = super().journal_texte()
        try:
            with open(os.path.join(self.dossier, "php.log"), "rb") as f:
                return texte + f.read().decode("utf-8", "replace")
        except OSError:
            return texte


def certificats(dossier):
    """A CA and a server certificate for 127.0.0.1 and localhost signed by it, made by
    openssl in `dossier`: (ca.pem, serveur.pem, serveur.key)."""
    ca_cle, ca = os.path.join(dossier, "ca.key"), os.path.join(dossier, "ca.pem")
    cle, demande = os.path.join(dossier, "serveur.key"), os.path.join(dossier, "serveur.csr")
    cert, ext = os.path.join(dossier, "serveur.pem"), os.path.join(dossier, "serveur.ext")

    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, timeout=DELAI,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_cle, "-out", ca,
            "-days", "2", "-subj", "/CN=Autorite d'essai ONDE")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", cle, "-out", demande,
            "-subj", "/CN=127.0.0.1")
    with open(ext, "w") as f:
        f.write("subjectAltName = IP:127.0.0.1, DNS:localhost\n"
                "basicConstraints = CA:FALSE\nextendedKeyUsage = serverAuth\n")
    openssl("x509", "-req", "-in", demande, "-CA", ca, "-CAkey", ca_cle, "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", ext)
    return ca, cert, cle


# ---------------------------------------------------------------- the counting proxy

class Mandataire:
    """A plain HTTP proxy on the loopback in front of one server: counts the requests by
    method (`compte["PUT"]`), can stop after N PUTs (`couper_apres_puts`: N reach the
    server and are answered, then every connection is closed and the port stops listening,
    as a server that goes away), and calls `avant(methode, chemin, entetes)` before
    forwarding each request, from the request's own thread (a test can change the card on
    the server at that moment); when it returns (status, {header: value}, body), that is
    the answer and nothing is forwarded. `max_en_vol`: the most requests it held at once."""

    def __init__(self, cible, couper_apres_puts=None, avant=None, contexte_tls=None):
        u = urllib.parse.urlsplit(cible)
        self.cible_hote, self.cible_port = u.hostname, u.port
        self.cible_schema = u.scheme
        self.couper_apres_puts = couper_apres_puts
        self.avant = avant
        self.compte = {}
        self.chemins = []  # (method, path), in order
        self.en_vol = self.max_en_vol = 0
        self.verrou = threading.Lock()
        self.coupe = threading.Event()
        self.serveur = None
        self.port = None
        self.contexte_tls = contexte_tls  # to reach a TLS server behind it

    def url(self, url_serveur):
        """The same address seen through the proxy."""
        u = urllib.parse.urlsplit(url_serveur)
        return urllib.parse.urlunsplit(("http", f"{HOTE}:{self.port}", u.path, u.query, ""))

    def reinitialiser(self):
        with self.verrou:
            self.compte.clear()
            self.chemins.clear()

    def __enter__(self):
        mandataire = self

        class Gestion(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"
            timeout = DELAI

            def log_message(self, *args):
                pass

            def _relayer(self):
                if mandataire.coupe.is_set():
                    self.close_connection = True
                    return
                longueur = int(self.headers.get("Content-Length") or 0)
                corps = self.rfile.read(longueur) if longueur else None
                methode = self.command
                with mandataire.verrou:
                    # requests sent side by side: past the N-th PUT, none reaches the server
                    if (methode == "PUT" and mandataire.couper_apres_puts is not None
                            and mandataire.compte.get("PUT", 0) >= mandataire.couper_apres_puts):
                        mandataire.couper()
                        self.close_connection = True
                        return
                    mandataire.compte[methode] = mandataire.compte.get(methode, 0) + 1
                    mandataire.chemins.append((methode, self.path))
                    puts = mandataire.compte.get("PUT", 0)
                    mandataire.en_vol += 1
                    mandataire.max_en_vol = max(mandataire.max_en_vol, mandataire.en_vol)
                try:
                    self._repondre(methode, corps, puts)
                finally:
                    with mandataire.verrou:
                        mandataire.en_vol -= 1

            def _repondre(self, methode, corps, puts):
                reponse = mandataire.avant and mandataire.avant(methode, self.path, self.headers)
                if reponse:
                    statut, entetes, octets = reponse
                    self.send_response(statut)
                    for k, v in entetes.items():
                        self.send_header(k, v)
                    self.send_header("Content-Length", str(len(octets)))
                    self.end_headers()
                    self.wfile.write(octets)
                    self.wfile.flush()
                    return
                entetes = {k: v for k, v in self.headers.items()
                           if k.lower() not in ("connection", "keep-alive", "proxy-connection")}
                if mandataire.cible_schema == "https":
                    conn = http.client.HTTPSConnection(mandataire.cible_hote,
                                                       mandataire.cible_port, timeout=DELAI,
                                                       context=mandataire.contexte_tls)
                else:
                    conn = http.client.HTTPConnection(mandataire.cible_hote,
                                                      mandataire.cible_port, timeout=DELAI)
                try:
                    conn.request(methode, self.path, body=corps, headers=entetes)
                    r = conn.getresponse()
                    octets = r.read()
                    self.send_response_only(r.status, r.reason)
                    for k, v in r.getheaders():
                        if k.lower() in ("connection", "keep-alive", "transfer-encoding",
                                         "content-length"):
                            continue
                        if k.lower() == "location":
                            v = v.replace(f"{mandataire.cible_hote}:{mandataire.cible_port}",
                                          f"{HOTE}:{mandataire.port}")
                        self.send_header(k, v)
                    self.send_header("Content-Length", str(len(octets)))
                    self.end_headers()
                    if methode != "HEAD":
                        self.wfile.write(octets)
                    self.wfile.flush()
                finally:
                    conn.close()
                if (methode == "PUT" and mandataire.couper_apres_puts is not None
                        and puts >= mandataire.couper_apres_puts):
                    mandataire.couper()

            def __getattr__(self, nom):
                if nom.startswith("do_"):
                    return self._relayer
                raise AttributeError(nom)

        self.serveur = http.server.ThreadingHTTPServer((HOTE, 0), Gestion)
        self.serveur.daemon_threads = True
        self.port = self.serveur.server_address[1]
        self.fil = threading.Thread(target=self.serveur.serve_forever, daemon=True)
        self.fil.start()
        _vivants.append(self)
        return self

    def couper(self):
        """From now on, as a server that went away: nothing answers, nothing listens."""
        if self.coupe.is_set():
            return
        self.coupe.set()
        # shutdown() waits for serve_forever, which may be this very thread's caller
        threading.Thread(target=self._fermer_ecoute, daemon=True).start()

    def _fermer_ecoute(self):
        if self.serveur is not None:
            self.serveur.shutdown()
            self.serveur.server_close()

    def arreter(self):
        if self in _vivants:
            _vivants.remove(self)
        self.coupe.set()
        s, self.serveur = self.serveur, None
        if s is not None:
            s.shutdown()
            s.server_close()

    def __exit__(self, *erreur):
        self.arreter()
        return False


# ---------------------------------------------------------------- the harness checks itself

CARTE_ESSAI = ("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:{uid}\r\nFN:Essai Harnais\r\n"
               "N:Harnais;Essai;;;\r\nEND:VCARD\r\n")


def _verifier(serveur):
    carnet = serveur.nouveau_carnet()
    assert serveur.lister(carnet) == {}, "le carnet neuf n'est pas vide"
    with Mandataire(serveur.racine, contexte_tls=serveur.contexte_tls) as m:
        vu = Xandikos.__new__(Xandikos)  # the same server, reached through the proxy
        vu.auth, vu.contexte_tls, vu.schema, vu.port = serveur.auth, None, "http", m.port
        uid = str(uuid.uuid4())
        r = vu.deposer(m.url(carnet), f"{uid}.vcf", CARTE_ESSAI.format(uid=uid),
                       {"If-None-Match": "*"})
        assert r.statut in (201, 204), (r.statut, r.texte)
        assert uid in serveur.lire(carnet, f"{uid}.vcf").decode()
        assert m.compte == {"PUT": 1}, m.compte
    with Mandataire(serveur.racine, couper_apres_puts=1, contexte_tls=serveur.contexte_tls) as m:
        vu.port = m.port
        vu.deposer(m.url(carnet), "a.vcf", CARTE_ESSAI.format(uid=uuid.uuid4()))
        time.sleep(0.2)
        try:
            vu.deposer(m.url(carnet), "b.vcf", CARTE_ESSAI.format(uid=uuid.uuid4()))
            raise AssertionError("le mandataire coupé répond encore")
        except OSError:
            pass
    assert set(serveur.lister(carnet)) == {f"{uid}.vcf", "a.vcf"}


CARTE_ACCENTS = ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:{uid}\r\nFN:Văn Đức TRẦN\r\n"
                 "N:TRẦN;Văn Đức;;;\r\nNOTE:Łukasz Żółkiewski\r\nEND:VCARD\r\n")


def _verifier_sabredav(serveur):
    """What SabreDAV's deployment adds: Basic authentication, discovery from the
    well-known address, books of vCard 3.0 alone, and UTF-8 kept as it came."""
    carnet = serveur.nouveau_carnet()
    faux = requete(carnet, "PROPFIND", PROPFIND_ETAGS, {"Depth": "0"},
                   (UTILISATEUR, "pas-le-bon"))
    assert faux.statut == 401 and "Basic" in (faux.entete("WWW-Authenticate") or ""), faux.statut
    connue = serveur.requete("/.well-known/carddav", "PROPFIND", PROPFIND_ETAGS, {"Depth": "0"})
    assert connue.statut == 301 and connue.entete("Location") == "/dav/", connue.statut
    r = serveur.requete(carnet, "PROPFIND",
                        '<?xml version="1.0"?><d:propfind xmlns:d="DAV:" '
                        'xmlns:c="urn:ietf:params:xml:ns:carddav"><d:prop>'
                        "<c:supported-address-data/></d:prop></d:propfind>", {"Depth": "0"})
    versions = [e.get("version") for e in ET.fromstring(r.corps).iter(
        "{urn:ietf:params:xml:ns:carddav}address-data-type")]
    assert versions == ["3.0"], versions
    octets = CARTE_ACCENTS.format(uid=uuid.uuid4()).encode("utf-8")
    assert serveur.deposer(carnet, "accents.vcf", octets).statut == 201
    assert serveur.lire(carnet, "accents.vcf") == octets, serveur.lire(carnet, "accents.vcf")


def main():
    fabriques = [Radicale, Xandikos, lambda: Radicale(tls=True)]
    if SabreDAV.manque():
        print(f"SabreDAV ignoré : {SabreDAV.manque()}")
    else:
        fabriques.append(SabreDAV)
    for fabrique in fabriques:
        with fabrique() as s:
            _verifier(s)
            if isinstance(s, SabreDAV):
                _verifier_sabredav(s)
            print(f"{type(s).__name__} {s.racine} : carnet, carte, mandataire, coupure : bon")
            pid = s.processus.pid
        try:
            os.killpg(pid, 0)
            raise AssertionError(f"le groupe {pid} vit encore")
        except ProcessLookupError:
            pass
    if shutil.which("curl"):
        with Radicale() as s:
            carnet = s.nouveau_carnet()
            uid = str(uuid.uuid4())
            chemin = os.path.join(tempfile.gettempdir(), f"onde-essai-{uid}.vcf")
            with open(chemin, "w") as f:
                f.write(CARTE_ESSAI.format(uid=uid))
            try:
                # the password through stdin, never on a command line
                subprocess.run(["curl", "-sS", "--fail", "--max-time", str(DELAI), "-K", "-",
                                "-T", chemin, "-H", "Content-Type: text/vcard",
                                f"{carnet}{uid}.vcf"],
                               input=f'user = "{UTILISATEUR}:{s.mot_de_passe}"\n'.encode(),
                               check=True, timeout=DELAI * 2)
            finally:
                os.unlink(chemin)
            assert list(s.lister(carnet)) == [f"{uid}.vcf"]
            print("curl : bon")
    print("tout est arrêté")


if __name__ == "__main__":
    main()
