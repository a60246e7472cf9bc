#!/usr/bin/python3
"""Times onde2carnet and the window against their floors, all in one run.

    mesurer.py --construction BUILD --travail WORK [--rapide]

BUILD is a build folder configured with -DONDE_BENCH=ON and built (bench/run.sh does
both); WORK a scratch folder for the generated extractions (kept between runs, since
the same seed gives the same bytes) and for the books. Prints one table, ratios first,
and writes it to WORK/resultats.md as well.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ICI = Path(__file__).resolve().parent
sys.path.insert(0, str(ICI))
import enligne  # noqa: E402
GRAINE = 2026


def journal(texte):
    print(texte, file=sys.stderr, flush=True)


def generer(travail, kind, lignes):
    chemin = travail / f"{kind}-{lignes}-{GRAINE}.csv"
    if not chemin.exists():
        journal(f"  génération de {chemin.name}…")
        provisoire = chemin.with_suffix(".tmp")
        subprocess.run([sys.executable, str(ICI / "generer.py"), kind, str(lignes),
                        str(provisoire), "--graine", str(GRAINE)], check=True)
        provisoire.rename(chemin)
    return chemin


def vider(chemin):
    """Removes a file or a folder, so that every timed run starts from the same state."""
    p = Path(chemin)
    if p.is_dir():
        # rm is several times faster than shutil on a folder of tens of thousands of cards
        subprocess.run(["rm", "-rf", "--", str(p)], check=True)
    elif p.exists() or p.is_symlink():
        p.unlink()


def executer_time(cmd, cwd=None):
    """One run under /usr/bin/time -v: (wall seconds, peak resident MB, stdout)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as stats:
        debut = time.perf_counter()
        r = subprocess.run(["/usr/bin/time", "-v", "-o", stats.name] + cmd, cwd=cwd,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        duree = time.perf_counter() - debut
        if r.returncode != 0:
            raise SystemExit(f"échec ({r.returncode}) de {' '.join(cmd)}:\n"
                             f"{r.stdout.decode(errors='replace')}"
                             f"{r.stderr.decode(errors='replace')}")
        texte = stats.read()
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", texte)
    return duree, (int(m.group(1)) / 1024 if m else float("nan")), r.stdout.decode("utf-8", "replace")


def executer_direct(cmd, cwd=None, env=None):
    """One run timed from launch to exit, nothing in between (for the short ones)."""
    debut = time.perf_counter()
    p = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    _, statut, usage = os.wait4(p.pid, 0)
    duree = time.perf_counter() - debut
    p.returncode = os.waitstatus_to_exitcode(statut)
    if p.returncode != 0:
        raise SystemExit(f"échec ({p.returncode}) de {' '.join(map(str, cmd))}")
    return duree, usage.ru_maxrss / 1024


def serie(n, avant, cmd, cwd=None):
    """n timed runs, each after `avant()`; median seconds, highest peak, last stdout."""
    durees, pics, sortie = [], [], ""
    for _ in range(n):
        avant()
        d, pic, sortie = executer_time(cmd, cwd)
        durees.append(d)
        pics.append(pic)
    return statistics.median(durees), max(pics), sortie


def contacts_ecrits(sortie):
    """Written contacts, from the summary (contacts without e-mail are not kept)."""
    trouves = int(re.search(r"(\d+) contacts trouvés", sortie).group(1))
    m = re.search(r"\n(\d+) fiche\(s\) avec mél", sortie)
    return int(m.group(1)) if m else trouves


def mo(octets):
    return octets / 1e6


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--construction", required=True, type=Path)
    ap.add_argument("--travail", required=True, type=Path)
    ap.add_argument("--rapide", action="store_true",
                    help="small files and one run each, to try the script out")
    a = ap.parse_args()

    a.construction = a.construction.resolve()
    cli = a.construction / "src/cli/onde2carnet"
    fenetre = a.construction / "src/ui/convertisseur"
    plancher = a.construction / "bench/plancher_fichiers"
    plugins = a.construction / "bench/plugins"
    travail = a.travail.resolve()
    travail.mkdir(parents=True, exist_ok=True)
    sorties = travail / "sorties"
    sorties.mkdir(exist_ok=True)

    tailles_ldif, n_vcf, n_classes, rep = (100_000, 1_000_000), 50_000, 100_000, 3
    if a.rapide:
        tailles_ldif, n_vcf, n_classes, rep = (20_000,), 10_000, 20_000, 1

    charge = os.getloadavg()
    journal(f"Charge de la machine avant les mesures : {charge[0]:.2f} {charge[1]:.2f} "
            f"{charge[2]:.2f} (1, 5, 15 min)")

    journal("Extractions :")
    srcs_ldif = {n: generer(travail, "responsables", n) for n in tailles_ldif}
    src_vcf = generer(travail, "responsables", n_vcf)
    src_fratries = generer(travail, "fratries", n_vcf)
    src_classes = generer(travail, "repartis", n_classes)
    src_ecole = generer(travail, "responsables", 1000)

    lignes = []  # rows of the table

    def plancher_es(source, taille_sortie, sortie, apres=""):
        """Reading the extraction and writing a file of the book's size (and more)."""
        return ["sh", "-c", f'cat "{source}" > /dev/null && dd if=/dev/zero of="{sortie}" '
                            f"bs=1M count={taille_sortie} iflag=count_bytes status=none{apres}"]

    def plancher_cartes(src, carnet, vcards, ici):
        """The floor of a vCard run that left `carnet` and its cards in `vcards`: reading
        the source, writing the book's size, creating as many files of the cards' mean
        size in a folder of `ici`. Returns the seconds, the cards and their mean size."""
        fichiers = list(vcards.iterdir())
        nb_fiches = len(fichiers)
        taille_fiche = round(sum(f.stat().st_size for f in fichiers) / max(1, nb_fiches))
        dossier_plancher = ici / "plancher"
        copie = ici / "plancher.out"
        tf, _, _ = serie(rep, lambda: (vider(dossier_plancher), vider(copie)),
                         plancher_es(src, carnet.stat().st_size, copie,
                                     f' && "{plancher}" "{dossier_plancher}" {nb_fiches} '
                                     f"{taille_fiche}"))
        vider(dossier_plancher)
        vider(copie)
        return tf, nb_fiches, taille_fiche

    # 1. One LDIF book, complete, with its distribution list, against the I/O floor and
    #    against the peer in Python.
    for n, src in srcs_ldif.items():
        journal(f"Carnet LDIF unique, {n} lignes…")
        carnet = sorties / "carnet.ldif"
        t, pic, _ = serie(rep, lambda: vider(carnet),
                          [str(cli), "--complet", "--liste", str(src), str(carnet)])
        taille_entree = src.stat().st_size
        taille_carnet = carnet.stat().st_size
        copie = sorties / "plancher.out"
        tf, _, _ = serie(rep, lambda: vider(copie), plancher_es(src, taille_carnet, copie))
        vider(copie)
        pair = sorties / "pair.ldif"
        # the peer takes ten times as long: once is enough beside three of ours
        tp, _, _ = serie(1 if n >= 1_000_000 else rep, lambda: vider(pair),
                         [sys.executable, str(ICI / "pair_python.py"), str(src), str(pair)])
        vider(pair)
        ta, _, _ = serie(1 if n >= 1_000_000 else rep, lambda: vider(pair),
                         ["sh", str(ICI / "pair_awk.sh"), str(src), str(pair)])
        vider(pair)
        lignes.append(dict(
            cas="LDIF unique complet + liste", n=n, entree=taille_entree, s=t, pic=pic,
            sortie=taille_carnet, plancher=tf, ratio=t / tf, cible=3.0,
            nom_plancher="lire l'entrée + écrire la taille du carnet (cat, dd)"))
        lignes.append(dict(
            cas="  le pair en Python / nous", n=n, entree=taille_entree, s=tp, plancher=t,
            ratio=tp / t, cible_min=10.0,
            nom_plancher="pair_python.py : module csv, une écriture UTF-8"))
        lignes.append(dict(
            cas="  le pair en awk / nous", n=n, entree=taille_entree, s=ta, plancher=t,
            ratio=ta / t, cible_min=5.0,
            nom_plancher="pair_awk.sh : iconv, mawk, la liste puis les fiches"))
        # the process's own fixed cost is not a multiple of a small input
        lignes.append(dict(
            cas="LDIF unique : pic mémoire / (2 × l'entrée + 32 Mio)", cible=1.0, memoire=True,
            pic=pic, entree=taille_entree))
        vider(carnet)

    # 2. One vCard book and its per-contact cards: names all different, then brothers and
    #    sisters whose parents come back row after row.
    for nom_cas, src in (("vCard, noms uniques", src_vcf), ("vCard, fratries", src_fratries)):
        journal(f"{nom_cas}…")
        carnet = sorties / "carnet.vcf"
        vcards = sorties / "VCards"
        t, pic, sortie = serie(rep, lambda: (vider(carnet), vider(vcards)),
                               [str(cli), "--complet", str(src), str(carnet)])
        taille_carnet = carnet.stat().st_size
        tf, nb_fiches, taille_fiche = plancher_cartes(src, carnet, vcards, sorties)
        lignes.append(dict(
            cas=f"{nom_cas} + {nb_fiches} fiches ({contacts_ecrits(sortie)} contacts)", n=n_vcf,
            entree=src.stat().st_size, s=t, pic=pic, sortie=taille_carnet, plancher=tf,
            ratio=t / tf, cible=1.3,
            nom_plancher=f"lire, écrire le carnet, créer {nb_fiches} fichiers de {taille_fiche} o"))
        vider(carnet)
        vider(vcards)

    # 2b. The same vCard run twice into one folder: the second replaces every card of the
    #     first, which are on the disk by then (sync, untimed). On an ext4 of default mount
    #     options (a loop-mounted image, when root can make one), since a card replaced
    #     in place waits there for the disk.
    journal("vCard, second run dans le dossier du premier…")
    with Ext4Defaut(travail) as dossier_ext4:
        ici = dossier_ext4 or sorties
        carnet = ici / "carnet.vcf"
        vcards = ici / "VCards"
        t1, _, _ = serie(rep, lambda: (vider(carnet), vider(vcards)),
                         [str(cli), "--complet", str(src_vcf), str(carnet)])
        taille_carnet = carnet.stat().st_size

        def premier_run():
            vider(carnet)
            vider(vcards)
            subprocess.run([str(cli), "--complet", str(src_vcf), str(carnet)], check=True,
                           stdout=subprocess.DEVNULL)
            subprocess.run(["sync"], check=True)

        t2, pic2, _ = serie(rep, premier_run, [str(cli), "--complet", str(src_vcf), str(carnet)])
        tf, nb_fiches, taille_fiche = plancher_cartes(src_vcf, carnet, vcards, ici)
        vider(carnet)
        vider(vcards)
        ou = "ext4 monté en boucle, options par défaut" if dossier_ext4 else "dossier de travail"
        lignes.append(dict(
            cas=f"vCard, premier run, {nb_fiches} fiches ({ou})", n=n_vcf,
            entree=src_vcf.stat().st_size, s=t1, sortie=taille_carnet, plancher=tf,
            ratio=t1 / tf, cible=1.3,
            nom_plancher=f"lire, écrire le carnet, créer {nb_fiches} fichiers de {taille_fiche} o"))
        lignes.append(dict(
            cas="  second run, chaque fiche remplacée / premier run", n=n_vcf,
            entree=src_vcf.stat().st_size, s=t2, pic=pic2, plancher=t1, ratio=t2 / t1,
            cible=1.3, nom_plancher="le premier run ci-dessus"))
        lignes.append(dict(
            cas="  second run / plancher du premier", n=n_vcf, entree=src_vcf.stat().st_size,
            s=t2, plancher=tf, ratio=t2 / tf, cible=1.3,
            nom_plancher="le plancher du premier run ci-dessus"))

    # 3. Books per class against one book, on the same distributed pupils.
    journal("Carnets par classe…")
    carnet = sorties / "repartis.ldif"
    ts, pics, _ = serie(rep, lambda: vider(carnet),
                        [str(cli), "--complet", "--liste", str(src_classes), str(carnet)])
    classes = sorties / "classes"
    t, pic, _ = serie(rep, lambda: vider(classes),
                      [str(cli), "--complet", "--liste", "--par-classe", str(src_classes),
                       str(classes)])
    nb_carnets = len(list(classes.iterdir()))
    lignes.append(dict(
        cas="LDIF unique, élèves répartis", n=n_classes, entree=src_classes.stat().st_size,
        s=ts, pic=pics, sortie=carnet.stat().st_size))
    lignes.append(dict(
        cas=f"LDIF par classe ({nb_carnets} carnets)", n=n_classes,
        entree=src_classes.stat().st_size, s=t, pic=pic, plancher=ts, ratio=t / ts, cible=1.2,
        nom_plancher="le carnet unique ci-dessus"))
    vider(carnet)
    vider(classes)

    # 4. A school's file, end to end.
    journal("Extraction d'une école…")
    carnet = sorties / "ecole.ldif"
    durees = []
    for _ in range(3 if a.rapide else 11):
        vider(carnet)
        d, _ = executer_direct([str(cli), "--complet", "--liste", str(src_ecole), str(carnet)])
        durees.append(d)
    lignes.append(dict(cas="École, 1 000 lignes, LDIF", n=1000, entree=src_ecole.stat().st_size,
                       s=statistics.median(durees), absolu=0.050))
    vider(carnet)

    # 5. The online book: a school's contacts sent to a local Radicale, then again
    #    unchanged, against curl sending the same cards.
    journal("Carnet en ligne (Radicale local)…")
    lignes.extend(enligne.mesurer(
        cli, generer(travail, "responsables", 200) if a.rapide else src_ecole))

    # 6. The window up and painted.
    if fenetre.exists():
        journal("Fenêtre…")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_PLUGIN_PATH=str(plugins),
                   QT_QPA_GENERIC_PLUGINS="premierepeinture")
        durees = []
        for _ in range(3 if a.rapide else 11):
            d, _ = executer_direct([str(fenetre)], cwd=travail, env=env)
            durees.append(d)
        lignes.append(dict(cas="Fenêtre ouverte et peinte (offscreen)",
                           s=statistics.median(durees), absolu=0.300))
    else:
        journal(f"  {fenetre} n'existe pas : fenêtre non mesurée")

    tableau = (f"Charge avant les mesures : {charge[0]:.2f} {charge[1]:.2f} {charge[2]:.2f} "
               f"(1, 5, 15 min)\n\n" + rendre(lignes))
    print(tableau)
    (travail / "resultats.md").write_text(tableau + "\n", encoding="utf-8")


