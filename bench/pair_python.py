#!/usr/bin/python3
"""The peer: what a user could write in an afternoon with Python's standard library alone.

    pair_python.py EXTRACTION CARNET

Makes the same complete LDIF book with its distribution list as
`onde2carnet --complet --liste EXTRACTION CARNET` from a responsables extraction: the csv
module reads the rows, string formatting makes the lines, and the book is written once, in
UTF-8. Only what the benchmark's extraction needs is handled: a Windows-1252 file, ";"
between fields, every contact kept only with an e-mail address.
"""

import csv
import sys
import time

ENTETE_OBJETS = ("objectclass: top\r\nobjectclass: person\r\nobjectclass: organizationalPerson\r\n"
                 "objectclass: inetOrgPerson\r\nobjectclass: mozillaAbPersonAlpha\r\n")
DEBUT_1899 = 25569.0  # days from 30 December 1899 to 1 January 1970


def horodatage():
    # seconds since 1 March 1901 03:36:00 local time (day 426.15), as the book writes it
    maintenant = time.time()
    jours = DEBUT_1899 + (maintenant - time.timezone + (3600 if time.localtime(maintenant).tm_isdst else 0)) / 86400
    return str(round((jours - 426.15) * 86400))


def enfants(r):
    morceaux = []
    p = 14
    while True:
        morceaux.append(f"{r[p + 1]} {r[p + 2]} ({r[p + 4]})")
        if len(r) < p + 10:
            break
        p += 5
    return " * ".join(morceaux)


def main():
    source, carnet = sys.argv[1], sys.argv[2]
    entrees, membres = [], []
    with open(source, encoding="cp1252", newline="") as f:
        lignes = csv.reader(f, delimiter=";")
        next(lignes)
        for r in lignes:
            if not r or r[0].upper() not in ("M.", "MME"):
                continue
            nom = r[2] if r[2] else r[1]
            if r[2] and r[1] and r[1] != r[2]:
                nom = f"{r[2]}-{r[1]}"
            patronyme = f"{nom} {r[3]} ({r[0]})"
            mel = r[8]
            if not mel:
                continue
            enf = enfants(r)
            premiere = f"dn: cn={patronyme} +mail={mel}"
            if "@" in premiere:
                membres.append(premiere.replace("dn:", "member:"))
            entrees.append(
                f"{premiere}\r\n{ENTETE_OBJETS}givenName: {r[3]}\r\nsn: {r[2]}\r\n"
                f"cn:  {patronyme}\r\nmozillaNickname: {enf}\r\ndescription: {enf}\r\n"
                f"mail:  {mel}\r\nmodifytimestamp: {horodatage()}\r\n"
                f"telephoneNumber: {r[11]}\r\nhomePhone: {r[10]}\r\nmobile: {r[12]}\r\n"
                f"mozillaHomeStreet: {r[4]}\r\nmozillaHomeLocalityName: {r[6]}\r\n"
                f"mozillaHomePostalCode: {r[5]}\r\nmozillaHomeCountryName: {r[7]}\r\n\r\n")
    tete = ("dn: cn=Responsables\r\nobjectclass: top\r\nobjectclass: groupOfNames\r\n"
            "cn: Responsables\r\n" + "".join(m + "\r\n" for m in membres) + "\r\n")
    with open(carnet, "w", encoding="utf-8", newline="") as f:
        f.write(tete + "".join(entrees))
    print(f"{len(entrees)} contacts écrits")


if __name__ == "__main__":
    main()
