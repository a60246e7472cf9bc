#include "tconvertisseur.h"

#include "platform/fichier_ini.h"

QString TConvertisseur::cheminIni;

void TConvertisseur::DefinirCheminIni(const QString& chemin) {
    cheminIni = chemin;
}

void TConvertisseur::RestaureIniFile() {}

void TConvertisseur::SauveIniFile() {}

std::unique_ptr<onde::FichierIni> TConvertisseur::OpenIniFileInstance() const {
    return nullptr;
}
