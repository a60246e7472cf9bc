#!/usr/bin/python3
"""Reads a workbook back as a spreadsheet program would, for tests/books.

  lire_classeur.py CLASSEUR.xlsx

Prints as JSON what the workbook holds: its sheets, title, author and company, and for
its first sheet the frozen cell, the filter's range, each column's width and each cell
(value, type, number format, bold), its page margins and how it prints (paper,
orientation, fitted to how many pages wide and high, the rows repeated). Exits with status 77 and says why when openpyxl
(Debian: python3-openpyxl) is missing.
"""

import json
import sys
import zipfile
import xml.etree.ElementTree as ET

try:
    import openpyxl
    from openpyxl.utils import get_column_letter
except ImportError:
    print("IGNORÉ : openpyxl absent (paquet python3-openpyxl, scripts/acceptance-setup.sh)")
    sys.exit(77)


def societe(chemin):
    with zipfile.ZipFile(chemin) as archive:
        app = ET.fromstring(archive.read("docProps/app.xml"))
    for element in app.iter():
        if element.tag.endswith("}Company"):
            return element.text or ""
    return ""


def defaut(valeur, sinon):
    return sinon if valeur is None else valeur


def main():
    chemin = sys.argv[1]
    classeur = openpyxl.load_workbook(chemin)
    feuille = classeur.worksheets[0]
    lignes = []
    for ligne in feuille.iter_rows():
        lignes.append([{
            "valeur": "" if cellule.value is None else cellule.value,
            "type": "vide" if cellule.value is None else cellule.data_type,
            "format": cellule.number_format,
            "gras": bool(cellule.font.b),
        } for cellule in ligne])
    largeurs = [feuille.column_dimensions[get_column_letter(i)].width
                for i in range(1, feuille.max_column + 1)]
    json.dump({
        "feuilles": classeur.sheetnames,
        "titre": classeur.properties.title,
        "auteur": classeur.properties.creator,
        "societe": societe(chemin),
        "gel": feuille.freeze_panes,
        "filtre": feuille.auto_filter.ref,
        "largeurs": largeurs,
        "marges": [feuille.page_margins.left, feuille.page_margins.right,
                   feuille.page_margins.top, feuille.page_margins.bottom],
        "impression": {
            "papier": feuille.page_setup.paperSize,
            "orientation": feuille.page_setup.orientation,
            "ajustee": bool(feuille.sheet_properties.pageSetUpPr
                            and feuille.sheet_properties.pageSetUpPr.fitToPage),
            # an attribute left out is the format's default, 1
            "pagesEnLargeur": defaut(feuille.page_setup.fitToWidth, 1),
            "pagesEnHauteur": defaut(feuille.page_setup.fitToHeight, 1),
            "lignesRepetees": feuille.print_title_rows,
        },
        "lignes": lignes,
    }, sys.stdout, ensure_ascii=False)


main()
