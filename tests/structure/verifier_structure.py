#!/usr/bin/env python3
"""The shape of src/ that the linker cannot check: no two units (x.h with x.cpp) include
each other, directly or through others, and no state lives in the process's current
folder (no QDir::setCurrent). Prints what is wrong and exits 1, else exits 0."""
import collections
import pathlib
import re
import sys

src = pathlib.Path(sys.argv[1])
inclusions = collections.defaultdict(set)
fautes = []
for fichier in sorted(src.rglob("*")):
    if fichier.suffix not in (".h", ".cpp"):
        continue
    texte = fichier.read_text(encoding="utf-8")
    unite = fichier.relative_to(src).with_suffix("").as_posix()
    if "setCurrent(" in texte.replace("setCurrentIndex(", ""):
        fautes.append(f"{fichier.relative_to(src)} : QDir::setCurrent")
    for inclus in re.findall(r'#include "([^"]+)"', texte):
        chemin = inclus if "/" in inclus else f"{fichier.parent.relative_to(src).as_posix()}/{inclus}"
        cible = str(pathlib.PurePosixPath(chemin).with_suffix(""))
        if cible != unite:
            inclusions[unite].add(cible)

# A cycle shows as a unit reached again from itself.
def chercher(depart):
    pile = [(depart, [depart])]
    vus = set()
    while pile:
        unite, chemin = pile.pop()
        for suivante in sorted(inclusions.get(unite, ())):
            if suivante == depart:
                return chemin + [depart]
            if suivante not in vus:
                vus.add(suivante)
                pile.append((suivante, chemin + [suivante]))
    return None

cycles = {tuple(sorted(c[:-1])): c for u in sorted(inclusions) if (c := chercher(u))}
for cycle in cycles.values():
    fautes.append("cycle d'inclusions : " + " → ".join(cycle))
for faute in fautes:
    print(faute)
sys.exit(1 if fautes else 0)
