#include "conversion/verification.h"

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

std::optional<Probleme> VerifierParametres(const ParametresRun& p) {
    using enum ProblemeUsage;
    if (p.destination.isEmpty())
        return Probleme{DestinationVide, {}};
    if (OptionsIncompatibles(p))
        return Probleme{OptionsExclusives, {}};
    const QFileInfo destination(p.destination);
    if (!p.parClasse && destination.isDir())
        return Probleme{DestinationDossier, p.destination};
    if (p.parClasse && destination.exists() && !destination.isDir())
        return Probleme{DestinationPasDossier, p.destination};
    // A list heads LDIF books only: any other extension makes vCard books.
    if (p.listeDiffusion && FormatDuRun(p).format != FormatCarnet::Ldif)
        return Probleme{ListeHorsLdif, p.destination};
    const QFileInfo source(p.source);
    if (!source.exists())
        return Probleme{ExtractionIntrouvable, p.source};
    if (source.isDir())
        return Probleme{ExtractionDossier, p.source};
    if (!p.parClasse && MemeFichier(p.destination, p.source))
        return Probleme{CarnetEgalExtraction, p.destination};
    return std::nullopt;
}

std::optional<Probleme> VerifierFormatNomme(const ParametresRun& p) {
    // a folder is not a book: VerifierParametres says so
    if (QFileInfo(p.destination).isDir())
        return std::nullopt;
    const FormatCarnet nomme = FormatDeExtension(p.extension);
    if (FormatDuRun(p).format == nomme)
        return std::nullopt;
    return Probleme{nomme == FormatCarnet::Ldif ? ProblemeUsage::FormatLdifContraire
                                                : ProblemeUsage::FormatVcfContraire,
                    p.destination};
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