class Ext4Defaut:
    """A fresh ext4 of default mount options, loop-mounted under WORK while it lives; None
    when it cannot be made (not root, no loop device), and the work folder is used."""

    def __init__(self, travail):
        self.image = travail / "ext4-defaut.img"
        self.point = travail / "ext4-defaut"
        self.monte = False

    def __enter__(self):
        try:
            self.point.mkdir(exist_ok=True)
            subprocess.run(["truncate", "-s", "4G", str(self.image)], check=True)
            subprocess.run(["mkfs.ext4", "-q", "-F", str(self.image)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["mount", "-o", "loop", str(self.image), str(self.point)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.monte = True
            return self.point
        except (OSError, subprocess.CalledProcessError):
            journal("  pas d'ext4 monté en boucle (il faut être root) : dossier de travail")
            return None

    def __exit__(self, *erreur):
        if self.monte:
            subprocess.run(["umount", str(self.point)], check=False)
        self.image.unlink(missing_ok=True)
        return False


def rendre(lignes):
    def f(v, fmt):
        return "" if v is None else format(v, fmt)

    sortie = ["| Cas | Ratio | Cible | Tenue | Lignes | Entrée Mo | s (médiane) | Mo/s | "
              "Pic Mio | Plancher s | Plancher |",
              "|---|---|---|---|---|---|---|---|---|---|---|"]
    for l in lignes:
        if l.get("memoire"):
            ratio = l["pic"] * 2**20 / (2 * l["entree"] + 32 * 2**20)
            sortie.append(f"| {l['cas'].strip()} | {ratio:.2f} | ≤ {l['cible']:g} | "
                          f"{'oui' if ratio <= l['cible'] else 'NON'} | | | | | "
                          f"{l['pic']:.0f} | | |")
            continue
        ratio = l.get("ratio")
        if "absolu" in l:
            tenue = "oui" if l["s"] <= l["absolu"] else "NON"
            cible = f"< {l['absolu'] * 1000:g} ms"
            ratio_txt = f"{l['s'] * 1000:.1f} ms"
        elif ratio is not None and "cible" in l:
            tenue = "oui" if ratio <= l["cible"] else "NON"
            cible = f"≤ {l['cible']:g}"
            ratio_txt = f"{ratio:.2f}"
        elif ratio is not None and "cible_stricte" in l:
            tenue = "oui" if ratio < l["cible_stricte"] else "NON"
            cible = f"< {l['cible_stricte']:g}"
            ratio_txt = f"{ratio:.3f}"
        elif ratio is not None and "cible_min" in l:
            tenue = "oui" if ratio >= l["cible_min"] else "NON"
            cible = f"≥ {l['cible_min']:g}"
            ratio_txt = f"{ratio:.2f}"
        elif ratio is not None:
            tenue, cible, ratio_txt = "", "", f"{ratio:.2f}"
        else:
            tenue, cible, ratio_txt = "", "", ""
        entree = l.get("entree")
        sortie.append(
            f"| {l['cas']} | {ratio_txt} | {cible} | {tenue} | {f(l.get('n'), ',')} | "
            f"{f(mo(entree) if entree else None, '.1f')} | {l['s']:.3f} | "
            f"{f(mo(entree) / l['s'] if entree else None, '.1f')} | {f(l.get('pic'), '.0f')} | "
            f"{f(l.get('plancher'), '.3f')} | {l.get('nom_plancher', '')} |")
    return "\n".join(sortie)


if __name__ == "__main__":
    main()
