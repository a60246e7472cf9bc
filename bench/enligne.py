#!/usr/bin/python3
"""The online book against a local Radicale, for mesurer.py.

A school's 1,000 contacts (a generated responsables extraction, all contacts kept) sent by
`onde2carnet --envoyer` to a fresh empty book, then sent again unchanged; against Debian's
`curl --parallel` PUT-ting the same cards (the vCard book of the same extraction, one
file per person) to a fresh empty book of the same server. Each timed run starts from
its own state, made untimed: a new book for a first send and for curl, the book of a
first send for a re-run.

    enligne.py ONDE2CARNET EXTRACTION   runs the case alone and prints its rows
"""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import uuid
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "enligne"))
import serveurs  # noqa: E402

PARALLELE = 16  # curl's transfers at once: half of the connections the server accepts


def journal(texte):
    print(texte, file=sys.stderr, flush=True)


def envoi_possible(cli):
    r = subprocess.run([str(cli), "--envoyer=http://127.0.0.1:9/", "--aide-inconnue"],
                       capture_output=True, stdin=subprocess.DEVNULL, timeout=60,
                       env=dict(os.environ, LANG="fr_FR.UTF-8", LC_ALL="fr_FR.UTF-8"))
    return "Option inconnue : --envoyer" not in r.stderr.decode("utf-8", "replace")


def cartes_du_carnet_vcf(cli, src, options, dossier):
    """The cards that curl sends: the UTF-8 vCard book of the extraction, one file per
    person (the last entry of each, as the program's own cards), each with a UID of its
    own (a CardDAV server wants one). Returns the files."""
    carnet = dossier / "reference.vcf"
    subprocess.run([str(cli), *options, "--format=vcf", str(src), str(carnet)], check=True,
                   stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=600)
    texte = carnet.read_text(encoding="utf-8")
    personnes = {}
    for carte in re.findall(r"BEGIN:VCARD\r?\n.*?END:VCARD\r?\n", texte, re.S):
        n = re.search(r"^N:(.*)$", carte, re.M)
        mel = re.search(r"^EMAIL[^:]*:(.*)$", carte, re.M)
        adr = re.search(r"^ADR[^:]*:(.*)$", carte, re.M)
        cle = (n.group(1) if n else "", (mel.group(1).lower() if mel else ""),
               (adr.group(1) if adr and not mel else ""))
        personnes[cle] = carte
    cartes = dossier / "cartes-curl"
    cartes.mkdir(exist_ok=True)
    fichiers = []
    for i, carte in enumerate(personnes.values()):
        u = uuid.uuid5(uuid.NAMESPACE_URL, f"onde-banc-{i}")
        carte = carte.replace("\r\n", "\n").replace("\n", "\r\n")
        carte = carte.replace("BEGIN:VCARD\r\n", f"BEGIN:VCARD\r\nUID:urn:uuid:{u}\r\n", 1)
        f = cartes / f"{u}.vcf"
        f.write_bytes(carte.encode("utf-8"))
        fichiers.append(f)
    return fichiers


def config_curl(fichiers, carnet, mot_de_passe, dossier):
    """curl's config file: the password stays out of the command line."""
    chemin = dossier / "curl.conf"
    lignes = [f'user = "{serveurs.UTILISATEUR}:{mot_de_passe}"',
              'header = "Content-Type: text/vcard; charset=utf-8"',
              'header = "If-None-Match: *"',
              # no Expect: 100-continue, to which the server never answers: a second lost
              'header = "Expect:"', "fail", "silent", "show-error",
              f"max-time = {serveurs.DELAI}"]
    for f in fichiers:
        lignes += [f'url = "{carnet}{f.name}"', f'upload-file = "{f}"', 'output = "/dev/null"']
    chemin.write_text("\n".join(lignes) + "\n", encoding="utf-8")
    os.chmod(chemin, 0o600)
    return chemin


def chronometrer(cmd, env=None):
    debut = time.perf_counter()
    r = subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=900)
    duree = time.perf_counter() - debut
    if r.returncode != 0:
        raise SystemExit(f"échec ({r.returncode}) de {' '.join(map(str, cmd))} :\n"
                         f"{r.stdout.decode(errors='replace')}{r.stderr.decode(errors='replace')}")
    return duree, r.stdout.decode("utf-8", "replace")


def mesurer(cli, src, rep=1):
    """The rows of mesurer.py's table for the online book, or [] when the program cannot
    send yet. Once each by default: Radicale checks each new card's UID against every card
    of the book, so that 1,000 PUTs take it about two minutes whoever sends them."""
    if not envoi_possible(cli):
        journal("  onde2carnet n'a pas encore --envoyer : carnet en ligne non mesuré")
        return []
    options = ["--garder-sans-mel"]  # every contact of the school, e-mail or not
    with tempfile.TemporaryDirectory(prefix="onde-banc-enligne-") as d, \
            serveurs.Radicale(en_memoire=True) as radicale:
        dossier = Path(d)
        fichiers = cartes_du_carnet_vcf(cli, src, options, dossier)
        n = len(fichiers)
        env = {k: v for k, v in os.environ.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
        env.update(ONDE_MOT_DE_PASSE=radicale.mot_de_passe, LANG="fr_FR.UTF-8",
                   LC_ALL="fr_FR.UTF-8", DBUS_SESSION_BUS_ADDRESS=f"unix:path={d}/pas-de-bus")

        def envoi(carnet):
            return [str(cli), *options, f"--envoyer={carnet}",
                    f"--utilisateur={serveurs.UTILISATEUR}", str(src)]

        def compter(carnet, attendu, quoi):
            trouve = len(radicale.lister(carnet))
            if trouve != attendu:
                raise SystemExit(f"{quoi} : {trouve} cartes sur le serveur, {attendu} attendues")

        durees_curl, durees_premier, durees_second = [], [], []
        for _ in range(rep):
            carnet = radicale.nouveau_carnet()
            conf = config_curl(fichiers, carnet, radicale.mot_de_passe, dossier)
            t, _ = chronometrer(["curl", "--parallel", "--parallel-max", str(PARALLELE),
                                 "-K", str(conf)])
            durees_curl.append(t)
            compter(carnet, n, "curl")

            carnet = radicale.nouveau_carnet()
            t, sortie = chronometrer(envoi(carnet), env)
            durees_premier.append(t)
            compter(carnet, n, "premier envoi")
            t, sortie = chronometrer(envoi(carnet), env)
            durees_second.append(t)
            if not re.search(rf"0 ajouté, 0 modifié, 0 retiré, {n} inchangés?, 0 en conflit", sortie):
                raise SystemExit(f"le second envoi a changé quelque chose :\n{sortie}")

        tc = statistics.median(durees_curl)
        t1 = statistics.median(durees_premier)
        t2 = statistics.median(durees_second)
        return [
            dict(cas=f"Carnet en ligne, premier envoi, {n} cartes (Radicale local)",
                 s=t1, plancher=tc, ratio=t1 / tc, cible=1.5,
                 nom_plancher=f"curl --parallel (×{PARALLELE}) : {n} PUT des mêmes cartes"),
            dict(cas="  second envoi sans changement / premier envoi",
                 s=t2, plancher=t1, ratio=t2 / t1, cible_stricte=0.1,
                 nom_plancher="le premier envoi ci-dessus"),
        ]


if __name__ == "__main__":
    args = sys.argv[1:]
    for ligne in mesurer(Path(args[0]).resolve(), Path(args[1]).resolve()):
        print(ligne)
