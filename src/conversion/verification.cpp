#include "conversion/verification.h"

#include "conversion/messages.h"
#include "conversion/par_classe.h"
#include "platform/chemins.h"

#include <QDir>
#include <QFileInfo>

namespace onde {

namespace {

QString Natif(const QString& chemin) {
    return QDir::toNativeSeparators(chemin);
}

} // namespace

std::optional<QString> VerifierParametres(const ParametresRun& p) {
    if (p.destination.isEmpty())
        return QStringLiteral("La destination est vide.");
    if (OptionsIncompatibles(p))
        return QStringLiteral("Les options --regrouper et --nom-enfant s'excluent : choisissez "
                              "l'une ou l'autre.");
    const QFileInfo destination(p.destination);
    if (!p.parClasse && destination.isDir())
        return QStringLiteral("La destination « %1 » est un dossier : indiquez le fichier du "
                              "carnet (ou ajoutez --par-classe).")
            .arg(Natif(p.destination));
    if (p.parClasse && destination.exists() && !destination.isDir())
        return QStringLiteral("La destination « %1 » n'est pas un dossier : avec --par-classe, "
                              "elle nomme le dossier des carnets.")
            .arg(Natif(p.destination));
    // A list heads LDIF books only: any other extension makes vCard books.
    if (p.listeDiffusion && FormatDuRun(p).format != FormatCarnet::Ldif)
        return QStringLiteral("L'option --liste ne vaut que pour un carnet LDIF, pas pour un "
                              "carnet vcf.");
    const QFileInfo source(p.source);
    if (!source.exists())
        return QStringLiteral("L'extraction « %1 » est introuvable.").arg(Natif(p.source));
    if (source.isDir())
        return QStringLiteral("« %1 » est un dossier, pas une extraction ONDE.")
            .arg(Natif(p.source));
    if (!p.parClasse && FichiersIdentiques(CheminResolu(p.destination), CheminResolu(p.source)))
        return MessageCarnetEgalExtraction();
    return std::nullopt;
}

std::optional<QString> VerifierFormatNomme(const ParametresRun& p) {
    // a folder is not a book: VerifierParametres says so
    if (QFileInfo(p.destination).isDir())
        return std::nullopt;
    const FormatCarnet nomme = FormatDeExtension(p.extension);
    if (FormatDuRun(p).format == nomme)
        return std::nullopt;
    const QString extension = PartieExtension(p.destination);
    if (nomme == FormatCarnet::Ldif)
        return QStringLiteral("L'option --format=ldif ne vaut que pour un carnet LDIF, pas pour un "
                              "carnet en %1 (toute extension autre que .ldif fait un carnet vcf).")
            .arg(extension);
    return QStringLiteral("L'option --format=vcf ne vaut que pour un carnet vcf, pas pour un "
                          "carnet en %1.")
        .arg(extension);
}

bool OptionsIncompatibles(const ParametresRun& p) {
    return p.regrouper && p.fiche.nomEnfant;
}

namespace {

std::optional<QString> FichesImpossibles(const ParametresRun& p, TypeExtraction type) {
    if (type == TypeExtraction::ElevesRepartis)
        return std::nullopt;
    return QStringLiteral("Les fiches de classe se font à partir d'une liste détaillée des élèves "
                          "répartis dans les classes : « %1 » n'en est pas une.")
        .arg(Natif(p.source));
}

} // namespace

std::optional<QString> VerifierFiches(const ParametresRun& p) {
    // only the first line: the window asks before the run reads the whole file
    TypeExtraction type = TypeExtraction::ExtractionInconnue;
    try {
        type = TypeFichier(p.source).type;
    } catch (...) {
        // an extraction that cannot be read is not one of distributed pupils either
    }
    return FichesImpossibles(p, type);
}

std::optional<QString> VerifierFiches(const ParametresRun& p, const ExtractionLue& extraction) {
    return FichesImpossibles(p, extraction.type());
}

QString DossierDesCarnets(const ParametresRun& p) {
    const QFileInfo destination(p.destination);
    return Natif(p.parClasse ? destination.absoluteFilePath() : destination.absolutePath());
}

QStringList CarnetsPrevus(const ParametresRun& p) {
    if (!p.parClasse)
        return {p.destination};
    return CarnetsPrevus(p, LireExtraction(p.source));
}

QStringList CarnetsPrevus(const ParametresRun& p, const ExtractionLue& extraction) {
    if (!p.parClasse)
        return {p.destination};
    if (extraction.type() != TypeExtraction::ElevesRepartis || extraction.echecLecture)
        return {};
    try {
        const QStringList noms =
            QuellesClasses(extraction.lignes, p.source, FormatDuRun(p).extension,
                           extraction.reconnaissance.séparateur);
        return CheminsDesCarnets(noms, DossierDesClasses(p), p.source);
    } catch (...) {
        // the run itself will say what is wrong with the extraction
        return {};
    }
}

bool AnnexeInterdite(const QString& chemin, const ParametresRun& p, const QStringList& carnets) {
    if (QFileInfo(chemin).isDir() || MemeFichier(chemin, p.source))
        return true;
    for (const QString& carnet : carnets)
        if (MemeFichier(chemin, carnet))
            return true;
    return false;
}

} // namespace onde
