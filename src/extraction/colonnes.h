#pragma once

#include <QtGlobal>

namespace onde {

// Column positions of each kind of extraction, as its header line names them.

struct ColonnesResponsables {
    static constexpr qsizetype Civilite = 0;
    static constexpr qsizetype NomUsage = 1;
    static constexpr qsizetype Nom = 2;
    static constexpr qsizetype Prenom = 3;
    static constexpr qsizetype Adresse = 4;
    static constexpr qsizetype CodePostal = 5;
    static constexpr qsizetype Commune = 6;
    static constexpr qsizetype Pays = 7;
    static constexpr qsizetype Courriel = 8;
    static constexpr qsizetype TelephoneDomicile = 10;
    static constexpr qsizetype TelephoneTravail = 11;
    static constexpr qsizetype TelephonePortable = 12;
    // Then one group of five columns per child.
    static constexpr qsizetype PremierEnfant = 14;
    static constexpr qsizetype TailleGroupeEnfant = 5;
    // Within a child's group.
    static constexpr qsizetype EnfantNom = 1;
    static constexpr qsizetype EnfantPrenom = 2;
    static constexpr qsizetype EnfantClasse = 4;
};

struct ColonnesRepartis {
    static constexpr qsizetype NomEleve = 0;
    static constexpr qsizetype PrenomEleve = 1;
    static constexpr qsizetype Classe = 5;
    // One group of six columns per responsable; responsables 0 and 1 are read.
    static constexpr qsizetype Responsable0 = 24;
    static constexpr qsizetype Responsable1 = 30;
    // Within a responsable's group.
    static constexpr qsizetype NomFamille = 0;
    static constexpr qsizetype Prenom = 1;
    static constexpr qsizetype Adresse = 2;
    static constexpr qsizetype Localite = 3;
    static constexpr qsizetype Telephone = 4;
    static constexpr qsizetype Courriel = 5;
};

struct ColonnesNonRepartis {
    static constexpr qsizetype NomEleve = 0;
    static constexpr qsizetype PrenomEleve = 1;
    static constexpr qsizetype Niveau = 2;
    static constexpr qsizetype Adresse = 13;
    static constexpr qsizetype CodePostal = 14;
    static constexpr qsizetype Commune = 15;
    static constexpr qsizetype Pays = 16;
    static constexpr qsizetype Responsables = 22;
};

} // namespace onde
