/*
 * Holds the header lines that tell the known kinds of extraction apart. A text's place in the
 * table is the numeric value of its TypeExtraction, so the order is part of the contract:
 * responsables, distributed pupils, then pupils not distributed. Column names are separated by
 * semicolons, and each header also ends with one.
 */
#include "extraction/entetes.h"

namespace onde {

// The positions in colonnes.h count the names in these texts from 0: in the second one "Classe" is
// 5 and "Nom famille Responsable 0" is 24. Names may repeat, as the three child groups of the
// first do, so a column is known by its place.
const TableEntetes& EntetesConnues() {
    // Compared as they stand: note "Prenom", "Localite", "Telephone" and "Intitule"
    // without accents, and "Date de Naissance élève" with a capital N.
    static const TableEntetes table = {
        QStringLiteral(
            "Civilité Responsable;Nom usage responsable;Nom responsable;Prénom responsable;"
            "Adresse responsable;CP responsable;Commune responsable;Pays;Courriel;"
            "Communication adresses;Téléphone domicile;Téléphone travail;Téléphone portable;PCS;"
            "Nom d'usage élève;Nom de famille élève;Prénom élève;Date de Naissance élève;"
            "Classes élèves;Nom d'usage élève;Nom de famille élève;Prénom élève;"
            "Date de Naissance élève;Classes élèves;Nom d'usage élève;Nom de famille élève;"
            "Prénom élève;Date de Naissance élève;Classes élèves;"),
        QStringLiteral(
            "Nom élève;Prénom élève;Niveau;Cycle;Regroupement;Classe;Date inscription;"
            "Nom d'usage;Deuxième prénom;Troisième prénom;Date naissance;Commune naissance;"
            "Dépt naissance;Pays naissance;Sexe;Adresse;CP;Commune;Pays;Adresse;CP;Commune;Pays;"
            "Etat;Nom famille Responsable 0;Prenom Responsable 0;Adresse Responsable 0;"
            "Localite Responsable 0;Telephone Responsable 0;Courriel Responsable 0;"
            "Nom famille Responsable 1;Prenom Responsable 1;Adresse Responsable 1;"
            "Localite Responsable 1;Telephone Responsable 1;Courriel Responsable 1;"
            "Nom famille Responsable 2;Prenom Responsable 2;Adresse Responsable 2;"
            "Localite Responsable 2;Telephone Responsable 2;Courriel Responsable 2;"
            "Intitule Organisme 0;Adresse Organisme 0;Localite Organisme 0;"
            "Telephone Organisme 0;"),
        QStringLiteral(
            "Nom de famille élève;Prénom élève;Niveau;Cycle;Date inscription;Nom d'usage élève;"
            "Deuxième prénom;Troisième prénom;Date naissance;Commune naissance;Dépt naissance;"
            "Pays naissance;Sexe;Adresse;CP;Commune;Pays;Adresse;CP;Commune;Pays;Etat;"
            "Responsable(s);"),
    };
    // The table is built once, at the first call, and lives until the program ends, so callers may
    // keep the reference.
    return table;
}

} // namespace onde
